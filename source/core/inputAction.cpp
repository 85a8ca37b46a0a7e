/*
 * Maps keys, mouse buttons and gamepad buttons to named actions or console commands, and keeps
 * each action's pressed state per player set. The three kinds of input share one range of codes,
 * named by the tables below. BindCommand hangs a binding on a code, and ExecuteCommand walks that
 * code's bindings when an event arrives, setting action states or running commands. GetAction
 * reads the states later, and a read can change them. Actions have to be added before keys are
 * bound to them, since BindCommand looks the name up once.
 */
#include "core/inputAction.h"

#include "core/cmd.h"
#include "core/coreWiring.h"
#include "core/cvar.h"
#include "framework/assertion.h"
#include "framework/heap.h"
#include "framework/linklist.h"
#include "framework/log.h"
#include "math/color.h"

#include <array>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// FindAction returns the id while BindCommand stores the position, and both end up as an index
// into the state arrays, so the two have to agree.
struct keyaction_s {
    uint8_t id; // the action's number, equal to its position in the table
    zanStr name;
};

// An action's state. A press is kept until it has been read once, so a tap that begins and ends
// between two reads (a click shorter than a tic) still counts: a pulse always, a held action as
// one read of its press.
enum actionState_e {
    // A held action goes 2, 1, 0 on press, read, release. A tap goes 2, -1, 0 on press, release,
    // read, and that one read returns 1.
    ACTION_ONCE = -1, // reads as pressed once, then up
    ACTION_UP = 0,
    ACTION_HELD = 1,
    ACTION_HELD_UNREAD = 2, // held, its press not read yet
};

// One bound text; lives in the static heap zone with its text. The action is kept by its
// position in the table, which stays valid when the table grows (an element pointer would not).
struct keybind_s : public zanHeapObject {
    // Owned copy of the text as it was bound, kept for actions too, since the index key and the
    // text searches need it.
    char *text = nullptr;
    int action = -1; // position of the registered action of exactly this name, or -1
    int code = -1;   // the key it is bound to
    zanLinklist<keybind_s> link{this};
};

// Each binding is held twice: in its key's list for firing order and in bindingIndex for look-up
// by text. BindCommand and FreeBinding are the two places that change these, and they must keep
// both in step.
class zanInputActionLocal final : public zanInputAction {
  public:
    zanInputActionLocal() = default;
    ~zanInputActionLocal() override;
    zanInputActionLocal(const zanInputActionLocal &) = delete;
    zanInputActionLocal &operator=(const zanInputActionLocal &) = delete;

    void AddAction(uint8_t id, const char *name) override;
    bool ActionExists(const char *name) const override;
    int FindAction(const char *name) const override;
    void BindCommand(int code, const char *text) override;
    void UnBindCommand(int code, const char *text) override;
    void ClearAllBinds() override;
    bool IsKeyBoundToAction(int code, const char *text) const override;
    uint32_t BindingsRevision() const override { return revision; }
    void ExecuteCommand(int code, bool released, int eventType, int playerSet) override;
    int GetAction(int id, int playerSet) override;
    void ZeroActions() override;
    void GetActionBinds(zanArray<zanStr> &out, int actionIndex, bool pretty) const override;
    void GetCommandBinds(zanArray<zanStr> &out, const char *text, bool pretty) const override;
    const char *GetFirstBoundActionKey(int actionIndex, bool gamepadOnly) const override;
    const char *GetFirstBoundCommandKey(const char *text, bool gamepadOnly) const override;
    void ListBindings() const override;
    void WriteBindings(FILE *file) const override;
    void WriteBindings(zanStr &out) const override;
    unsigned GetNumActions() const override { return keyActions.Length(); }

  private:
    // The text a binding runs: its action's name, or the command text it was bound to.
    const char *BoundText(const keybind_s &bind) const;
    // The line that saves a binding, or false when it is too long to be read back.
    bool FormatBindLine(int code, const keybind_s &bind, zanStr &line) const;
    // A binding matches an action position (>= 0) or, with action -1, a text ignoring case.
    bool CodeHasBinding(int code, int action, const char *text) const;
    int FirstBoundCode(int action, const char *text, bool gamepadOnly) const;
    void CollectBinds(zanArray<zanStr> &out, int action, const char *text, bool pretty) const;
    void FreeBinding(keybind_s *bind);
    // The key's bindings whose text equals text ignoring case, as unbind matches them; null for
    // none. A config.cfg of 100,000 bind lines once took a walk of the key's list per line.
    const std::vector<keybind_s *> *BindingsOfText(int code, const char *text) const;
    static std::string IndexKey(int code, const char *text);

