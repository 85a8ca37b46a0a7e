/*
 * Feeds hand-made input events, prints and commands to a console and checks the typed line, the
 * stored output, the history and the scroll position that result. The fixture gives each test a
 * fresh console and installs it both as the global console and as the log's print target, so
 * commands and log output reach the object the test inspects. Clocks, modifier keys and clipboard
 * come from a fake platform whose fields a test sets before it sends an event or calls Tick. The
 * commands and the cvar registered here live for the whole process, and the commands record their
 * arguments in one shared list that SetUp empties.
 */
#include "core/consoleLocal.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "core/input.h"
#include "framework/log.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Clocks, modifiers and clipboard the test sets by hand.
class fakePlatform_c : public zanConsolePlatform {
  public:
    int64_t TimerMS() override { return timerMS; }
    int64_t SessionMS() override { return sessionMS; }
    bool IsShiftDown() override { return shift; }
    bool IsCtrlDown() override { return ctrl; }
    zanStr GetClipboardText() override { return zanStr(clipboard.c_str()); }

    // The two clocks are independent: the key repeat test moves timerMS, the cursor blink test
    // sessionMS. Neither advances by itself, so a Tick without a new value sees no time pass.
    int64_t timerMS = 0;
    int64_t sessionMS = 0;
    bool shift = false;
    bool ctrl = false;
    std::string clipboard;
};

// A function-local static exists from the first call on, whatever the order of static
// initialisation. It outlives the single test, which is why SetUp has to clear it.
std::vector<std::string> &Ran() {
    static std::vector<std::string> ran;
    return ran;
}

// Records the words as the command system split them, joined by single spaces. Quotes are gone by
// then: contest_alpha one "two words" is recorded as contest_alpha one two words.
void FCmd_contest_run() {
    std::string line;
    for (int i = 0; i < zan::cCommands->GetArgc(); i++) {
        line += (i > 0 ? " " : "") + std::string(zan::cCommands->GetArgv(i));
    }
    Ran().push_back(line);
}

// The shared prefix contest_ matters: completing it must find exactly these two commands and the
// cvar below. Another name with this prefix would change the count of 3 and the cycle in the Tab
// test.
zanCommandItem cmd_contest_alpha("contest_alpha", FCmd_contest_run);
zanCommandItem cmd_contest_beta("contest_beta", FCmd_contest_run);
zanCvar cvar_contest_gamma("contest_gamma", CVF_INT, "0", "completion fixture");

// Only the press. The character a key produces is an event of its own, so typing a letter takes
// KeyDown, Char and KeyUp.
const inputEvent_t KeyDown(int key) {
    return {IE_KEYDOWN, key, 0, 0, 0, -1};
}
const inputEvent_t KeyUp(int key) {
    return {IE_KEYUP, key, 0, 0, 0, -1};
}
const inputEvent_t Char(int c) {
    return {IE_CHAR, c, 0, 0, 0, -1};
}
const inputEvent_t Mouse(int type, int button) {
    return {type, button, 10, 10, 0, -1};
}

// A fresh console that is zan::cConsole and the print target while the test runs.
class ConsoleTest : public ::testing::Test {
  protected:
    // The print target goes in last, when zan::cConsole already names the new console, and comes
    // out first in TearDown, so log output never meets a half-installed console.
    void SetUp() override {
        console = std::make_unique<zanConsoleLocal>(platform);
        consoleSwap.emplace(zan::cConsole, console.get());
        zan::cLog->SetPrintTarget(zanConsole::PrintTarget);
        Ran().clear();
    }
    // The swap is undone while the console still exists; the console itself goes with the fixture
    // object. The delay cvar is static and outlives the console, so the value is put back here,
    // where it also happens after a failed assertion.
    void TearDown() override {
        zan::cLog->SetPrintTarget(nullptr);
        consoleSwap.reset();
        zanConsole::cvarStickyKeySpeed.Set("500");
    }

