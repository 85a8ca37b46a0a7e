/*
 * Tests key bindings from the key-name table to the saved "bind" lines. Bindings go in through
 * console commands or BindCommand(), Press() and Release() feed key events to ExecuteCommand(),
 * and the outcome is read either from the calls the t_keyrec command recorded or from GetAction().
 * The bindings, action states and recorded calls are global, so the fixture empties them before
 * each of its tests, while the ten actions are registered once and stay. The name tests use static
 * lookups and need no fixture.
 */
#include "core/inputAction.h"

#include "core/cmd.h"
#include "core/input.h"
#include "framework/array.h"
#include "framework/zstring.h"
#include "math/color.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One run of t_keyrec: args[0] is the command's own name, and owner is the player set whose key
// ran it.
struct call_s {
    std::vector<std::string> args;
    int owner;
};

std::vector<call_s> &Calls() {
    // A function-local static is built on first use, so it exists whenever a command or a test
    // first asks for it.
    static std::vector<call_s> calls;
    return calls;
}

// Records each run with its arguments and owner, so a test sees what a binding executed.
void FCmd_t_keyrec() {
    call_s call;
    // Argument 0 is included, so the binding "t_keyrec first" is recorded as two entries.
    for (int i = 0; i < zan::cCommands->GetArgc(); i++) {
        call.args.push_back(zan::cCommands->GetArgv(i));
    }
    call.owner = zan::cCommands->GetOwner();
    Calls().push_back(call);
}

// What "resetsettings" does to the bindings, run from a key.
void FCmd_t_keyclear() {
    // It empties the binding lists while ExecuteCommand() is still working through those of the
    // pressed key, which is the case CommandRunFromAKeyMayClearTheBindings needs.
    zan::cActions->ClearAllBinds();
}

// Both commands get names in the command processor, so a bind text can run them like any console
// command.
zanCommandItem cmd_t_keyrec("t_keyrec", FCmd_t_keyrec);
zanCommandItem cmd_t_keyclear("t_keyclear", FCmd_t_keyclear);

// The actions the game registers at its initialisation, before any bind line is read.
const char *const gameActions[] = {"attack",      "jump",      "forward",   "backward",  "strafeleft",
                                   "straferight", "+weapnext", "+weapprev", "mapzoomin", "mapzoomout"};
// These are positions in gameActions, which SetUpTestSuite() also uses as the action numbers.
// Reordering that list means changing them too.
constexpr int actionAttack = 0;
constexpr int actionWeapNext = 6;

class InputAction : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The action table is global and outlives the suite. Without the check, a repeated run in
        // one process would add the ten names again, and ActionTable expects exactly 10.
        if (zan::cActions->GetNumActions() == 0) {
            for (int i = 0; i < 10; i++) {
                zan::cActions->AddAction(static_cast<uint8_t>(i), gameActions[i]);
            }
        }
    }
    // Also called from within a test that needs a clean state between its cases. ZeroActions() is
    // needed besides ClearAllBinds(), since a press that was never read would otherwise be seen by
    // the next test.
    void SetUp() override {
        zan::cActions->ClearAllBinds();
        zan::cActions->ZeroActions();
        Calls().clear();
    }
    void TearDown() override { zan::cActions->ClearAllBinds(); }

    static void Press(int code, int type = IE_KEYDOWN, int set = 0) {
        // The second argument is the release flag and the type tells which device the code belongs
        // to: with IE_MOUSEDOWN, 4 means a mouse button, not key code 4.
        zan::cActions->ExecuteCommand(code, false, type, set);
    }
    static void Release(int code, int type = IE_KEYUP, int set = 0) {
        zan::cActions->ExecuteCommand(code, true, type, set);
    }
    static std::string Written() {
        zanStr out;
        zan::cActions->WriteBindings(out);
        return out.c_str();
    }
    // Joins each recorded call with single blanks, so the arguments "t_keyrec" and "first" compare
    // as "t_keyrec first". An argument that itself holds a blank looks the same as two arguments.
    static std::vector<std::string> CallLines() {
        std::vector<std::string> joined;
        for (const call_s &c : Calls()) {
            std::string line;
            for (const std::string &a : c.args) {
                line += (line.empty() ? "" : " ") + a;
            }
            joined.push_back(line);
        }
        return joined;
    }
};

