/*
 * Keeps the console's scroll-back, input line, command history and key state, and leaves drawing
 * to an optional view and clocks, modifier keys and clipboard to a platform object. After Init,
 * log output arrives through PrintTarget, is cut into lines by Print and stored in a ring of
 * slots. Input events enter at ProcessInput, which edits the input line or, on enter, hands it to
 * the command processor. Tick repeats a held key and blinks the cursor while the console is open.
 * The zan pointers used here must be set before Init, input or ticks run.
 */
#include "core/consoleLocal.h"

#include "core/cmd.h"
#include "core/coreWiring.h"
#include "core/cvar.h"
#include "core/input.h"
#include "core/session.h"
#include "framework/log.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Core's platform: the session's clock for both, the input's modifier keys, no clipboard.
class zanConsoleCorePlatform : public zanConsolePlatform {
  public:
    constexpr zanConsoleCorePlatform() = default;
    int64_t TimerMS() override { return zan::cSession->GetElapsedMS(); }
    int64_t SessionMS() override { return zan::cSession->GetElapsedMS(); }
    bool IsShiftDown() override { return zan::cInput->IsShiftDown(0); }
    bool IsCtrlDown() override { return zan::cInput->IsCtrlDown(0); }
    zanStr GetClipboardText() override { return zanStr(); }
};

constinit zanConsoleCorePlatform corePlatform;
zanConsoleLocal consoleLocal;

void FCmd_clear() {
    zan::cConsole->Clear();
}

// Each Execute rebuilds the shared argument table, so this handler could not read its own
// arguments after the first call.
void FCmd_help() {
    zan::cCommands->Execute("listcmds");
    zan::cLog->Printf("\n");
    zan::cCommands->Execute("listvars");
}

zanCommandItem cmd_clear("clear", FCmd_clear);
zanCommandItem cmd_help("help", FCmd_help);

} // namespace

zanConsole *zan::cConsole = nullptr;

zanConsole &zanCore::Console() {
    return consoleLocal;
}

void zanConsolePlatform::MirrorLine(const char *line, size_t length) {
    zanLog::WriteStampedLine(line, length);
}

zanCvar zanConsole::cvarDisplayConsole("con_alwaysShowConsole", CVF_BOOL | CVF_CONFIG, "0", "TODO");
zanCvar zanConsole::cvarShowFPS("con_showfps", CVF_BOOL | CVF_CONFIG, "0", "Displays current FPS");
zanCvar zanConsole::cvarStickyKeySpeed("con_stickySpeed", CVF_INT | CVF_CONFIG, "500", "TODO");

zanConsoleLocal::zanConsoleLocal() : zanConsoleLocal(corePlatform) {
}

// Only the platform's address is kept, so the platform must outlive the console.
zanConsoleLocal::zanConsoleLocal(zanConsolePlatform &source) : platform(&source) {
    for (zanColor &color : lineColors) {
        color = zanColor::white;
    }
}

void zanConsoleLocal::Init() {
    // The target first, so that what loading the font reports is kept in the scroll-back too.
    zan::cLog->SetPrintTarget(PrintTarget);
    // The view may be null: the console then still stores lines and handles input, but draws
    // nothing.
    if (view != nullptr) {
        view->Init();
    }
}

void zanConsoleLocal::Draw() {
    if (view != nullptr) {
        view->Draw(*this);
    }
}

// The log calls this without an object, so it finds the console through zan::cConsole.
void zanConsole::PrintTarget(const zanColor &color, const char *text) {
    zan::cConsole->Print(color, text);
}

//
// The scroll-back
//

void zanConsoleLocal::Print(const zanColor &color, const char *text) {
    if (text == nullptr) {
        return;
    }
    char line[LINE_LENGTH];
    const char *segment = text;
    // A newline ends a line rather than starting one: "a\nb\n" stores "a" and "b" with no empty
    // line after them, while "\n" alone stores one empty line.
    while (*segment != '\0') {
        const char *newline = strchr(segment, '\n');
        size_t length = newline != nullptr ? static_cast<size_t>(newline - segment) : strlen(segment);
        const char *resume = newline != nullptr ? newline + 1 : segment + length;
        // An over-long line goes on as the next line at the character where it was cut, so
        // nothing printed is lost.
        if (length > static_cast<size_t>(MAX_LINE_CHARS)) {
            length = MAX_LINE_CHARS;
            resume = segment + length;
        }
        memcpy(line, segment, length);
        line[length] = '\0';
        OutputTextLine(color, line);
        segment = resume;
    }
}