    // True means the console consumed the event, false that it is left for the game.
    bool Send(const inputEvent_t &event) { return console->ProcessInput(&event); }
    // Opens the console and releases the console key, as a player does.
    void OpenConsole() {
        // A fatal assertion in a helper returns from the helper only; the test that called it goes
        // on.
        ASSERT_TRUE(Send(KeyDown(zanConsole::KEY_CONSOLE)));
        Send(Char('`'));
        Send(KeyUp(zanConsole::KEY_CONSOLE));
        ASSERT_TRUE(console->IsOpen());
    }
    void Type(const std::string &text) {
        for (char c : text) {
            Send(KeyDown(c));
            Send(Char(c));
            Send(KeyUp(c));
        }
    }
    void Enter() {
        Send(KeyDown(KEY_ENTER));
        Send(KeyUp(KEY_ENTER));
    }
    void Line(const std::string &text) {
        Type(text);
        Enter();
    }
    // The stored lines, oldest first.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        // GetLine counts back from the newest line at 0, so three stored lines are visited as 2,
        // 1, 0. The test comes before the decrement, so an empty console yields no round and
        // GetLine is not asked for an index it answers with null, which std::string could not
        // take.
        for (unsigned back = console->GetLinesUsed(); back-- > 0;) {
            out.push_back(console->GetLine(back));
        }
        return out;
    }
    std::string Typed() const { return console->GetTypeString().c_str(); }

    fakePlatform_c platform;
    std::unique_ptr<zanConsole> console;

  private:
    // Declared after console and therefore destroyed before it, so the global pointer is restored
    // first even without TearDown.
    std::optional<zanTest::ServiceSwap<zanConsole>> consoleSwap;
};

using lines_t = std::vector<std::string>;

TEST_F(ConsoleTest, PrintSplitsTextIntoLines) {
    // A stored line holds at most 511 characters: 600 are split into 511 and 89.
    const std::string long600(600, 'x');
    const std::string exact511(511, 'y');
    struct Case {
        std::string text;
        lines_t expected;
    };
    // A newline ends a line and does not begin another one: "a\n" gives one line, "\n" one empty
    // line and an empty text none. The same holds at the limit, where 511 characters and a newline
    // must not leave an empty line behind.
    const Case cases[] = {
        {"a\nb\nc", {"a", "b", "c"}},
        {"a\n", {"a"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\n", {""}},
        {"", {}},
        // Over-long lines go on at the character where they were cut.
        {long600 + "\nz", {std::string(511, 'x'), std::string(89, 'x'), "z"}},
        {exact511 + "\n", {exact511}},
        {exact511 + exact511 + "tail", {exact511, exact511, "tail"}},
    };
    for (const Case &c : cases) {
        console->Clear();
        console->Print(zanColor::white, c.text.c_str());
        EXPECT_EQ(c.expected, Lines()) << "text of " << c.text.size() << " bytes: " << c.text.substr(0, 20);
    }
}

TEST_F(ConsoleTest, LinesKeepTheirColourAndTheRingKeepsTheLast1024) {
    console->Print(zanColor::yellow, "warned\n");
    zanColor color;
    ASSERT_STREQ("warned", console->GetLine(0, &color));
    EXPECT_EQ(zanColor::yellow.g, color.g);
    EXPECT_EQ(zanColor::yellow.b, color.b);

    console->Clear();
    for (int i = 0; i < 1030; i++) {
        console->Print(zanColor::white, zanStr::Format("line %i\n", i));
    }
    EXPECT_EQ(1024u, console->GetLinesUsed());
    EXPECT_STREQ("line 1029", console->GetLine(0));
    EXPECT_STREQ("line 6", console->GetLine(1023)) << "the oldest six were overwritten";
    EXPECT_EQ(nullptr, console->GetLine(1024));

    // Opened first because a closed console passes keys on and would not scroll.
    OpenConsole();
    for (int i = 0; i < 1100; i++) {
        Send(KeyDown(zanConsole::KEY_PAGEUP));
    }
    EXPECT_EQ(1024, console->GetScrollOffset()) << "scrolling back stops at the stored lines";

    // ClearOutput drops the lines alone, so the offset of 1024 now points past an empty store;
    // Clear resets the offset as well.
    console->ClearOutput();
    EXPECT_EQ(0u, console->GetLinesUsed());
    EXPECT_EQ(nullptr, console->GetLine(0));
    EXPECT_EQ(1024, console->GetScrollOffset()) << "ClearOutput keeps the scroll position";
    console->Clear();
    EXPECT_EQ(0, console->GetScrollOffset());
}

TEST_F(ConsoleTest, EveryStoredLineIsMirroredToStandardOutputBehindTheStamp) {
    // Captures only what is printed up to GetCapturedStdout. The percent signs in the text must
    // come out unchanged, which shows that it is not used as a format.
    testing::internal::CaptureStdout();
    console->Print(zanColor::white, "first\nsecond %s%s%n\n");
    // OutputTextLine stores a single line, so the 89 characters beyond 511 are dropped here, while
    // Print would carry them over into a second line.
    console->OutputTextLine(zanColor::white, std::string(600, 'q').c_str());
    const std::string out = testing::internal::GetCapturedStdout();

    // Groups 1 and 2 are month and day, group 7 the text behind the stamp. The stamp comes from
    // the real clock, so the test checks its form and ranges and not its value.
    static const std::regex stamped(R"(^\[(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)\] (.*)$)");
    std::vector<std::string> texts;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, stamped)) << line;
        const int month = std::stoi(match[1]);
        const int day = std::stoi(match[2]);
        EXPECT_TRUE(month >= 1 && month <= 12) << line;
        EXPECT_TRUE(day >= 1 && day <= 31) << line;
        texts.push_back(match[7]);
    }
    EXPECT_EQ((lines_t{"first", "second %s%s%n", std::string(511, 'q')}), texts);
}