std::vector<std::string> Names(const zanArray<zanStr> &list) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < list.Length(); i++) {
        names.push_back(list[i].c_str());
    }
    return names;
}

} // namespace

// The name is the form used in bind lines and must lead back to its code; the pretty name is a
// separate text for display. Code 91 is written "left brack" but shown as "Left Bracket", and
// where no better text exists, as for joy_17, both are the same.
TEST(InputActionNames, NamesAndCodesBothWays) {
    struct Case {
        int code;
        const char *name;
        const char *pretty;
    };
    const Case cases[] = {
        {13, "enter", "enter"},
        {8, "backspace", "backspace"},
        {32, "space", "space"},
        {48, "0", "0"},
        {63, "question mark", "question mark"},
        {91, "left brack", "Left Bracket"},
        {93, "right brack", "Right Bracket"},
        {97, "a", "a"},
        {122, "z", "z"},
        {39, "quote", "quote"},
        {256, "caps_lock", "Caps Lock"},
        {257, "f1", "f1"},
        {268, "f12", "f12"},
        {269, "prnscreen", "Print Screen"},
        {282, "numlock", "numlock"},
        {287, "kp_enter", "NumPad Enter"},
        {297, "kp_0", "NumPad 0"},
        {298, "kp_period", "NumPad Period"},
        {303, "rshift", "Right Shift"},
        {306, "isokey2", "ISO Key 2"},
        {308, "mouse_left", "Mouse Left"},
        {312, "mouse_wheel_down", "Mouse Wheel Down"},
        {315, "mouse_misc3", "Mouse X3"},
        {316, "joy_0", "Gamepad A"},
        {332, "joy_16", "Right Trigger"},
        {333, "joy_17", "joy_17"},
        {347, "joy_31", "joy_31"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.name, zanInputAction::GetKeyName(c.code)) << c.code;
        EXPECT_STREQ(c.name, zanInputAction::GetKeyboardKey(c.code)) << c.code;
        EXPECT_STREQ(c.pretty, zanInputAction::GetPrettyKeyName(c.code)) << c.code;
        EXPECT_EQ(c.code, zanInputAction::GetKeyCode(c.name)) << c.name;
    }

    // Codes without a row: the console key, the ASCII capitals, the other punctuation, "no
    // key", and everything outside the table.
    for (int code : {-1, 0, 1, 65, 90, 96, 33, 123, 127, 255, 307, 348, 1000}) {
        EXPECT_EQ(nullptr, zanInputAction::GetKeyName(code)) << code;
        EXPECT_EQ(nullptr, zanInputAction::GetPrettyKeyName(code)) << code;
    }

    // Every name leads back to its own code, and there are exactly the 146 named codes.
    int named = 0;
    // Walks the whole table, so two codes sharing a name would fail here: GetKeyCode() can give
    // back just one of them.
    for (int code = 0; code < zanInputAction::numKeyCodes; code++) {
        const char *name = zanInputAction::GetKeyName(code);
        if (name != nullptr) {
            named++;
            EXPECT_EQ(code, zanInputAction::GetKeyCode(name)) << name;
        }
    }
    // 106 keyboard names, 8 mouse buttons (codes 308 to 315) and 32 controller buttons (316 to
    // 347).
    EXPECT_EQ(106 + 8 + 32, named);
}

TEST(InputActionNames, GetKeyCodeLowerCasesAndRejectsUnknownNames) {
    struct Case {
        const char *text;
        int code;
    };
    // The whole name must match, apart from case: "left" is a key of its own at 279, while "brack"
    // and "enter " with its trailing blank give -1. joy_32 and mouse_0 lie just outside their
    // ranges.
    const Case cases[] = {
        {"A", 97},         {"F1", 257}, {"Left Brack", 91}, {"MOUSE_LEFT", 308}, {"Joy_31", 347},
        {"KP_Enter", 287}, {"", -1},    {"joy_32", -1},     {"mouse_0", -1},     {"left", 279},
        {"brack", -1},     {"`", -1},   {"f13", -1},        {"enter ", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.code, zanInputAction::GetKeyCode(c.text)) << '"' << c.text << '"';
    }
    EXPECT_EQ(-1, zanInputAction::GetKeyCode(nullptr));
}