void zanConsoleLocal::OutputTextLine(const zanColor &color, const char *line) {
    if (line == nullptr) {
        return;
    }
    // The wrap waits until the next write, so between calls writeLine may equal MAX_LINES;
    // SlotBefore allows for that.
    if (writeLine >= static_cast<unsigned>(MAX_LINES)) {
        writeLine = 0;
    }
    size_t length = strlen(line);
    if (length > static_cast<size_t>(MAX_LINE_CHARS)) {
        length = MAX_LINE_CHARS;
    }
    memcpy(lines[writeLine], line, length);
    lines[writeLine][length] = '\0';
    lineColors[writeLine] = color;
    // The count stops at MAX_LINES; from then on each new line replaces the oldest one.
    if (linesUsed < static_cast<unsigned>(MAX_LINES)) {
        linesUsed++;
    }
    writeLine++;

    platform->MirrorLine(line, length);
}

// Turns an age into a ring slot, where 0 is the newest line. With writeLine at 1 the newest slot
// is 0, and back 1 gives (0 + 1024 - 1) % 1024 = 1023. Adding MAX_LINES before subtracting keeps
// the unsigned value from wrapping below zero.
unsigned zanConsoleLocal::SlotBefore(unsigned back) const {
    // writeLine is one past the newest; it is 1024 right after the slot 1023 was written.
    const unsigned newest = writeLine == 0 ? MAX_LINES - 1 : writeLine - 1;
    return (newest + MAX_LINES - (back % MAX_LINES)) % MAX_LINES;
}

// Gives null for an age with no stored line. The returned text lies in the ring itself, so it
// changes when its slot is written again or the output is cleared.
const char *zanConsoleLocal::GetLine(unsigned back, zanColor *color) const {
    if (back >= linesUsed) {
        return nullptr;
    }
    const unsigned slot = SlotBefore(back);
    if (color != nullptr) {
        *color = lineColors[slot];
    }
    return lines[slot];
}

// Empties the input line as well as the output; the command history stays.
void zanConsoleLocal::Clear() {
    ClearOutput();
    scrollOffset = 0;
    typePos = 0;
    typeStr.Clear();
}

void zanConsoleLocal::ClearOutput() {
    memset(lines, 0, sizeof(lines));
    for (zanColor &color : lineColors) {
        color = zanColor::white;
    }
    linesUsed = 0;
    writeLine = 0;
}

// The offset counts lines back from the newest and stays between 0 and linesUsed.
void zanConsoleLocal::LineScroll(bool up) {
    if (up) {
        if (scrollOffset < static_cast<int>(linesUsed)) {
            scrollOffset++;
        }
    } else if (scrollOffset > 0) {
        scrollOffset--;
    }
}

//
// The input line
//

void zanConsoleLocal::Open() {
    state = STATE_OPEN;
    // From position 0 the first step back wraps to the last entry, so the up key starts at the
    // newest command.
    historyPos = 0;
}

void zanConsoleLocal::SetTypeString(const char *text) {
    typeStr = text;
    typePos = typeStr.Length();
}

// Leaves the cursor where it was; the callers move it, a typed character by one and a paste to the
// end of the line.
void zanConsoleLocal::InsertText(const char *text) {
    typeStr.Insert(text, typePos);
}

void zanConsoleLocal::BackSpace() {
    if (typeStr.Length() > 0 && typePos > 0) {
        typePos--;
        typeStr.Erase(static_cast<size_t>(typePos), 1);
    }
}

void zanConsoleLocal::DeleteChar() {
    if (typePos < typeStr.Length()) {
        typeStr.Erase(static_cast<size_t>(typePos), 1);
    }
}

void zanConsoleLocal::MoveTypePos(bool right) {
    if (right) {
        if (typePos < typeStr.Length()) {
            typePos++;
        }
    } else if (typePos > 0) {
        typePos--;
    }
}

void zanConsoleLocal::HandlePaste() {
    const zanStr pasted = platform->GetClipboardText();
    InsertText(pasted.c_str());
    typePos = typeStr.Length();
}