TEST_F(ConsoleTest, ConsoleKeyOpensAndClosesWithoutTypingItsCharacter) {
    EXPECT_FALSE(console->IsOpen());
    // The history position is -1 until the console is first opened and 0 from then on.
    EXPECT_EQ(-1, console->GetHistoryPos());
    EXPECT_FALSE(Send(KeyDown('a'))) << "a closed console passes keys on";
    EXPECT_FALSE(Send(Char('a')));

    EXPECT_TRUE(Send(KeyDown(zanConsole::KEY_CONSOLE)));
    EXPECT_TRUE(console->IsOpen());
    EXPECT_EQ(0, console->GetHistoryPos());
    // The press was consumed, yet its character still arrives as a separate event. Without special
    // handling each opening would leave a backquote in the line.
    EXPECT_FALSE(Send(Char('`'))) << "the console key's own character stays out of the line";
    EXPECT_TRUE(Send(KeyUp(zanConsole::KEY_CONSOLE))) << "the release of a press the console took";
    EXPECT_EQ("", Typed());

    Type("ab");
    EXPECT_EQ("ab", Typed());
    EXPECT_EQ(2, console->GetTypePos());

    // The press that closes the console is consumed too, although the console is closed by the
    // time the call returns.
    EXPECT_TRUE(Send(KeyDown(zanConsole::KEY_CONSOLE)));
    EXPECT_FALSE(console->IsOpen());
    EXPECT_FALSE(Send(Char('`')));
    EXPECT_EQ("ab", Typed()) << "closing keeps the line";
}

TEST_F(ConsoleTest, EventsThatReachTheGameWhileOpen) {
    OpenConsole();
    struct Case {
        inputEvent_t event;
        bool consumed;
        const char *what;
    };
    // The rows run in order and depend on each other: x is pressed in the first row, so its first
    // release is consumed and its second is not. The release of y goes to the game, which saw the
    // press and would otherwise believe the key is still held.
    const Case cases[] = {
        {KeyDown('x'), true, "key press"},
        {KeyDown(0), true, "key press without a code"},
        {KeyUp('x'), true, "the release of a press the console took"},
        {KeyUp('y'), false, "the release of a key pressed before the console opened"},
        {KeyUp('x'), false, "a second release"},
        {Mouse(IE_MOUSEMOTION, 0), false, "mouse motion"},
        {Mouse(IE_MOUSEDOWN, 1), false, "left button"},
        {Mouse(IE_MOUSEUP, 1), false, "left button release"},
        {Mouse(IE_MOUSEDOWN, zanConsole::MOUSE_WHEEL_UP), true, "wheel up"},
        {Mouse(IE_MOUSEDOWN, zanConsole::MOUSE_WHEEL_DOWN), true, "wheel down"},
        {{IE_PADDOWN, 0, 0, 0, 0, 0}, false, "controller button"},
        {{IE_PADUP, 0, 0, 0, 0, 0}, false, "controller release"},
        {{IE_PADAXES, 0, 0, 0, 0, 0}, false, "controller sticks"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.consumed, Send(c.event)) << c.what;
    }
    console->Close();
    EXPECT_FALSE(Send(Mouse(IE_MOUSEDOWN, zanConsole::MOUSE_WHEEL_UP)))
        << "the wheel is the game's when closed";
}