    // Per key, in the order bound: the order the bindings fire in.
    zanLinklist<keybind_s> bindings[numKeyCodes];
    // The same bindings found by key and text, so that bind and unbind cost the same at the
    // 100,000th line as at the first.
    std::unordered_map<std::string, std::vector<keybind_s *>> bindingIndex;
    zanArray<keyaction_s> keyActions;
    // Per player set and action: ACTION_UP, ACTION_HELD, ACTION_HELD_UNREAD or ACTION_ONCE.
    zanArray<int> actionStates[MAX_SETS];
    uint32_t bindingsFreed = 0;
    // Rises when a binding is added or freed, so a caller that caches key names can compare
    // BindingsRevision with the value it saw last.
    uint32_t revision = 0;
};

namespace {

// The console and the saved config use name, so it must stay unique, in lower case and unchanged
// for existing configs to load. prettyName is for display; null means name is shown instead.
struct keyName_s {
    int code;
    const char *name;
    const char *prettyName;
};

// Printable keys use their character code, such as 97 for a, and keys without a character run from
// 256. A code without a row, such as 58, has no name, so the bind command cannot reach it and it
// is neither listed nor saved.
constexpr keyName_s keyNames[] = {
    {13, "enter", nullptr},
    {27, "escape", nullptr},
    {8, "backspace", nullptr},
    {9, "tab", nullptr},
    {32, "space", nullptr},
    {48, "0", nullptr},
    {49, "1", nullptr},
    {50, "2", nullptr},
    {51, "3", nullptr},
    {52, "4", nullptr},
    {53, "5", nullptr},
    {54, "6", nullptr},
    {55, "7", nullptr},
    {56, "8", nullptr},
    {57, "9", nullptr},
    {59, "semicolon", nullptr},
    {60, "less", nullptr},
    {61, "equals", nullptr},
    {62, "greater", nullptr},
    {63, "question mark", nullptr},
    {91, "left brack", "Left Bracket"},
    {92, "backslash", nullptr},
    {93, "right brack", "Right Bracket"},
    {94, "caret", nullptr},
    {97, "a", nullptr},
    {98, "b", nullptr},
    {99, "c", nullptr},
    {100, "d", nullptr},
    {101, "e", nullptr},
    {102, "f", nullptr},
    {103, "g", nullptr},
    {104, "h", nullptr},
    {105, "i", nullptr},
    {106, "j", nullptr},
    {107, "k", nullptr},
    {108, "l", nullptr},
    {109, "m", nullptr},
    {110, "n", nullptr},
    {111, "o", nullptr},
    {112, "p", nullptr},
    {113, "q", nullptr},
    {114, "r", nullptr},
    {115, "s", nullptr},
    {116, "t", nullptr},
    {117, "u", nullptr},
    {118, "v", nullptr},
    {119, "w", nullptr},
    {120, "x", nullptr},
    {121, "y", nullptr},
    {122, "z", nullptr},
    {256, "caps_lock", "Caps Lock"},
    {257, "f1", nullptr},
    {258, "f2", nullptr},
    {259, "f3", nullptr},
    {260, "f4", nullptr},
    {261, "f5", nullptr},
    {262, "f6", nullptr},
    {263, "f7", nullptr},
    {264, "f8", nullptr},
    {265, "f9", nullptr},
    {266, "f10", nullptr},
    {267, "f11", nullptr},
    {268, "f12", nullptr},
    {269, "prnscreen", "Print Screen"},
    {270, "scrlock", "Scroll Lock"},
    {271, "pause", nullptr},
    {272, "insert", nullptr},
    {273, "home", nullptr},
    {274, "pageup", nullptr},
    {275, "delete", nullptr},
    {276, "end", nullptr},
    {277, "pagedown", nullptr},
    {278, "right", nullptr},
    {279, "left", nullptr},
    {280, "down", nullptr},
    {281, "up", nullptr},
    {282, "numlock", nullptr},
    {283, "kp_divide", "NumPad Divide"},
    {284, "kp_mul", "NumPad Multiply"},
    {285, "kp_minus", "NumPad Minus"},
    {286, "kp_plus", "NumPad Plus"},
    {287, "kp_enter", "NumPad Enter"},
    {288, "kp_1", "NumPad 1"},
    {289, "kp_2", "NumPad 2"},
    {290, "kp_3", "NumPad 3"},
    {291, "kp_4", "NumPad 4"},
    {292, "kp_5", "NumPad 5"},
    {293, "kp_6", "NumPad 6"},
    {294, "kp_7", "NumPad 7"},
    {295, "kp_8", "NumPad 8"},
    {296, "kp_9", "NumPad 9"},
    {297, "kp_0", "NumPad 0"},
    {298, "kp_period", "NumPad Period"},
    {299, "lctrl", "Left Ctrl"},
    {300, "lshift", "Left Shift"},
    {301, "lalt", "Left Alt"},
    {302, "rctrl", "Right Ctrl"},
    {303, "rshift", "Right Shift"},
    {304, "ralt", "Right Alt"},
    {45, "minus", nullptr},
    {44, "comma", nullptr},
    {46, "period", nullptr},
    {47, "slash", nullptr},
    {39, "quote", nullptr},
    {305, "isokey1", "ISO Key 1"},
    {306, "isokey2", "ISO Key 2"},
};

constexpr keyName_s mouseNames[] = {
    {308, "mouse_left", "Mouse Left"},
    {309, "mouse_middle", "Mouse Middle"},
    {310, "mouse_right", "Mouse Right"},
    {311, "mouse_wheel_up", "Mouse Wheel Up"},
    {312, "mouse_wheel_down", "Mouse Wheel Down"},
    {313, "mouse_misc1", "Mouse X1"},
    {314, "mouse_misc2", "Mouse X2"},
    {315, "mouse_misc3", "Mouse X3"},
};

constexpr keyName_s joyButtonNames[] = {
    {316, "joy_0", "Gamepad A"},     {317, "joy_1", "Gamepad B"},      {318, "joy_2", "Gamepad X"},
    {319, "joy_3", "Gamepad Y"},     {320, "joy_4", "Back"},           {321, "joy_5", "Guide"},
    {322, "joy_6", "Start"},         {323, "joy_7", "Left Stick"},     {324, "joy_8", "Right Stick"},
    {325, "joy_9", "Left Bumper"},   {326, "joy_10", "Right Bumper"},  {327, "joy_11", "D-Pad Up"},
    {328, "joy_12", "D-Pad Down"},   {329, "joy_13", "D-Pad Left"},    {330, "joy_14", "D-Pad Right"},
    {331, "joy_15", "Left Trigger"}, {332, "joy_16", "Right Trigger"}, {333, "joy_17", nullptr},
    {334, "joy_18", nullptr},        {335, "joy_19", nullptr},         {336, "joy_20", nullptr},
    {337, "joy_21", nullptr},        {338, "joy_22", nullptr},         {339, "joy_23", nullptr},
    {340, "joy_24", nullptr},        {341, "joy_25", nullptr},         {342, "joy_26", nullptr},
    {343, "joy_27", nullptr},        {344, "joy_28", nullptr},         {345, "joy_29", nullptr},
    {346, "joy_30", nullptr},        {347, "joy_31", nullptr},
};

static_assert(std::size(keyNames) == 106 && std::size(mouseNames) == 8 && std::size(joyButtonNames) == 32);

// The row of each code, built at compile time, so the per-event and per-frame name look-ups
// (menus show the bound keys every frame) never walk the tables.
using codeIndex_t = std::array<const keyName_s *, zanInputAction::numKeyCodes>;

// Codes without a row stay null from the empty initialiser. A row whose code is negative or not
// below numKeyCodes stops the build, as an index out of range is not allowed in a constant
// expression. If two rows had the same code, the later one would win.
constexpr codeIndex_t BuildCodeIndex() {
    codeIndex_t index{};
    for (const keyName_s &row : keyNames) {
        index[row.code] = &row;
    }
    for (const keyName_s &row : mouseNames) {
        index[row.code] = &row;
    }
    for (const keyName_s &row : joyButtonNames) {
        index[row.code] = &row;
    }
    return index;
}

constexpr codeIndex_t codeIndex = BuildCodeIndex();

constexpr bool IsKeyboardRow(const keyName_s *row) {
    return row != nullptr && row >= std::begin(keyNames) && row < std::end(keyNames);
}

const keyName_s *RowOf(int code) {
    if (code < 0 || code >= zanInputAction::numKeyCodes) {
        return nullptr;
    }
    return codeIndex[code];
}

zanInputActionLocal inputActionLocal;

// Argument 1 is the key and the rest is the text, so an unquoted bind f1 say hi binds "say hi".
void FCmd_bind() {
    zanCommand &cmd = *zan::cCommands;
    if (cmd.GetArgc() < 3) {
        zan::cLog->Printf("bind <key> <command>\n");
        return;
    }
    const int code = zanInputAction::GetKeyCode(cmd.GetArgv(1));
    if (code == -1) {
        zan::cLog->Warning("\"%s\" isn't a valid key\n", cmd.GetArgv(1));
        return;
    }
    zanStr joined;
    // Starts at 1 for the terminator and adds 1 per argument for a space: say and hi give 1 + 4 +
    // 3 = 8, one more than "say hi" needs.
    int joinedLength = 1;
    for (int i = 2; i < cmd.GetArgc(); i++) {
        joinedLength += static_cast<int>(strlen(cmd.GetArgv(i))) + 1;
    }
    joined.CheckSize(joinedLength, false);
    joined = cmd.GetArgv(2);
    for (int i = 3; i < cmd.GetArgc(); i++) {
        joined += ' ';
        joined += cmd.GetArgv(i);
    }
    // config.cfg carries awkward texts escaped as seta values are; typed text has no escapes
    // and comes through unchanged.
    zanStr text;
    zanCvarManager::UnquoteValue(joined.c_str(), text);
    if (text.Length() > zanInputAction::maxBindLength) {
        // A cut text could run a different command from the one typed.
        zan::cLog->Warning("bind: command for \"%s\" is longer than %i characters\n", cmd.GetArgv(1),
                           zanInputAction::maxBindLength);
        return;
    }
    // BindCommand does not look for duplicates: it would add a second copy, and a command would
    // then run twice per press.
    if (zan::cActions->IsKeyBoundToAction(code, text.c_str())) {
        zan::cLog->Warning("\"%s\" is already binded to %s\n", cmd.GetArgv(1), text.c_str());
        return;
    }
    zan::cActions->BindCommand(code, text.c_str());
}

// Takes exactly one text argument, so a command of several words has to be quoted here, where bind
// joins loose words.
void FCmd_unbind() {
    zanCommand &cmd = *zan::cCommands;
    if (cmd.GetArgc() != 3) {
        zan::cLog->Printf("unbind <key> <command>\n");
        return;
    }
    const int code = zanInputAction::GetKeyCode(cmd.GetArgv(1));
    if (code == -1) {
        zan::cLog->Warning("\"%s\" isn't a valid key\n", cmd.GetArgv(1));
        return;
    }
    zanStr text;
    zanCvarManager::UnquoteValue(cmd.GetArgv(2), text);
    zan::cActions->UnBindCommand(code, text.c_str());
}

void FCmd_listbinds() {
    zan::cActions->ListBindings();
}

zanCommandItem cmd_bind("bind", FCmd_bind);
zanCommandItem cmd_unbind("unbind", FCmd_unbind);
zanCommandItem cmd_listbinds("listbinds", FCmd_listbinds);

} // namespace