void zanConsoleLocal::AddToHistory() {
    // Entries run from oldest to newest. A full table drops entry 0 and moves the rest down, which
    // needs memmove because the ranges overlap.
    if (historyCount >= MAX_HISTORY) {
        memmove(history[0], history[1], sizeof(history[0]) * (MAX_HISTORY - 1));
        historyCount = MAX_HISTORY - 1;
    }
    zanStr::Strncpy(history[historyCount], typeStr.c_str(), LINE_LENGTH);
    historyCount++;
}

const char *zanConsoleLocal::GetHistoryEntry(int index) const {
    if (index < 0 || index >= historyCount) {
        return nullptr;
    }
    return history[index];
}

// Steps through the table as a circle. With three entries and position 0, going back shows 2, 1, 0
// and then 2 again; going forward from 2 shows 0.
void zanConsoleLocal::GetHistory(bool next) {
    // With nothing typed yet there is no entry to show, and stepping would walk past the table.
    if (historyCount <= 0) {
        return;
    }
    if (next) {
        historyPos++;
        if (historyPos >= historyCount) {
            historyPos = 0;
        }
    } else {
        if (historyPos < 1) {
            historyPos = historyCount - 1;
        } else {
            historyPos--;
        }
    }
    if (historyPos < 0 || historyPos >= historyCount) {
        historyPos = 0;
    }
    scrollOffset = 0;
    SetTypeString(history[historyPos]);
}

void zanConsoleLocal::ParseInput() {
    if (typePos <= 0 || typeStr.Length() == 0) {
        return;
    }
    // The command may empty the input line ("clear") or print: the history and the command
    // get the line as typed.
    const zanStr line(typeStr);
    zan::cLog->CPrintf(echoColor, "%s\n", line.c_str());
    AddToHistory();
    zan::cCommands->Execute(line.c_str(), 0);
    // Reset after the command has run, so whatever the command left in the input line is dropped
    // too.
    typePos = 0;
    scrollOffset = 0;
    typeStr.Clear();
    historyPos = 0;
}

// The first tab collects the matches, cvars before commands, and shows the first. The shown text
// is remembered, so another tab on the unchanged line moves to the next match: three matches show
// as 0, 1, 2, 0. Editing the line makes it differ from lastCompletion, and the next tab searches
// again.
void zanConsoleLocal::AutoComplete() {
    if (typeStr != lastCompletion) {
        completions.Empty();
        completionIndex = 0;
        zan::cCvars->AutoComplete(typeStr.c_str(), completions);
        zan::cCommands->AutoComplete(typeStr.c_str(), completions);
        if (completions.Length() > 0) {
            SetTypeString(completions[0].c_str());
        }
    } else if (completions.Length() > 0) {
        // A second tab with no match found has nothing to cycle through.
        completionIndex = (completionIndex + 1) % completions.Length();
        SetTypeString(completions[completionIndex].c_str());
    }
    lastCompletion = typeStr;
}

// Handles the editing and scrolling keys, both for a fresh press and for each repeat from
// StickyKeyTick. Tab, enter, the history keys and the console key are dealt with in ProcessInput,
// so holding one of them does not run its action again.
void zanConsoleLocal::ParseKey(int key) {
    switch (key) {
    case KEY_BACKSPACE:
        BackSpace();
        break;
    case KEY_DELETE:
        DeleteChar();
        break;
    case KEY_LEFT:
        MoveTypePos(false);
        break;
    case KEY_RIGHT:
        MoveTypePos(true);
        break;
    case KEY_HOME:
        typePos = 0;
        break;
    case KEY_END:
        typePos = typeStr.Length();
        break;
    case KEY_PAGEUP:
        LineScroll(true);
        break;
    case KEY_PAGEDOWN:
        LineScroll(false);
        break;
    case KEY_PASTE:
        if (platform->IsCtrlDown()) {
            HandlePaste();
        }
        break;
    default:
        break;
    }
}

//
// Events and ticks
//

void zanConsoleLocal::CheckStickyKeys(const inputEvent_t *event) {
    if (!platform->IsShiftDown() && !platform->IsCtrlDown() && event->data1 != KEY_TAB &&
        event->data1 != KEY_ENTER) {
        heldKey = static_cast<unsigned>(event->data1);
    }
    // The release of any key ends the repeat, even when another key is still down.
    if (event->type == IE_KEYUP) {
        bKeyHeld = false;
        bRepeating = false;
        pressTime = 0;
    } else if (event->type == IE_KEYDOWN && !bKeyHeld) {
        bKeyHeld = true;
        pressTime = platform->TimerMS();
    }
}