TEST_F(ConsoleTest, TypingStopsAtPosition510) {
    OpenConsole();
    // The 511 characters fill positions 0 to 510. The next one would land at position 511 and is
    // refused.
    Type(std::string(511, 'k'));
    EXPECT_EQ(511, console->GetTypeString().Length());
    EXPECT_FALSE(Send(Char('k'))) << "a character beyond position 510 is not typed";
    EXPECT_EQ(511, console->GetTypePos());

    platform.ctrl = true;
    // Clear empties the typed line as well as the output, so the empty line checked below shows
    // that 'c' was not added.
    console->Clear();
    EXPECT_FALSE(Send(Char('c'))) << "characters typed with control held are not text";
    EXPECT_EQ("", Typed());
}

TEST_F(ConsoleTest, EnterEchoesRunsAndStoresTheLine) {
    console->Print(zanColor::white, "before\n");
    OpenConsole();
    Enter();
    EXPECT_EQ(0, console->GetHistoryCount()) << "an empty line does nothing";

    Type("contest_alpha");
    // Moves the cursor to 0 but keeps the text: Enter looks at the cursor position and not at the
    // length of the line.
    Send(KeyDown(zanConsole::KEY_HOME));
    Enter();
    EXPECT_TRUE(Ran().empty()) << "Enter with the cursor at 0 does nothing";
    EXPECT_EQ("contest_alpha", Typed());

    Send(KeyDown(zanConsole::KEY_END));
    Type(" one \"two words\"");
    // One line is stored already, so the view can scroll back by one. That makes the return to 0
    // after Enter visible.
    Send(KeyDown(zanConsole::KEY_PAGEUP));
    EXPECT_EQ(1, console->GetScrollOffset());
    Enter();
    EXPECT_EQ((lines_t{"contest_alpha one two words"}), Ran());
    EXPECT_EQ("", Typed());
    EXPECT_EQ(0, console->GetTypePos());
    EXPECT_EQ(0, console->GetScrollOffset());
    EXPECT_EQ(0, console->GetHistoryPos());
    ASSERT_EQ(1, console->GetHistoryCount());
    // History and echo keep the line as typed, quotes included; only the command sees it split
    // into words. Entry 0 is the oldest entry, whereas GetLine(0) is the newest line.
    EXPECT_STREQ("contest_alpha one \"two words\"", console->GetHistoryEntry(0));

    zanColor color;
    // The command prints nothing, so the echo is still the newest line.
    ASSERT_STREQ("contest_alpha one \"two words\"", console->GetLine(0, &color));
    EXPECT_EQ(0xc0, color.r);
    EXPECT_EQ(0xc0, color.g);
    EXPECT_EQ(0xc0, color.b);
    EXPECT_EQ(0xff, color.a);

    // Data is never a format, and a command that empties the line still goes into the history.
    Line("%s%s%n");
    EXPECT_STREQ("%s%s%n", console->GetHistoryEntry(1));
    // The echo is printed before the command runs, so clear removes its own echo too and no line
    // is left.
    Line("clear");
    EXPECT_EQ(0u, console->GetLinesUsed());
    ASSERT_EQ(3, console->GetHistoryCount());
    EXPECT_STREQ("clear", console->GetHistoryEntry(2));
}