// The helpers turn a device's own number into a code of the common table, or -1. Mouse buttons
// count from 1, so button n is 307 + n; controller buttons count from 0, so n is 316 + n. The
// number 8 is therefore backspace on the keyboard, 315 on the mouse and 324 on the controller. A
// keyboard number maps to itself if it names a key, and 308 does not, being a mouse code.
TEST(InputActionNames, DeviceCodeHelpers) {
    struct Case {
        int in;
        int keyboard;
        int mouse;
        int joystick;
    };
    const Case cases[] = {
        {-1, -1, -1, -1}, {0, -1, -1, 316},   {1, -1, 308, 317}, {8, 8, 315, 324},
        {9, 9, -1, 325},  {31, -1, -1, 347},  {32, 32, -1, -1},  {96, -1, -1, -1},
        {97, 97, -1, -1}, {306, 306, -1, -1}, {308, -1, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.keyboard, zanInputAction::GetKeyboardCode(c.in)) << c.in;
        EXPECT_EQ(c.mouse, zanInputAction::GetMouseCode(c.in)) << c.in;
        EXPECT_EQ(c.joystick, zanInputAction::GetJoystickCode(c.in)) << c.in;
    }
    EXPECT_STREQ("mouse_wheel_up", zanInputAction::GetMouseKey(4));
    EXPECT_STREQ("joy_15", zanInputAction::GetJoystickKey(15));
    EXPECT_EQ(nullptr, zanInputAction::GetMouseKey(0));
    EXPECT_EQ(nullptr, zanInputAction::GetJoystickKey(32));
}

TEST_F(InputAction, ActionTable) {
    EXPECT_EQ(10u, zan::cActions->GetNumActions());
    EXPECT_TRUE(zan::cActions->ActionExists("+weapnext"));
    EXPECT_FALSE(zan::cActions->ActionExists("Attack")); // case-sensitive
    EXPECT_FALSE(zan::cActions->ActionExists(nullptr));
    EXPECT_EQ(9, zan::cActions->FindAction("mapzoomout"));
    EXPECT_EQ(-1, zan::cActions->FindAction("weapnext"));
    // An action number past either end, or a player set beyond 3, reads as not pressed.
    EXPECT_EQ(0, zan::cActions->GetAction(10, 0));
    EXPECT_EQ(0, zan::cActions->GetAction(-1, 0));
    EXPECT_EQ(0, zan::cActions->GetAction(0, 4));
}

TEST_F(InputAction, CommandMessages) {
    struct Case {
        const char *command;
        const char *printed;
        bool warning;
    };
    // "unbind" takes exactly a key and one text, so a text with blanks has to be quoted, whereas
    // "bind" joins whatever follows the key. Wrong usage prints in white and an unknown key name
    // in yellow.
    const Case cases[] = {
        {"bind", "bind <key> <command>\n", false},
        {"bind x", "bind <key> <command>\n", false},
        {"bind nokey t_keyrec", "\"nokey\" isn't a valid key\n", true},
        {"bind ` t_keyrec", "\"`\" isn't a valid key\n", true},
        {"unbind", "unbind <key> <command>\n", false},
        {"unbind x", "unbind <key> <command>\n", false},
        {"unbind x t_keyrec extra", "unbind <key> <command>\n", false},
        {"unbind nokey t_keyrec", "\"nokey\" isn't a valid key\n", true},
    };
    for (const Case &c : cases) {
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        EXPECT_TRUE(printed.Has(c.warning ? zanColor::yellow : zanColor::white, c.printed))
            << c.command << " printed: " << printed.Text();
        EXPECT_EQ("", Written()) << c.command;
    }

    PrintCapture printed;
    // The text is put together again from the parsed arguments, so runs of blanks shrink to one.
    // That makes the next bind a duplicate, and "X" finds the same key since key names are
    // lower-cased; the message still shows the key as typed.
    zan::cCommands->Execute("bind x t_keyrec  one   two");
    EXPECT_EQ("", printed.Text());
    zan::cCommands->Execute("bind X t_keyrec one two");
    EXPECT_TRUE(printed.Has(zanColor::yellow, "\"X\" is already binded to t_keyrec one two\n"))
        << printed.Text();
    EXPECT_EQ("bind x \"t_keyrec one two\"\n", Written());
}