// The console commands above use this pointer without a check, so it has to be set before the
// first of them runs.
zanInputAction *zan::cActions = nullptr;

zanInputAction &zanCore::Actions() {
    return inputActionLocal;
}

zanInputActionLocal::~zanInputActionLocal() {
    // The list heads unlink themselves when destroyed; emptied first, they touch no binding.
    ClearAllBinds();
}

//
// Actions
//

void zanInputActionLocal::AddAction(uint8_t id, const char *name) {
    keyaction_s action;
    action.id = id;
    action.name = name;
    // The caller has to add ids in the order 0, 1, 2 and so on, so that id and position agree.
    // Each player set gets a state as well, which keeps the state arrays as long as keyActions;
    // GetAction checks against that length alone.
    keyActions.Push(action);
    for (zanArray<int> &states : actionStates) {
        states.Push(0);
    }
}

bool zanInputActionLocal::ActionExists(const char *name) const {
    return FindAction(name) != -1;
}

int zanInputActionLocal::FindAction(const char *name) const {
    if (name == nullptr) {
        return -1;
    }
    for (unsigned i = 0; i < keyActions.Length(); i++) {
        if (strcmp(keyActions[i].name.c_str(), name) == 0) {
            return keyActions[i].id;
        }
    }
    return -1;
}