void zanConsoleLocal::CheckShift(const inputEvent_t *event) {
    (void)event;
    // Lets typed characters in. ProcessInput clears the flag while the console is closed, so the
    // character belonging to the opening key press is refused until a key is released.
    bWaitInput = true;
}

// True means the console used the event and false leaves it to others. Key-downs that the console
// takes are marked in keysTaken so that their releases are taken as well.
bool zanConsoleLocal::ProcessInput(const inputEvent_t *event) {
    if (event == nullptr) {
        return false;
    }
    if (event->type == IE_MOUSEMOTION || event->type == IE_MOUSEUP) {
        return false;
    }
    if (event->type == IE_MOUSEDOWN) {
        if (state != STATE_OPEN) {
            return false;
        }
        if (event->data1 == MOUSE_WHEEL_UP) {
            LineScroll(true);
            return true;
        }
        if (event->data1 == MOUSE_WHEEL_DOWN) {
            LineScroll(false);
            return true;
        }
        return false;
    }

    // Runs with the console closed too: a key held while it closes must still clear bKeyHeld on
    // release, or its repeat would start at the next opening.
    CheckStickyKeys(event);

    // Codes outside the table cannot be marked, so they must not index it.
    const bool trackable = event->data1 >= 0 && static_cast<size_t>(event->data1) < keysTaken.size();
    // Comes before the closed check, because the key that closed the console is released
    // afterwards and that release must not pass on without its press.
    if (event->type == IE_KEYUP && trackable && keysTaken.test(static_cast<size_t>(event->data1))) {
        keysTaken.reset(static_cast<size_t>(event->data1));
        if (state == STATE_OPEN) {
            CheckShift(event);
        }
        return true;
    }

    if (state != STATE_OPEN) {
        bWaitInput = false;
        if (event->type == IE_KEYDOWN && event->data1 == KEY_CONSOLE) {
            Open();
            keysTaken.set(KEY_CONSOLE);
            return true;
        }
        return false;
    }

    if (event->type == IE_CHAR) {
        const char typed[2] = {static_cast<char>(event->data1 & 0xFF), '\0'};
        // Ctrl is refused so that a shortcut such as paste does not also type its letter.
        if (typed[0] == '\0' || typePos > MAX_TYPE_POS || platform->IsCtrlDown() || !bWaitInput) {
            return false;
        }
        InsertText(typed);
        typePos++;
        return true;
    }

    if (event->type == IE_KEYDOWN) {
        if (trackable) {
            keysTaken.set(static_cast<size_t>(event->data1));
        }
        switch (event->data1) {
        case KEY_TAB:
            AutoComplete();
            break;
        case KEY_ENTER:
            ParseInput();
            break;
        case KEY_CONSOLE:
            Close();
            break;
        case KEY_DOWN:
            GetHistory(true);
            break;
        case KEY_UP:
            GetHistory(false);
            break;
        default:
            ParseKey(event->data1);
            break;
        }
        return true;
    }

    // Reached by the release of a key that was pressed before the console took input; false lets
    // whoever saw the press see the release.
    CheckShift(event);
    return false;
}

// Waits out the delay, then repeats the held key once per tick. With the default 500, a key
// pressed at 2000 sets bRepeating on the first tick at 2500 or later, and the tick after that does
// the first repeat.
void zanConsoleLocal::StickyKeyTick() {
    if (bRepeating) {
        ParseKey(static_cast<int>(heldKey));
        return;
    }
    if (!bKeyHeld) {
        return;
    }
    int64_t delay = cvarStickyKeySpeed.GetInt();
    // A negative setting counts as no delay.
    if (delay < 0) {
        delay = 0;
    }
    if (platform->TimerMS() - pressTime >= delay) {
        bRepeating = true;
    }
}

void zanConsoleLocal::UpdateBlink() {
    const int64_t now = platform->SessionMS();
    // blinkTime is the moment after which the cursor flips next; a late tick flips it once and
    // counts the new interval from now.
    if (now > blinkTime) {
        bShowCursor = !bShowCursor;
        blinkTime = now + BLINK_MS;
    }
}

void zanConsoleLocal::Tick() {
    if (state != STATE_OPEN) {
        return;
    }
    StickyKeyTick();
    UpdateBlink();
}