TEST_F(InputAction, BindRefusesTextsLongerThanTheProcessorTakes) {
    // 64 arguments of 15 characters: each command counts under the processor's limit, the
    // joined text does not.
    std::string command = "bind x";
    // Each word has 16 letters, so 62 of them joined by 61 blanks make 62 * 16 + 61 = 1053
    // characters, above the 1023 named in the warning.
    for (int i = 0; i < 62; i++) {
        command += " abcdefghijklmnop";
    }
    PrintCapture printed;
    zan::cCommands->Execute(command.c_str());
    EXPECT_TRUE(printed.Has(zanColor::yellow, "bind: command for \"x\" is longer than 1023 characters\n"))
        << printed.Text();
    EXPECT_EQ("", Written());
}

TEST_F(InputAction, PressRunsEveryBindingInOrderAndReleaseOnlyStarBindings) {
    zan::cCommands->Execute("bind a t_keyrec first");
    zan::cCommands->Execute("bind a t_keyrec second");
    // The star asks for the release as well. The command gets an extra last argument, 0 for a
    // press and 1 for a release, and the star itself is not part of what runs.
    zan::cCommands->Execute("bind a *t_keyrec star");
    zan::cCommands->Execute("bind a \"t_keyrec x; t_keyrec y\"");

    // Letter keys use their lower-case ASCII value as code, so 'a' is 97. The player set, 2 here,
    // arrives as the owner of each command.
    Press('a', IE_KEYDOWN, 2);
    const std::vector<std::string> pressed = {"t_keyrec first", "t_keyrec second", "t_keyrec star 0",
                                              "t_keyrec x", "t_keyrec y"};
    EXPECT_EQ(pressed, CallLines());
    for (const call_s &c : Calls()) {
        EXPECT_EQ(2, c.owner);
    }

    // Emptied so that the lines below hold just what the release ran.
    Calls().clear();
    Release('a', IE_KEYUP, 1);
    EXPECT_EQ(std::vector<std::string>{"t_keyrec star 1"}, CallLines());
    EXPECT_EQ(1, Calls()[0].owner);
}

TEST_F(InputAction, MouseAndControllerButtonsFireTheirOwnCodes) {
    struct Case {
        const char *key;
        int button;
        int downType;
        int upType;
    };
    const Case cases[] = {
        {"mouse_left", 1, IE_MOUSEDOWN, IE_MOUSEUP},
        {"mouse_wheel_up", 4, IE_MOUSEDOWN, IE_MOUSEUP},
        {"mouse_wheel_down", 5, IE_MOUSEDOWN, IE_MOUSEUP},
        {"mouse_misc3", 8, IE_MOUSEDOWN, IE_MOUSEUP},
        {"joy_0", 0, IE_PADDOWN, IE_PADUP},
        {"joy_15", 15, IE_PADDOWN, IE_PADUP},
        {"joy_31", 31, IE_PADDOWN, IE_PADUP},
    };
    for (const Case &c : cases) {
        // Drops the previous case's binding and its two recorded calls, which would make the empty
        // check below fail.
        SetUp();
        // The key name is also passed as the argument, so the recorded call shows which key's
        // binding fired.
        zan::cCommands->Execute(zanStr::Format("bind %s *t_keyrec %s", c.key, c.key));
        // The same number as a keyboard code or as the other device's button fires nothing.
        Press(c.button, IE_KEYDOWN);
        // Picks the opposite device: for mouse_left, button 1 pressed on the controller is code
        // 317, which has nothing bound.
        Press(c.button, c.downType == IE_MOUSEDOWN ? IE_PADDOWN : IE_MOUSEDOWN);
        EXPECT_TRUE(Calls().empty()) << c.key;
        Press(c.button, c.downType);
        Release(c.button, c.upType);
        const std::vector<std::string> expected = {std::string("t_keyrec ") + c.key + " 0",
                                                   std::string("t_keyrec ") + c.key + " 1"};
        EXPECT_EQ(expected, CallLines()) << c.key;
    }

    // Buttons without a code, and codes past the table, fire nothing, not code 0's bindings.
    SetUp();
    // Code 0 has no name and cannot be bound by a command line, hence the direct call. If a failed
    // conversion fell back to 0 instead of being rejected, the presses below would run this text.
    zan::cActions->BindCommand(0, "t_keyrec zero");
    Press(0, IE_MOUSEDOWN);
    Press(9, IE_MOUSEDOWN);
    Press(-1, IE_PADDOWN);
    Press(32, IE_PADDOWN);
    Press(348);
    Press(-5);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InputAction, LevelActionIsHeldUntilReleased) {
    zan::cCommands->Execute("bind x attack");
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction('x', "attack"));
    Press('x');
    EXPECT_TRUE(Calls().empty()); // an action binding runs no command
    // Reading does not use up a held level action; it stays 1 until the release.
    for (int read = 0; read < 3; read++) {
        EXPECT_EQ(1, zan::cActions->GetAction(actionAttack, 0)) << read;
    }
    EXPECT_EQ(0, zan::cActions->GetAction(actionAttack, 1)); // other player sets are untouched
    Release('x');
    EXPECT_EQ(0, zan::cActions->GetAction(actionAttack, 0));

    // Pressed and released between two reads (a click shorter than a tic): read once as held.
    Press('x');
    Release('x');
    // The release came before anything had read the press, so the press is kept for one read and
    // then gone. If the release cleared it at once, a short click would be lost.
    EXPECT_EQ(1, zan::cActions->GetAction(actionAttack, 0));
    EXPECT_EQ(0, zan::cActions->GetAction(actionAttack, 0));
    // Read while held, then released: up at once.
    Press('x');
    EXPECT_EQ(1, zan::cActions->GetAction(actionAttack, 0));
    Release('x');
    EXPECT_EQ(0, zan::cActions->GetAction(actionAttack, 0));

    Press('x');
    // Clears the held state without a release event, so the action does not stay down when the
    // release never arrives.
    zan::cActions->ZeroActions();
    EXPECT_EQ(0, zan::cActions->GetAction(actionAttack, 0));
}