TEST_F(ConsoleTest, TabCompletesCvarsFirstAndCyclesThroughTheMatches) {
    OpenConsole();
    Type("contest_");
    Send(KeyDown(KEY_TAB));
    ASSERT_EQ(3u, console->GetCompletions().Length());
    EXPECT_EQ("contest_gamma", Typed()) << "cvars come first";
    EXPECT_EQ(13, console->GetTypePos());

    // The first Tab already put the first match, contest_gamma, into the line. The next presses go
    // on with the commands and wrap after the third match.
    const lines_t cycle = {"contest_alpha", "contest_beta", "contest_gamma", "contest_alpha"};
    for (const std::string &expected : cycle) {
        Send(KeyDown(KEY_TAB));
        EXPECT_EQ(expected, Typed());
        EXPECT_EQ(static_cast<int>(expected.size()), console->GetTypePos());
    }

    // Editing the line starts a new completion.
    for (int i = 0; i < 5; i++) {
        // The cycle ended on contest_alpha; five deletions leave contest_, and the b typed
        // afterwards narrows the search to one match.
        Send(KeyDown(KEY_BACKSPACE));
        Send(KeyUp(KEY_BACKSPACE));
    }
    Type("b");
    Send(KeyDown(KEY_TAB));
    EXPECT_EQ("contest_beta", Typed());
    EXPECT_EQ(1u, console->GetCompletions().Length());
    Send(KeyDown(KEY_TAB));
    EXPECT_EQ("contest_beta", Typed()) << "one match cycles to itself";

    // A line nothing matches, pressed twice, and an empty line: nothing to cycle through.
    console->SetTypeString("contest_zzz");
    // The first press leaves an empty list of matches, and the second must cope with cycling
    // through zero entries.
    Send(KeyDown(KEY_TAB));
    Send(KeyDown(KEY_TAB));
    EXPECT_EQ("contest_zzz", Typed());
    EXPECT_EQ(0u, console->GetCompletions().Length());
    console->SetTypeString("");
    Send(KeyDown(KEY_TAB));
    Send(KeyDown(KEY_TAB));
    EXPECT_EQ("", Typed());
}

TEST_F(ConsoleTest, ArrowsWalkTheHistory) {
    OpenConsole();
    // With nothing typed yet both arrows leave the line alone.
    Type("draft");
    Send(KeyDown(zanConsole::KEY_UP));
    Send(KeyDown(zanConsole::KEY_DOWN));
    Send(KeyDown(zanConsole::KEY_DOWN));
    EXPECT_EQ("draft", Typed());
    EXPECT_EQ(0, console->GetHistoryPos());
    console->SetTypeString("");

    Line("contest_alpha 1");
    Line("contest_alpha 2");
    Line("contest_alpha 3");
    ASSERT_EQ(3, console->GetHistoryCount());

    // From position 0: up shows the newest, down the second-oldest.
    Send(KeyDown(zanConsole::KEY_UP));
    EXPECT_EQ("contest_alpha 3", Typed());
    EXPECT_EQ(15, console->GetTypePos());
    // Closing and reopening returns the history position to 0. Had it stayed on the newest entry,
    // index 2, Down would wrap round to "contest_alpha 1" instead of showing the second entry.
    console->Close();
    OpenConsole();
    Send(KeyDown(zanConsole::KEY_DOWN));
    EXPECT_EQ("contest_alpha 2", Typed());

    struct Step {
        int key;
        const char *expected;
    };
    // The walk starts at index 1 of three entries. Down goes to 2 and wraps to 0; Up wraps to 2,
    // then goes to 1 and 0 and wraps to 2 again.
    const Step walk[] = {
        {zanConsole::KEY_DOWN, "contest_alpha 3"}, {zanConsole::KEY_DOWN, "contest_alpha 1"},
        {zanConsole::KEY_UP, "contest_alpha 3"},   {zanConsole::KEY_UP, "contest_alpha 2"},
        {zanConsole::KEY_UP, "contest_alpha 1"},   {zanConsole::KEY_UP, "contest_alpha 3"},
    };
    for (const Step &step : walk) {
        Send(KeyDown(step.key));
        EXPECT_EQ(step.expected, Typed()) << (step.key == zanConsole::KEY_UP ? "up" : "down");
    }

    // Only the last 16 lines are kept.
    for (int i = 4; i <= 20; i++) {
        Line("contest_alpha " + std::to_string(i));
    }
    // Three lines and 17 more make 20. With 16 kept, numbers 1 to 4 are gone, and entry 0 is
    // number 5.
    EXPECT_EQ(16, console->GetHistoryCount());
    EXPECT_STREQ("contest_alpha 5", console->GetHistoryEntry(0));
    EXPECT_STREQ("contest_alpha 20", console->GetHistoryEntry(15));
    EXPECT_EQ(nullptr, console->GetHistoryEntry(16));
}