// Returns 1 for pressed and 0 for up; an id or set out of range also reads as 0. Reading uses up a
// tap, so two readers of one action can get different answers: after a tap the first gets 1 and
// the second 0.
int zanInputActionLocal::GetAction(int id, int playerSet) {
    if (playerSet < 0 || playerSet >= MAX_SETS || id < 0 ||
        static_cast<unsigned>(id) >= keyActions.Length()) {
        return 0;
    }
    int &state = actionStates[playerSet][static_cast<unsigned>(id)];
    if (state == ACTION_ONCE) {
        state = ACTION_UP;
        return 1;
    }
    if (state == ACTION_HELD_UNREAD) {
        state = ACTION_HELD;
    }
    return state;
}

// Drops unread presses as well. A key still down reads as up until another press event arrives for
// it.
void zanInputActionLocal::ZeroActions() {
    for (zanArray<int> &states : actionStates) {
        for (unsigned i = 0; i < states.Length(); i++) {
            states[i] = ACTION_UP;
        }
    }
}

//
// Bindings
//

void zanInputActionLocal::BindCommand(int code, const char *text) {
    if (code < 0 || code >= numKeyCodes || text == nullptr) {
        return;
    }
    const size_t length = strlen(text);
    keybind_s *bind = new keybind_s;
    bind->text = static_cast<char *>(zanMalloc(length + 1, zan::hb_static));
    memcpy(bind->text, text, length + 1);
    // The match is exact: with an action named use, the text Use stays a command. An action added
    // later does not change a binding already made.
    for (unsigned i = 0; i < keyActions.Length(); i++) {
        if (strcmp(keyActions[i].name.c_str(), text) == 0) {
            bind->action = static_cast<int>(i);
            break;
        }
    }
    // After the last node: bindings fire in the order they were bound.
    bind->link.Add(*bindings[code].Prev());
    bind->code = code;
    bindingIndex[IndexKey(code, text)].push_back(bind);
    revision++;
}