// A pulse action is used up by the read that reports it, even with the key still down. Compare
// attack above, which reads 1 for as long as it is held.
TEST_F(InputAction, PulseActionCountsOncePerPress) {
    zan::cCommands->Execute("bind mouse_wheel_up +weapnext");
    zan::cCommands->Execute("bind q +weapnext");

    // Held: the first read sees it, later reads do not.
    Press('q');
    EXPECT_EQ(1, zan::cActions->GetAction(actionWeapNext, 0));
    EXPECT_EQ(0, zan::cActions->GetAction(actionWeapNext, 0));
    Release('q');
    EXPECT_EQ(0, zan::cActions->GetAction(actionWeapNext, 0));

    // Pressed and released between two reads (a quick tap at a low frame rate): still once.
    Press('q');
    Release('q');
    EXPECT_EQ(1, zan::cActions->GetAction(actionWeapNext, 0));
    EXPECT_EQ(0, zan::cActions->GetAction(actionWeapNext, 0));

    // A wheel notch is a press without a release.
    Press(4, IE_MOUSEDOWN, 3);
    // Sets are kept apart: reading set 0 gives 0 and does not use up the pulse waiting in set 3.
    EXPECT_EQ(0, zan::cActions->GetAction(actionWeapNext, 0));
    EXPECT_EQ(1, zan::cActions->GetAction(actionWeapNext, 3));
    EXPECT_EQ(0, zan::cActions->GetAction(actionWeapNext, 3));
}

