// The console: the drop-down text window of the engine. It keeps the last 1024 printed lines,
// each with its colour, shows them over the top 11/16 of the window above an input line, and
// runs typed lines as commands. Once Init has run it is the system object's print target:
// everything printed through Printf, CPrintf, Warning and DPrintf arrives as Print(colour,
// text), and each stored line is also written to standard output behind the local-time stamp
// "[MM/DD/YYYY HH:MM:SS] ", so a log of the run reads the same as the scroll-back.
//
//     zan::cConsole->Init();                                   // start-up, after the RHI
//     if ( !zan::cConsole->ProcessInput( event ) ) { game->ProcessInput( event ); }
//     zan::cConsole->Tick();                                   // once per game tic
//     zan::cConsole->Draw();                                   // once per frame, after the game
//
// The console key (code 96, the key left of 1) opens and closes it. While it is open every key
// press is its own; key releases, controller events and mouse motion still reach the game.
// Tab completes the typed prefix from the cvar and command names and cycles through the
// matches; the arrow keys walk the last 16 typed lines; Page Up and Page Down (and the wheel)
// scroll the scroll-back one line at a time; an editing key held for con_stickySpeed ms
// repeats once per tic.
//
// Times are held in 64-bit milliseconds: a 32-bit count turns negative after 24.8 days of
// running and would freeze the cursor blink and the key repeat.
//
// Main thread only; nothing is locked.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "math/color.h"

#include <cstddef>
#include <cstdint>

class zanConsole;
class zanCvar;
struct inputEvent_t;

// How the console looks on screen: the renderer's, which the program's entry installs. Without
// one the console keeps and runs its lines but draws nothing.
class zanConsoleView {
  public:
    virtual ~zanConsoleView() = default;
    // Start-up, once the RHI exists: the console font.
    virtual void Init() = 0;
    // The console in window pixels, from what the console exposes.
    virtual void Draw(const zanConsole &console) = 0;
};

// What the console reads from outside: the clocks, the modifier keys and the clipboard, and
// where it mirrors each stored line. Core's own knows only the session and the input; the
// program's entry installs the engine's (the timer, the clipboard, the time-stamped standard
// output mirror); a test gives the console its own.
class zanConsolePlatform {
  public:
    virtual ~zanConsolePlatform() = default;
    // The timer's milliseconds, which key repeat counts in.
    virtual int64_t TimerMS() = 0;
    // The session's real milliseconds, which the cursor blink counts in.
    virtual int64_t SessionMS() = 0;
    virtual bool IsShiftDown() = 0;
    // Control, or the command key.
    virtual bool IsCtrlDown() = 0;
    virtual zanStr GetClipboardText() = 0;
    // Each line as it is stored, without its newline: by default to standard output behind the
    // stamp "[month/day/year hour:minute:second] " of the local time.
    virtual void MirrorLine(const char *line, size_t length);
};

class zanConsole {
  public:
    static constexpr int MAX_LINES = 1024;
    // A stored line holds at most this many characters and its terminating zero.
    static constexpr int LINE_LENGTH = 512;
    static constexpr int MAX_LINE_CHARS = LINE_LENGTH - 1;
    static constexpr int MAX_HISTORY = 16;
    // Typed characters go in only while the cursor is at or before this position.
    static constexpr int MAX_TYPE_POS = 510;
    static constexpr int BLINK_MS = 350;

    // Key codes the console handles.
    static constexpr int KEY_BACKSPACE = 8;
    static constexpr int KEY_TAB = 9;
    static constexpr int KEY_ENTER = 13;
    static constexpr int KEY_CONSOLE = 96;
    static constexpr int KEY_PASTE = 'v';
    static constexpr int KEY_HOME = 273;
    static constexpr int KEY_PAGEUP = 274;
    static constexpr int KEY_DELETE = 275;
    static constexpr int KEY_END = 276;
    static constexpr int KEY_PAGEDOWN = 277;
    static constexpr int KEY_RIGHT = 278;
    static constexpr int KEY_LEFT = 279;
    static constexpr int KEY_DOWN = 280;
    static constexpr int KEY_UP = 281;
    static constexpr int MOUSE_WHEEL_UP = 4;
    static constexpr int MOUSE_WHEEL_DOWN = 5;

    enum state_e : int { STATE_OPEN = 0, STATE_CLOSED = 1 };

    // The colour a typed line is echoed in.
    static constexpr zanColor echoColor{0xc0, 0xc0, 0xc0, 0xff};

