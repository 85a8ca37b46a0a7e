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

#include "core/input.h"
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

// The console's interface; its one implementation, zanConsoleLocal (core/consoleLocal.h, for
// core and the tests), is console.cpp's.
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

    // Key codes the console handles besides the shared ones (core/input.h).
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

    virtual ~zanConsole() = default;

    virtual void SetPlatform(zanConsolePlatform &source) = 0;
    // The view (kept, not owned); null draws nothing.
    virtual void SetView(zanConsoleView *newView) = 0;

    // Start-up, once the RHI exists: becomes the print target, then the view takes the console
    // font.
    virtual void Init() = 0;

    // Splits the text into lines and stores each with the colour. A line longer than 511
    // characters goes on as the next line; a newline at the very end adds no empty line.
    virtual void Print(const zanColor &color, const char *text) = 0;
    // Stores one line (at most 511 characters) and mirrors it to standard output.
    virtual void OutputTextLine(const zanColor &color, const char *line) = 0;

    // True when the console took the event; the game does not see it then.
    virtual bool ProcessInput(const inputEvent_t *event) = 0;
    // Key repeat and cursor blink, once per game tic while open.
    virtual void Tick() = 0;
    // Draws the console in window pixels through the view (renderer/consoleView.cpp).
    virtual void Draw() = 0;

    // Empties the scroll-back (scrolled back to the newest) and the input line.
    virtual void Clear() = 0;
    // Empties the scroll-back text and colours only.
    virtual void ClearOutput() = 0;
    // Stores the input line as the newest of the last 16 typed lines.
    virtual void AddToHistory() = 0;

    // The single steps of the key handling.
    virtual void GetHistory(bool next) = 0;
    virtual void LineScroll(bool up) = 0;
    virtual void BackSpace() = 0;
    virtual void DeleteChar() = 0;
    virtual void MoveTypePos(bool right) = 0;
    virtual void HandlePaste() = 0;
    // Enter: echoes, stores and runs the input line.
    virtual void ParseInput() = 0;
    // The editing keys (also driven by key repeat).
    virtual void ParseKey(int key) = 0;
    // Tab: completes the line, or shows the next match when tab is pressed again.
    virtual void AutoComplete() = 0;
    virtual void CheckStickyKeys(const inputEvent_t *event) = 0;
    virtual void StickyKeyTick() = 0;
    virtual void UpdateBlink() = 0;
    // The first key release or controller event after opening lets typed characters in: the
    // character of the console key itself must not land in the line.
    virtual void CheckShift(const inputEvent_t *event) = 0;

    virtual bool IsOpen() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;

    virtual const zanStr &GetTypeString() const = 0;
    virtual int GetTypePos() const = 0;
    // Replaces the input line, cursor at its end.
    virtual void SetTypeString(const char *text) = 0;
    virtual unsigned GetLinesUsed() const = 0;
    virtual int GetScrollOffset() const = 0;
    // The stored line that many lines before the newest (0 the newest), with its colour; null
    // past the stored lines.
    virtual const char *GetLine(unsigned back, zanColor *color = nullptr) const = 0;
    virtual int GetHistoryCount() const = 0;
    virtual int GetHistoryPos() const = 0;
    // Oldest first.
    virtual const char *GetHistoryEntry(int index) const = 0;
    virtual const zanArray<zanStr> &GetCompletions() const = 0;
    virtual bool IsCursorShown() const = 0;
    virtual bool IsRepeating() const = 0;
    virtual int64_t GetBlinkTime() const = 0;

    // The system object's print target: hands the text to zan::cConsole.
    static void PrintTarget(const zanColor &color, const char *text);
};

namespace zan {
extern zanConsole *cConsole;
}