TEST_F(InputAction, BindingTextsMatchExactlyButUnbindIgnoresCase) {
    zan::cCommands->Execute("bind x attack");
    {
        PrintCapture printed;
        // The text differs in case, so x now carries two bindings: "attack", which is an action,
        // and "Attack", which is not.
        zan::cCommands->Execute("bind x Attack"); // a second binding, not a duplicate
        EXPECT_EQ("", printed.Text());
    }
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction('x', "Attack"));
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('x', "ATTACK"));
    {
        // "Attack" is no action: it runs as a command.
        PrintCapture printed;
        Press('x');
        EXPECT_TRUE(printed.Has(zanColor::yellow, "Unknown command: Attack\n")) << printed.Text();
        // The first binding still works although the second one printed a warning: one press
        // served both.
        EXPECT_EQ(1, zan::cActions->GetAction(actionAttack, 0));
    }

    zan::cCommands->Execute("bind y attack");
    // One unbind removes both spellings from x and leaves y alone.
    zan::cCommands->Execute("unbind x ATTACK");
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('x', "attack"));
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('x', "Attack"));
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction('y', "attack"));
    // Codes outside the table and a text that is not bound are ignored; the written bindings below
    // prove that nothing changed.
    zan::cActions->UnBindCommand(-1, "attack");
    zan::cActions->UnBindCommand(348, "attack");
    zan::cActions->UnBindCommand('y', "nothing bound");
    EXPECT_EQ("bind y \"attack\"\n", Written());

    // The texts are found by key and text: a text bound again after its unbind is found, and
    // one cleared with every other is not.
    zan::cCommands->Execute("bind x Attack");
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction('x', "Attack"));
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('y', "Attack"));
    zan::cActions->ClearAllBinds();
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('x', "Attack"));
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('y', "attack"));
    zan::cCommands->Execute("bind y attack");
    EXPECT_EQ("bind y \"attack\"\n", Written());
}

// A view of the bindings rebuilds its texts when the revision moves, so every change must move
// it and a call that changes nothing must not.
TEST_F(InputAction, TheRevisionMovesWithEveryChangeOfTheBindings) {
    struct Case {
        const char *name;
        void (*change)();
        bool moves;
    };
    // The cases run in order on shared state. "JUMP" can be unbound because the first case bound
    // "jump", the first clear finds nothing because that unbind emptied the table, and the second
    // clear has the binding of y to remove.
    const Case cases[] = {
        {"bind", [] { zan::cActions->BindCommand('x', "jump"); }, true},
        {"unbind of a text not bound", [] { zan::cActions->UnBindCommand('x', "attack"); }, false},
        {"unbind outside the codes", [] { zan::cActions->UnBindCommand(-1, "jump"); }, false},
        {"unbind", [] { zan::cActions->UnBindCommand('x', "JUMP"); }, true},
        {"clear with nothing bound", [] { zan::cActions->ClearAllBinds(); }, false},
        {"bind again", [] { zan::cActions->BindCommand('y', "attack"); }, true},
        {"clear", [] { zan::cActions->ClearAllBinds(); }, true},
        {"a press", [] { Press('x'); }, false},
    };
    for (const Case &c : cases) {
        const uint32_t before = zan::cActions->BindingsRevision();
        c.change();
        // Tests just whether the number differs, so a change may move it by any amount.
        EXPECT_EQ(c.moves, zan::cActions->BindingsRevision() != before) << c.name;
    }
}

TEST_F(InputAction, CommandRunFromAKeyMayClearTheBindings) {
    // t_keyclear is bound first and runs first. The two bindings after it are gone by then, so
    // ExecuteCommand() must not go on with a list, count or text it took before the command ran.
    zan::cCommands->Execute("bind k t_keyclear");
    zan::cCommands->Execute("bind k t_keyrec after");
    zan::cCommands->Execute("bind k \"unbind k t_keyclear\"");
    Press('k');
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ("", Written());

    // A binding that removes the one after it: that one is gone, so it does not run.
    zan::cCommands->Execute("bind k \"unbind k *t_keyrec\"");
    zan::cCommands->Execute("bind k *t_keyrec");
    Press('k');
    EXPECT_TRUE(Calls().empty());
    // The first binding stays, since it removed just its neighbour.
    EXPECT_EQ("bind k \"unbind k *t_keyrec\"\n", Written());
}