    // Draw while closed: the scroll-back lines only, without backdrop or input line.
    static zanCvar cvarDisplayConsole;
    // Draw the frame-rate counter.
    static zanCvar cvarShowFPS;
    // Milliseconds before a held editing key repeats.
    static zanCvar cvarStickyKeySpeed;

    // A console on core's platform until SetPlatform.
    zanConsole();
    explicit zanConsole(zanConsolePlatform &platform);
    zanConsole(const zanConsole &) = delete;
    zanConsole &operator=(const zanConsole &) = delete;

    void SetPlatform(zanConsolePlatform &source) { platform = &source; }
    // The view (kept, not owned); null draws nothing.
    void SetView(zanConsoleView *newView) { view = newView; }

    // Start-up, once the RHI exists: becomes the print target, then the view takes the console
    // font.
    void Init();

    // Splits the text into lines and stores each with the colour. A line longer than 511
    // characters goes on as the next line; a newline at the very end adds no empty line.
    void Print(const zanColor &color, const char *text);
    // Stores one line (at most 511 characters) and mirrors it to standard output.
    void OutputTextLine(const zanColor &color, const char *line);

    // True when the console took the event; the game does not see it then.
    bool ProcessInput(const inputEvent_t *event);
    // Key repeat and cursor blink, once per game tic while open.
    void Tick();
    // Draws the console in window pixels through the view (renderer/consoleView.cpp).
    void Draw();

    // Empties the scroll-back (scrolled back to the newest) and the input line.
    void Clear();
    // Empties the scroll-back text and colours only.
    void ClearOutput();
    // Stores the input line as the newest of the last 16 typed lines.
    void AddToHistory();

    // The single steps of the key handling.
    void GetHistory(bool next);
    void LineScroll(bool up);
    void BackSpace();
    void DeleteChar();
    void MoveTypePos(bool right);
    void HandlePaste();
    // Enter: echoes, stores and runs the input line.
    void ParseInput();
    // The editing keys (also driven by key repeat).
    void ParseKey(int key);
    // Tab: completes the line, or shows the next match when tab is pressed again.
    void AutoComplete();
    void CheckStickyKeys(const inputEvent_t *event);
    void StickyKeyTick();
    void UpdateBlink();
    // The first key release or controller event after opening lets typed characters in: the
    // character of the console key itself must not land in the line.
    void CheckShift(const inputEvent_t *event);

    bool IsOpen() const { return state == STATE_OPEN; }
    void Open();
    void Close() { state = STATE_CLOSED; }

    const zanStr &GetTypeString() const { return typeStr; }
    int GetTypePos() const { return typePos; }
    // Replaces the input line, cursor at its end.
    void SetTypeString(const char *text);
    unsigned GetLinesUsed() const { return linesUsed; }
    int GetScrollOffset() const { return scrollOffset; }
    // The stored line that many lines before the newest (0 the newest), with its colour; null
    // past the stored lines.
    const char *GetLine(unsigned back, zanColor *color = nullptr) const;
    int GetHistoryCount() const { return historyCount; }
    int GetHistoryPos() const { return historyPos; }
    // Oldest first.
    const char *GetHistoryEntry(int index) const;
    const zanArray<zanStr> &GetCompletions() const { return completions; }
    bool IsCursorShown() const { return bShowCursor; }
    bool IsRepeating() const { return bRepeating; }
    int64_t GetBlinkTime() const { return blinkTime; }

    // The system object's print target: hands the text to zan::cConsole.
    static void PrintTarget(const zanColor &color, const char *text);

  private:
    // The ring slot that many lines before the newest.
    unsigned SlotBefore(unsigned back) const;
    void InsertText(const char *text);

    zanConsolePlatform *platform;
    zanConsoleView *view = nullptr;

    char lines[MAX_LINES][LINE_LENGTH] = {};
    int scrollOffset = 0;
    unsigned linesUsed = 0;
    unsigned writeLine = 0;
    zanColor lineColors[MAX_LINES];
    int historyCount = 0;
    int historyPos = -1;
    char history[MAX_HISTORY][LINE_LENGTH] = {};
    zanStr typeStr;
    int typePos = 0;
    zanArray<zanStr> completions;
    unsigned completionIndex = 0;
    zanStr lastCompletion;
    int state = STATE_CLOSED;
    int64_t blinkTime = 0;
    bool bKeyHeld = false;
    bool bRepeating = false;
    bool bWaitInput = false;
    unsigned heldKey = 0;
    int64_t pressTime = 0;
    bool bShowCursor = true;
};

namespace zan {
extern zanConsole *cConsole;
}