TEST_F(ConsoleTest, EditingKeys) {
    struct Case {
        const char *line;
        int cursor;
        int key;
        const char *expected;
        int expectedCursor;
    };
    // The last two rows press a letter key without its character event and without control, so
    // nothing may change. 'v' is there because with control held it pastes.
    const Case cases[] = {
        {"abc", 3, KEY_BACKSPACE, "ab", 2},
        {"abc", 1, KEY_BACKSPACE, "bc", 0},
        {"abc", 0, KEY_BACKSPACE, "abc", 0},
        {"", 0, KEY_BACKSPACE, "", 0},
        {"abc", 1, zanConsole::KEY_DELETE, "ac", 1},
        {"abc", 3, zanConsole::KEY_DELETE, "abc", 3},
        {"abc", 1, zanConsole::KEY_LEFT, "abc", 0},
        {"abc", 0, zanConsole::KEY_LEFT, "abc", 0},
        {"abc", 2, zanConsole::KEY_RIGHT, "abc", 3},
        {"abc", 3, zanConsole::KEY_RIGHT, "abc", 3},
        {"abc", 2, zanConsole::KEY_HOME, "abc", 0},
        {"abc", 1, zanConsole::KEY_END, "abc", 3},
        {"abc", 1, 'v', "abc", 1},
        {"abc", 1, 'q', "abc", 1},
    };
    OpenConsole();
    for (const Case &c : cases) {
        console->SetTypeString(c.line);
        // SetTypeString leaves the cursor at the end of the line, so it is brought to the wanted
        // place by Home and then one Right for each position.
        Send(KeyDown(zanConsole::KEY_HOME));
        for (int i = 0; i < c.cursor; i++) {
            Send(KeyDown(zanConsole::KEY_RIGHT));
        }
        ASSERT_EQ(c.cursor, console->GetTypePos());
        Send(KeyDown(c.key));
        EXPECT_EQ(c.expected, Typed()) << c.line << " key " << c.key << " at " << c.cursor;
        EXPECT_EQ(c.expectedCursor, console->GetTypePos())
            << c.line << " key " << c.key << " at " << c.cursor;
        Send(KeyUp(c.key));
    }

    // Typing inserts at the cursor.
    console->SetTypeString("ac");
    Send(KeyDown(zanConsole::KEY_LEFT));
    Type("b");
    EXPECT_EQ("abc", Typed());
    EXPECT_EQ(2, console->GetTypePos());
}

TEST_F(ConsoleTest, ControlVPastesTheClipboardAtTheCursor) {
    OpenConsole();
    console->SetTypeString("ad");
    Send(KeyDown(zanConsole::KEY_LEFT));
    platform.clipboard = "bc";
    platform.ctrl = true;
    Send(KeyDown('v'));
    EXPECT_EQ("abcd", Typed());
    // Inserting "bc" at position 1 would suggest a cursor at 3, but a paste moves it past the d,
    // to 4.
    EXPECT_EQ(4, console->GetTypePos()) << "the cursor goes to the end of the line";

    platform.clipboard = std::string(700, 'p');
    // 4 characters and 700 more make 704, well past the 511 at which typing stops.
    Send(KeyDown('v'));
    EXPECT_EQ(704, console->GetTypeString().Length()) << "pasting has no length limit";
}

TEST_F(ConsoleTest, HeldBackspaceRepeatsOncePerTicAfterTheStickyDelay) {
    OpenConsole();
    Type("abcdefghij");
    platform.timerMS = 1000;
    Send(KeyDown(KEY_BACKSPACE));
    EXPECT_EQ("abcdefghi", Typed());

    // Integer division puts the last of these ticks at 1000 + 29000 / 60 = 1483 ms, 483 ms after
    // the press and still below the delay of 500.
    for (int tic = 1; tic <= 29; tic++) {
        platform.timerMS = 1000 + tic * 1000 / 60;
        console->Tick();
    }
    EXPECT_EQ("abcdefghi", Typed()) << "nothing repeats before 500 ms";
    platform.timerMS = 1500;
    console->Tick();
    EXPECT_TRUE(console->IsRepeating());
    EXPECT_EQ("abcdefghi", Typed()) << "repetition starts at the next tic";
    // The clock stands still during these three ticks, yet each deletes one character: once
    // repetition is on, it counts ticks and not milliseconds.
    console->Tick();
    console->Tick();
    console->Tick();
    EXPECT_EQ("abcdef", Typed());

    Send(KeyUp(KEY_BACKSPACE));
    EXPECT_FALSE(console->IsRepeating());
    console->Tick();
    EXPECT_EQ("abcdef", Typed());

    // A negative delay counts as none; a closed console does not repeat.
    zanConsole::cvarStickyKeySpeed.Set("-20");
    // The press moves the cursor from 6 to 5, the first tick only starts the repetition and the
    // second moves the cursor to 4. The key stays down, so after Close only the closed console
    // stops it.
    Send(KeyDown(zanConsole::KEY_LEFT));
    console->Tick();
    console->Tick();
    EXPECT_EQ(4, console->GetTypePos());
    console->Close();
    console->Tick();
    EXPECT_EQ(4, console->GetTypePos());
}