// Puts the code in two bytes, low byte first, before the lowered text. Code 316 is 0x13C, so its
// keys start with 0x3C 0x01. The fixed width keeps a code from running into the text, and
// std::string can hold the zero byte that codes below 256 produce.
std::string zanInputActionLocal::IndexKey(int code, const char *text) {
    // Lowered as zanStr::Compare lowers, so that one entry holds every text unbind takes as one.
    std::string key(1, static_cast<char>(code & 0xFF));
    key += static_cast<char>((code >> 8) & 0xFF);
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c != '\0'; c++) {
        key += static_cast<char>(tolower(*c));
    }
    return key;
}

// The pointer leads into bindingIndex and goes bad when FreeBinding removes the entry's last
// binding, so look the text up again after each free.
const std::vector<keybind_s *> *zanInputActionLocal::BindingsOfText(int code, const char *text) const {
    const auto found = bindingIndex.find(IndexKey(code, text));
    return found != bindingIndex.end() ? &found->second : nullptr;
}

// Takes the binding out of the index and out of its key's list before releasing it. The index key
// is built from bind->text, so that step has to come before the text is freed. An entry left empty
// is erased, which makes BindingsOfText return null for it.
void zanInputActionLocal::FreeBinding(keybind_s *bind) {
    bindingsFreed++;
    revision++;
    const auto indexed = bindingIndex.find(IndexKey(bind->code, bind->text));
    if (indexed != bindingIndex.end()) {
        std::vector<keybind_s *> &same = indexed->second;
        for (size_t i = 0; i < same.size(); i++) {
            if (same[i] == bind) {
                same.erase(same.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (same.empty()) {
            bindingIndex.erase(indexed);
        }
    }
    bind->link.Remove();
    zanFree(bind->text);
    delete bind;
}

void zanInputActionLocal::UnBindCommand(int code, const char *text) {
    if (code < 0 || code >= numKeyCodes || text == nullptr) {
        return;
    }
    // The text is read again on each round, so it must not point into a binding that is being
    // freed. Case is ignored: unbinding use also removes Use and USE from this key.
    const std::vector<keybind_s *> *same = BindingsOfText(code, text);
    // Each free changes the list, which then goes with the last one.
    while (same != nullptr && !same->empty()) {
        FreeBinding(same->back());
        same = BindingsOfText(code, text);
    }
}

// Frees the first node each time, and FreeBinding unlinks it, so the inner loop ends when the head
// points to itself. Action states are left alone; ZeroActions resets those.
void zanInputActionLocal::ClearAllBinds() {
    for (zanLinklist<keybind_s> &head : bindings) {
        while (head.Next() != &head) {
            FreeBinding(head.Next()->Owner());
        }
    }
}

bool zanInputActionLocal::IsKeyBoundToAction(int code, const char *text) const {
    if (code < 0 || code >= numKeyCodes || text == nullptr) {
        return false;
    }
    const std::vector<keybind_s *> *same = BindingsOfText(code, text);
    if (same == nullptr) {
        return false;
    }
    // The index ignores case but this test does not, so Use and use can both be bound to one key;
    // only one of them may be the name of an action.
    for (const keybind_s *bind : *same) {
        if (strcmp(bind->text, text) == 0) {
            return true;
        }
    }
    return false;
}

// For a key event, code is the key code itself; for mouse and pad events it is a button number,
// converted first. The bindings of the code then fire in turn: an action changes state for this
// player set, a text starting with * runs on press and release, and any other text runs on press
// alone.
void zanInputActionLocal::ExecuteCommand(int code, bool released, int eventType, int device) {
    if (!zanCheck(device >= 0 && device < MAX_SETS)) {
        return;
    }
    // Event types of the input ring whose data word is a button number, not a key code.
    constexpr int mouseDown = 3;
    constexpr int mouseUp = 4;
    constexpr int padUp = 6;
    constexpr int padDown = 7;
    // The four values equal IE_MOUSEDOWN, IE_MOUSEUP, IE_PADUP and IE_PADDOWN in core/input.h and
    // must change with them. A button out of range, such as mouse button 0, becomes -1 and is
    // ignored below.
    if (eventType == mouseDown || eventType == mouseUp) {
        code = GetMouseCode(code);
    } else if (eventType == padUp || eventType == padDown) {
        code = GetJoystickCode(code);
    }
    if (code < 0 || code >= numKeyCodes) {
        return;
    }

    zanLinklist<keybind_s> &head = bindings[code];
    for (zanLinklist<keybind_s> *node = head.Next(); node != &head;) {
        zanLinklist<keybind_s> *following = node->Next();
        const keybind_s &bind = *node->Owner();
        // A command run below ("unbind", "resetsettings") may free bindings of this list, the
        // next one among them; the walk then stops rather than follow a freed node.
        const uint32_t freedBefore = bindingsFreed;
        if (bind.action >= 0) {
            int &state = actionStates[device][static_cast<unsigned>(bind.action)];
            // An action whose name starts with + reads as pressed once per press event, however
            // long the key stays down.
            const bool pulse = bind.text[0] == '+';
            if (!released) {
                state = pulse ? ACTION_ONCE : ACTION_HELD_UNREAD;
            } else if (state == ACTION_HELD_UNREAD) {
                // Released before anyone read the press, so one read of it is still owed.
                // ACTION_ONCE is left alone below for the same reason.
                state = ACTION_ONCE;
            } else if (state != ACTION_ONCE) {
                state = ACTION_UP;
            }
        } else if (bind.text[0] == '*') {
            char command[maxBindLength + 16];
            // The * is cut off and the key state added: *zoom runs as "zoom 0" on press and "zoom
            // 1" on release. The 16 extra bytes leave room for the space, digit and terminator
            // after a text of maxBindLength.
            snprintf(command, sizeof(command), "%s %i", bind.text + 1, released ? 1 : 0);
            zan::cCommands->Execute(command, device);
        } else if (!released) {
            zan::cCommands->Execute(bind.text, device);
        }
        // bind may itself be freed by now, so nothing reads it from here on. The count covers all
        // keys, so freeing another key's binding ends the walk too, and the remaining bindings of
        // this key miss the event.
        if (bindingsFreed != freedBefore) {
            return;
        }
        node = following;
    }
}

//
// Key names
//

int zanInputAction::GetKeyCode(const char *text) {
    if (text == nullptr) {
        return -1;
    }
    zanStr lower(text);
    // Table names are lower case, so F1 and f1 both give 257. Display names are not searched:
    // caps_lock gives 256, while "Caps Lock" gives -1.
    lower.ToLower();
    const std::span<const keyName_s> tables[] = {keyNames, mouseNames, joyButtonNames};
    for (const std::span<const keyName_s> &table : tables) {
        for (const keyName_s &row : table) {
            if (strcmp(row.name, lower.c_str()) == 0) {
                return row.code;
            }
        }
    }
    return -1;
}

const char *zanInputAction::GetKeyName(int code) {
    const keyName_s *row = RowOf(code);
    return row != nullptr ? row->name : nullptr;
}

const char *zanInputAction::GetKeyboardKey(int code) {
    return GetKeyName(code);
}

// Code 256 gives "Caps Lock", 97 gives the plain "a" because it has no display name, and -1 gives
// null, which the GetFirstBound methods rely on when no key is bound.
const char *zanInputAction::GetPrettyKeyName(int code) {
    const keyName_s *row = RowOf(code);
    if (row == nullptr) {
        return nullptr;
    }
    return row->prettyName != nullptr ? row->prettyName : row->name;
}

const char *zanInputAction::GetMouseKey(int button) {
    return GetKeyName(button + mouseCodeBase);
}

const char *zanInputAction::GetJoystickKey(int button) {
    return GetKeyName(button + joystickCodeBase);
}

int zanInputAction::GetKeyboardCode(int code) {
    return IsKeyboardRow(RowOf(code)) ? code : -1;
}

int zanInputAction::GetMouseCode(int button) {
    return button >= 1 && button <= numMouseButtons ? button + mouseCodeBase : -1;
}

int zanInputAction::GetJoystickCode(int button) {
    return button >= 0 && button < numJoystickButtons ? button + joystickCodeBase : -1;
}

//
// Queries of the bound keys
//

bool zanInputActionLocal::CodeHasBinding(int code, int action, const char *text) const {
    const zanLinklist<keybind_s> &head = bindings[code];
    for (const zanLinklist<keybind_s> *node = head.Next(); node != &head; node = node->Next()) {
        const keybind_s &bind = *node->Owner();
        // With action -1 the texts are compared. Bindings of actions keep their text, so searching
        // for an action's name as text finds them too.
        if (action >= 0 ? bind.action == action : !zanStr::Compare(bind.text, text)) {
            return true;
        }
    }
    return false;
}

// Adds to out without clearing it: one name per key, in code order, even when a key holds the same
// binding twice.
void zanInputActionLocal::CollectBinds(zanArray<zanStr> &out, int action, const char *text,
                                       bool pretty) const {
    for (int code = 0; code < numKeyCodes; code++) {
        if (RowOf(code) != nullptr && CodeHasBinding(code, action, text)) {
            out.Push(zanStr(pretty ? GetPrettyKeyName(code) : GetKeyName(code)));
        }
    }
}

// Returns the lowest matching code, not the one bound first: with both up (281) and w (119) bound,
// w is returned. Starting at joystickCodeBase is enough for gamepads because their rows, 316 to
// 347, lie above the keyboard and mouse rows.
int zanInputActionLocal::FirstBoundCode(int action, const char *text, bool gamepadOnly) const {
    for (int code = gamepadOnly ? joystickCodeBase : 0; code < numKeyCodes; code++) {
        if (RowOf(code) != nullptr && CodeHasBinding(code, action, text)) {
            return code;
        }
    }
    return -1;
}

void zanInputActionLocal::GetActionBinds(zanArray<zanStr> &out, int actionIndex, bool pretty) const {
    if (actionIndex < 0 || static_cast<unsigned>(actionIndex) >= keyActions.Length()) {
        return;
    }
    CollectBinds(out, actionIndex, nullptr, pretty);
}

void zanInputActionLocal::GetCommandBinds(zanArray<zanStr> &out, const char *text, bool pretty) const {
    if (text == nullptr) {
        return;
    }
    CollectBinds(out, -1, text, pretty);
}

const char *zanInputActionLocal::GetFirstBoundActionKey(int actionIndex, bool gamepadOnly) const {
    if (actionIndex < 0 || static_cast<unsigned>(actionIndex) >= keyActions.Length()) {
        return nullptr;
    }
    // The name comes from the static tables, so the caller may keep the pointer and must not free
    // it; null means no key is bound.
    return GetPrettyKeyName(FirstBoundCode(actionIndex, nullptr, gamepadOnly));
}

const char *zanInputActionLocal::GetFirstBoundCommandKey(const char *text, bool gamepadOnly) const {
    if (text == nullptr) {
        return nullptr;
    }
    return GetPrettyKeyName(FirstBoundCode(-1, text, gamepadOnly));
}

//
// Listing and saving
//

void zanInputActionLocal::ListBindings() const {
    zan::cLog->Printf("\n");
    for (int code = 0; code < numKeyCodes; code++) {
        const char *name = GetKeyName(code);
        if (name == nullptr) {
            continue;
        }
        const zanLinklist<keybind_s> &head = bindings[code];
        for (const zanLinklist<keybind_s> *node = head.Next(); node != &head; node = node->Next()) {
            zan::cLog->CPrintf(zanColor::green, "%s : \"%s\"\n", name, node->Owner()->text);
        }
    }
}

const char *zanInputActionLocal::BoundText(const keybind_s &bind) const {
    return bind.action >= 0 ? keyActions[static_cast<unsigned>(bind.action)].name.c_str() : bind.text;
}

bool zanInputActionLocal::FormatBindLine(int code, const keybind_s &bind, zanStr &line) const {
    const char *name = GetKeyName(code);
    const char *text = BoundText(bind);
    zanStr quoted;
    zanCvarManager::QuoteValue(text, quoted);
    // The command processor stops reading config.cfg at a command longer than it takes, which
    // would lose every line after it.
    const size_t counted = strlen("bind") + strlen(name) + strlen(quoted.c_str());
    // Only the three arguments count, without spaces and outer quotes: f1 bound to "say hi" makes
    // 4 + 2 + 6 = 12. The text is measured after escaping, since that is the form written to the
    // file.
    if (counted >= static_cast<size_t>(zanCommand::MAX_STRING)) {
        zan::cLog->Warning("zanInputAction::WriteBindings: binding of %s is too long to save\n", name);
        return false;
    }
    line.CheckSize(static_cast<int>(counted) + 10, false);
    line = "bind ";
    // "left brack" unquoted would read back as the key "left".
    const bool quoteName = strchr(name, ' ') != nullptr;
    if (quoteName) {
        line += '"';
    }
    line += name;
    if (quoteName) {
        line += '"';
    }
    line += " \"";
    line += quoted;
    line += "\"\n";
    return true;
}

void zanInputActionLocal::WriteBindings(FILE *file) const {
    if (file == nullptr) {
        return;
    }
    zanStr lines;
    WriteBindings(lines);
    fputs(lines.c_str(), file);
}

// Appends to out. Keys go in code order and the bindings of one key in the order bound, so reading
// the lines back restores the order in which they fire.
void zanInputActionLocal::WriteBindings(zanStr &out) const {
    // Room for every line whose text needs no escaping: "bind ", the quoted name, the quoted
    // text and the newline.
    int needed = out.Length() + 1;
    for (int code = 0; code < numKeyCodes; code++) {
        const char *name = GetKeyName(code);
        if (name == nullptr) {
            continue;
        }
        const zanLinklist<keybind_s> &head = bindings[code];
        for (const zanLinklist<keybind_s> *node = head.Next(); node != &head; node = node->Next()) {
            // A line adds at most 11 characters to name and text: 5 for bind and its space, 2
            // quotes around the name, 2 characters before the text and 2 after it. The 12 leaves
            // one spare.
            needed += static_cast<int>(strlen(name) + strlen(BoundText(*node->Owner()))) + 12;
        }
    }
    out.CheckSize(needed, true);
    for (int code = 0; code < numKeyCodes; code++) {
        if (GetKeyName(code) == nullptr) {
            continue;
        }
        const zanLinklist<keybind_s> &head = bindings[code];
        for (const zanLinklist<keybind_s> *node = head.Next(); node != &head; node = node->Next()) {
            zanStr line;
            // A line too long to be read back is left out with a warning, and the other bindings
            // are still saved.
            if (FormatBindLine(code, *node->Owner(), line)) {
                out += line;
            }
        }
    }
}