TEST_F(InputAction, BoundKeyQueries) {
    // Bound from the highest code to the lowest on purpose: the lists below come back in code
    // order (91, 120, 308, 316), not in the order of binding.
    zan::cCommands->Execute("bind joy_0 attack");
    zan::cCommands->Execute("bind mouse_left attack");
    zan::cCommands->Execute("bind x attack");
    zan::cCommands->Execute("bind \"left brack\" attack");
    // Code 96 lies between 91 and 120 and is bound to the same action, but the queries leave it
    // out for want of a name.
    zan::cActions->BindCommand(96, "attack"); // the console key has no name
    // The two texts differ in case and the queries use other spellings again, so this checks that
    // command lookups ignore case.
    zan::cCommands->Execute("bind f1 *Menu_Select");
    zan::cCommands->Execute("bind joy_16 *menu_select");

    zanArray<zanStr> out;
    zan::cActions->GetActionBinds(out, actionAttack, false);
    EXPECT_EQ((std::vector<std::string>{"left brack", "x", "mouse_left", "joy_0"}), Names(out));
    out.Empty();
    zan::cActions->GetActionBinds(out, actionAttack, true);
    EXPECT_EQ((std::vector<std::string>{"Left Bracket", "x", "Mouse Left", "Gamepad A"}), Names(out));
    out.Empty();
    // Action numbers end at 9, so 10 adds no keys.
    zan::cActions->GetActionBinds(out, 10, true);
    EXPECT_TRUE(Names(out).empty());
    zan::cActions->GetCommandBinds(out, "*MENU_SELECT", true);
    EXPECT_EQ((std::vector<std::string>{"f1", "Right Trigger"}), Names(out));

    // The flag means something else here than in GetActionBinds(): both calls return display
    // names, and true asks for the first controller key instead of the first keyboard or mouse
    // key.
    EXPECT_STREQ("Left Bracket", zan::cActions->GetFirstBoundActionKey(actionAttack, false));
    EXPECT_STREQ("Gamepad A", zan::cActions->GetFirstBoundActionKey(actionAttack, true));
    // Action 1 is jump, which has no key here, and -1 is no action; both give null.
    EXPECT_EQ(nullptr, zan::cActions->GetFirstBoundActionKey(1, false));
    EXPECT_EQ(nullptr, zan::cActions->GetFirstBoundActionKey(-1, false));
    EXPECT_STREQ("f1", zan::cActions->GetFirstBoundCommandKey("*menu_select", false));
    EXPECT_STREQ("Right Trigger", zan::cActions->GetFirstBoundCommandKey("*menu_select", true));
    EXPECT_EQ(nullptr, zan::cActions->GetFirstBoundCommandKey("quit", false));
}

TEST_F(InputAction, ListBindsInCodeOrderSkippingUnnamedCodes) {
    zan::cCommands->Execute("bind mouse_left attack");
    zan::cCommands->Execute("bind enter \"t_keyrec a\"");
    zan::cCommands->Execute("bind 0 jump");
    // Codes 96 and 307 have no name, so of the five bindings three are listed. With the blank line
    // in front that makes four printed texts.
    zan::cActions->BindCommand(96, "toggleconsole");
    zan::cActions->BindCommand(307, "nothing");

    PrintCapture printed;
    zan::cCommands->Execute("listbinds");
    ASSERT_EQ(4u, printed.Texts().size()) << printed.Text();
    EXPECT_EQ("\n", printed.Texts()[0].text);
    EXPECT_EQ("enter : \"t_keyrec a\"\n", printed.Texts()[1].text);
    EXPECT_EQ("0 : \"jump\"\n", printed.Texts()[2].text);
    EXPECT_EQ("mouse_left : \"attack\"\n", printed.Texts()[3].text);
    // Starts at 1 because the blank line's colour is not checked.
    for (size_t i = 1; i < printed.Texts().size(); i++) {
        EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, printed.Texts()[i].color));
    }
}