TEST_F(ConsoleTest, CursorBlinksEvery350SessionMillisecondsAfterWeeksToo) {
    OpenConsole();
    // The second start lies past 2^31 ms (about 35 days): a 32-bit time would have wrapped.
    for (const int64_t start : {int64_t{1000}, int64_t{3'000'000'000}}) {
        platform.sessionMS = start;
        console->Tick();
        // Read after the first Tick, because that Tick may itself flip the cursor when the
        // previous blink time lies in the past.
        const bool shown = console->IsCursorShown();
        EXPECT_EQ(start + 350, console->GetBlinkTime());
        platform.sessionMS = start + 350;
        console->Tick();
        EXPECT_EQ(shown, console->IsCursorShown()) << "not before the blink time has passed";
        // The comparison is strict: at start + 350 nothing happens, one millisecond later the
        // cursor flips. The next time counts from the flip, so it is 351 + 350 = 701 after the
        // start.
        platform.sessionMS = start + 351;
        console->Tick();
        EXPECT_NE(shown, console->IsCursorShown()) << start;
        EXPECT_EQ(start + 701, console->GetBlinkTime());
    }
}

TEST_F(ConsoleTest, PageKeysAndTheWheelScrollOneLineWithinTheStoredLines) {
    console->Print(zanColor::white, "1\n2\n3\n");
    OpenConsole();
    struct Step {
        inputEvent_t event;
        int expected;
    };
    // The steps share one offset, so their order matters. With three stored lines it moves between
    // 0 and 3 and stays at either end when pushed further.
    const Step steps[] = {
        {KeyDown(zanConsole::KEY_PAGEDOWN), 0},
        {KeyDown(zanConsole::KEY_PAGEUP), 1},
        {Mouse(IE_MOUSEDOWN, zanConsole::MOUSE_WHEEL_UP), 2},
        {KeyDown(zanConsole::KEY_PAGEUP), 3},
        {KeyDown(zanConsole::KEY_PAGEUP), 3},
        {Mouse(IE_MOUSEDOWN, zanConsole::MOUSE_WHEEL_UP), 3},
        {Mouse(IE_MOUSEDOWN, zanConsole::MOUSE_WHEEL_DOWN), 2},
        {KeyDown(zanConsole::KEY_PAGEDOWN), 1},
        {KeyDown(zanConsole::KEY_PAGEDOWN), 0},
        {Mouse(IE_MOUSEDOWN, zanConsole::MOUSE_WHEEL_DOWN), 0},
    };
    for (const Step &step : steps) {
        Send(step.event);
        EXPECT_EQ(step.expected, console->GetScrollOffset())
            << "event " << step.event.type << " " << step.event.data1;
    }
}

TEST_F(ConsoleTest, HelpListsCommandsThenCvars) {
    console->Print(zanColor::white, "");
    // The listing goes through the log into this console because the fixture made it the print
    // target.
    zan::cCommands->Execute("help");
    const lines_t lines = Lines();
    int commandsAt = -1;
    int blankAt = -1;
    int gammaAt = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); i++) {
        if (commandsAt < 0 && lines[i].find("Available commands") != std::string::npos) {
            commandsAt = i;
        }
        // Later matches overwrite earlier ones, so this ends as the last line naming the cvar,
        // while the heading and the blank line keep their first match. An index of -1 means not
        // found and fails the checks below.
        if (lines[i].find("contest_gamma") != std::string::npos) {
            gammaAt = i;
        }
        if (commandsAt >= 0 && blankAt < 0 && lines[i].empty()) {
            blankAt = i;
        }
    }
    EXPECT_GE(commandsAt, 0);
    EXPECT_GT(blankAt, commandsAt);
    EXPECT_GT(gammaAt, blankAt) << "the cvars follow the commands";
}

} // namespace