TEST_F(InputAction, WrittenBindingsReadBackUnchanged) {
    // Texts that a plain "bind %s \"%s\"" line would lose: a key name with a blank, quotes,
    // a backslash, a command separator, a tab.
    zan::cCommands->Execute("bind joy_16 *menu_select");
    zan::cCommands->Execute("bind mouse_wheel_up +weapnext");
    zan::cCommands->Execute("bind \"left brack\" \"t_keyrec a; t_keyrec b\"");
    zan::cCommands->Execute("bind \"question mark\" strafeleft");
    // In memory the text holds plain quotes, one backslash and a real tab. In the saved line
    // quotes become \x22, the backslash is doubled and the tab becomes \x09. The reader has to
    // stop after two hex digits, since the "e" of "end" would pass for a third.
    zan::cActions->BindCommand('z', "t_keyrec \"quoted words\" C:\\games\tend");
    zan::cCommands->Execute("bind f1 quit");
    zan::cCommands->Execute("bind a attack");
    zan::cCommands->Execute("bind a \"t_keyrec second\"");
    zan::cActions->BindCommand(96, "toggleconsole"); // no name: never written

    // Lines come in code order: 63, 91, 97, 122, 257, 311, 332. The two bindings of a keep the
    // order in which they were bound, which is the order a press runs them in.
    const std::string expected = "bind \"question mark\" \"strafeleft\"\n"
                                 "bind \"left brack\" \"t_keyrec a; t_keyrec b\"\n"
                                 "bind a \"attack\"\n"
                                 "bind a \"t_keyrec second\"\n"
                                 "bind z \"t_keyrec \\x22quoted words\\x22 C:\\\\games\\x09end\"\n"
                                 "bind f1 \"quit\"\n"
                                 "bind mouse_wheel_up \"+weapnext\"\n"
                                 "bind joy_16 \"*menu_select\"\n";
    const std::string written = Written();
    EXPECT_EQ(expected, written);

    // The FILE form writes the same lines.
    FILE *file = tmpfile();
    ASSERT_NE(nullptr, file);
    zan::cActions->WriteBindings(file);
    // Goes back to the start, and is also required by the C library between writing to a stream
    // and reading from it.
    rewind(file);
    std::string fromFile;
    // Kept as int, because EOF has to stay distinct from each possible byte value.
    for (int c = fgetc(file); c != EOF; c = fgetc(file)) {
        fromFile += static_cast<char>(c);
    }
    fclose(file);
    EXPECT_EQ(written, fromFile);

    // The next start: no bindings, then the lines run through the command processor.
    zan::cActions->ClearAllBinds();
    {
        PrintCapture printed;
        zan::cCommands->Execute(written.c_str());
        EXPECT_EQ("", printed.Text());
    }
    // Writing the reloaded bindings gives the same text, so repeated saving and loading does not
    // add escapes or reorder lines.
    EXPECT_EQ(written, Written());
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction('z', "t_keyrec \"quoted words\" C:\\games\tend"));

    // Action bindings refer to their actions again, commands run as before.
    Press(91);
    EXPECT_EQ((std::vector<std::string>{"t_keyrec a", "t_keyrec b"}), CallLines());
    // Mouse button 4 is code 311, mouse_wheel_up.
    Press(4, IE_MOUSEDOWN);
    EXPECT_EQ(1, zan::cActions->GetAction(actionWeapNext, 0));
    Press('a');
    EXPECT_EQ(1, zan::cActions->GetAction(actionAttack, 0));
}

TEST_F(InputAction, TooLongBindingIsNotWrittenSoLaterLinesStillRead) {
    // The text has 9 + 1010 = 1019 characters. With the key, the command word and the quotes the
    // line would be 1028 long, above the 1023 characters that the bind command gives as its limit.
    const std::string longText = "t_keyrec " + std::string(1010, 'q');
    // Bound directly: this call accepts the text, and its length matters when it is written.
    zan::cActions->BindCommand('b', longText.c_str());
    zan::cActions->BindCommand('c', "jump");
    PrintCapture printed;
    // The long line is left out whole rather than cut short, and the binding of c after it is
    // still written.
    EXPECT_EQ("bind c \"jump\"\n", Written());
    EXPECT_TRUE(
        printed.Has(zanColor::yellow, "zanInputAction::WriteBindings: binding of b is too long to save\n"))
        << printed.Text();
}

TEST_F(InputAction, ImpossiblePlayerSetFailsTheCheckAndFiresNothing) {
    // In this style the child process starts the test program afresh and runs this test up to the
    // death check, instead of going on from a bare fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zan::cCommands->Execute("bind x t_keyrec");
    // The press runs in a child process, which must exit with code 1 and print the failed
    // condition. Sets go from 0 to 3, so 4 is the first one refused.
    EXPECT_EXIT(Press('x', IE_KEYDOWN, 4), ::testing::ExitedWithCode(1), "device >= 0 && device < MAX_SETS");

    // With this value a failed check returns instead of ending the process, so the test can see
    // that ExecuteCommand() still runs nothing for a bad set at either end.
    setenv("ZAN_HEADLESS", "Continue", 1);
    Press('x', IE_KEYDOWN, -1);
    Press('x', IE_KEYDOWN, 4);
    // Later tests in this process must not inherit the "Continue" setting.
    setenv("ZAN_HEADLESS", "1", 1);
    EXPECT_TRUE(Calls().empty());
}
