/*
 * These tests check what the log prints and how it ends the program, how a message box is answered
 * without a user, and how command line arguments are looked up. Printed text is observed in two
 * ways: through captured standard output, where StampedLines separates the time from the text, and
 * through PrintCapture, which also gives the colour. The tests work on the program's shared
 * objects under zan and on its environment. One that changes the developer cvar, the command line
 * or ZAN_HEADLESS therefore sets it again before it ends.
 */
#include "system/sdl/systemSDL.h"

#include "core/commandLine.h"
#include "core/cvar.h"
#include "framework/log.h"
#include "math/color.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

using box_t = zanLog::msgBoxData_s;

TEST(SystemSDL, HeadlessAnswerPicksNamedThenDefaultThenFirst) {
    // The second number is the answer a button gives, not its place in the array: "No" stands
    // first but answers 1.
    const box_t::button_s yesNo[] = {{0, 1, "No"}, {zanLog::MSGBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"}};
    const box_t::button_s plain[] = {{0, 7, "Only"}, {0, 8, "Other"}};
    const box_t withDefault = {zanLog::MSGBOX_INFORMATION, "Info", "text", 2, yesNo};
    const box_t withoutDefault = {zanLog::MSGBOX_INFORMATION, "Info", "text", 2, plain};
    const box_t empty = {zanLog::MSGBOX_INFORMATION, "Info", "text", 0, nullptr};

    struct Case {
        const box_t *box;
        const char *headless;
        int expected;
    };
    // "1" matches no button's text, so it falls to the Return-key default (0), without one to the
    // first button (7), and to -1 when the box has no buttons.
    const Case cases[] = {
        {&withDefault, "1", 0},    {&withDefault, "No", 1},       {&withDefault, "Yes", 0},
        {&withoutDefault, "1", 7}, {&withoutDefault, "Other", 8}, {&empty, "1", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, zanLog::HeadlessAnswer(*c.box, c.headless)) << c.headless;
    }
}

namespace {

struct stampedLine_s {
    std::string stamp;
    std::string text;
};

// Splits captured standard output into its stamped lines.
std::vector<stampedLine_s> StampedLines(const std::string &output) {
    // The first group keeps the space after the bracket, as Stamp does, so the two compare equal.
    // The second may be empty, so a stamped blank line still matches.
    static const std::regex stamped(R"(^(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\] )(.*)$)");
    std::vector<stampedLine_s> lines;
    size_t start = 0;
    // A final newline adds no empty line: for "a\n" start becomes 2, the size, and the loop ends.
    // Empty output gives no lines.
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        const std::string line =
            output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::smatch match;
        if (std::regex_match(line, match, stamped)) {
            lines.push_back({match[1], match[2]});
        } else {
            // A line without a stamp is kept with an empty one, so that a test can report it
            // instead of losing it.
            lines.push_back({"", line});
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// Must give the same layout as the pattern in StampedLines. tm_mon counts from 0 and tm_year from
// 1900, hence the additions.
std::string Stamp(time_t when) {
    struct tm local = {};
    localtime_r(&when, &local);
    char text[64];
    snprintf(text, sizeof(text), "[%02i/%02i/%i %02i:%02i:%02i] ", local.tm_mon + 1, local.tm_mday,
             local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace

TEST(SystemSDL, PrintedLinesGoToStandardOutputBehindTheLocalTime) {
    // The second can change while the line is printed, so the time is taken on both sides and
    // either stamp is accepted.
    const time_t before = time(nullptr);
    testing::internal::CaptureStdout();
    zan::cLog->Printf("hello %s\n", "world");
    const std::string output = testing::internal::GetCapturedStdout();
    const time_t after = time(nullptr);

    const std::vector<stampedLine_s> lines = StampedLines(output);
    ASSERT_EQ(1u, lines.size()) << output;
    EXPECT_EQ("hello world", lines[0].text);
    // Month 1 to 12, day, year, hour, minute, second of the local time.
    EXPECT_TRUE(lines[0].stamp == Stamp(before) || lines[0].stamp == Stamp(after)) << lines[0].stamp;
    EXPECT_EQ('\n', output.back());
}

TEST(SystemSDL, EveryLineOfATextIsStamped) {
    const std::string longLine(600, 'L');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // An empty text prints nothing, not even a stamp, while the blank line between "b" and "c"
    // gets its own. The 600 characters split into 511 and 89.
    const Case cases[] = {
        {"a\nb\n\nc", {"a", "b", "", "c"}},
        {"ends with a newline\n", {"ends with a newline"}},
        {"", {}},
        // A line longer than the console keeps goes on as the next line, nothing lost.
        {longLine + "\n", {std::string(511, 'L'), std::string(89, 'L')}},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        zan::cLog->Printf("%s", c.text.c_str());
        const std::string output = testing::internal::GetCapturedStdout();
        std::vector<std::string> texts;
        for (const stampedLine_s &line : StampedLines(output)) {
            EXPECT_FALSE(line.stamp.empty()) << line.text;
            texts.push_back(line.text);
        }
        EXPECT_EQ(c.lines, texts) << c.text;
    }
}

TEST(SystemSDL, PrintColours) {
    PrintCapture printed;
    zan::cLog->Printf("plain %i\n", 1);
    zan::cLog->Warning("careful %s\n", "now");
    zan::cLog->CPrintf(zanColor::cyan, "heading\n");
    const zanColor grey(224, 224, 224, 255);

    // DPrintf prints only while the cvar is on, so the second call adds nothing and four texts
    // remain.
    zan::cvarDeveloper.Set("1");
    zan::cLog->DPrintf("developer %i\n", 1);
    zan::cvarDeveloper.Set("0");
    zan::cLog->DPrintf("developer %i\n", 0);

    const std::vector<PrintCapture::printed_s> &texts = printed.Texts();
    ASSERT_EQ(4u, texts.size());
    EXPECT_TRUE(printed.Has(zanColor::white, "plain 1\n"));
    EXPECT_TRUE(printed.Has(zanColor::yellow, "careful now\n"));
    EXPECT_TRUE(printed.Has(zanColor::cyan, "heading\n"));
    EXPECT_TRUE(printed.Has(grey, "developer 1\n"));
}

// WarningVA takes a va_list, which only a function with variable arguments can make.
static void WarnThroughVA(const char *format, ...) {
    va_list args;
    va_start(args, format);
    zan::cLog->WarningVA(format, args);
    va_end(args);
}

TEST(SystemSDL, PrintBufferCutsAt4095AndDataIsNeverAFormat) {
    PrintCapture printed;
    const std::string huge(5000, 'h');
    zan::cLog->Printf("%s", huge.c_str());
    // Stops the test here if nothing was captured, since the next line reads the first element. Of
    // the 5000 characters the last 905 are dropped.
    ASSERT_EQ(1u, printed.Texts().size());
    EXPECT_EQ(std::string(4095, 'h'), printed.Texts()[0].text);

    printed.Clear();
    // The percent signs arrive as an argument and must come out unchanged. Formatting the finished
    // text a second time would read arguments that were never passed, and %n would write through
    // one.
    zan::cLog->Printf("%s", "%s%s%n");
    WarnThroughVA("%s %i\n", "va", 3);
    EXPECT_EQ("%s%s%nva 3\n", printed.Text());
}

TEST(SystemSDL, CheckParamComparesWholeArgumentsIgnoringCase) {
    const char *argv[] = {"zan", "-nosplash", "-Window", "-nosplashx", "-width", "640"};
    zan::cCommandLine->SetCommandLine(6, argv);
    struct Case {
        const char *name;
        int position;
    };
    // 0 means not found, which is why the program name at index 0 also gives 0. "-nosplas" checks
    // that a mere beginning of an argument does not match.
    const Case cases[] = {
        {"-NOSPLASH", 1}, {"-window", 2}, {"-width", 4}, {"-nosplas", 0}, {"-fullscreen", 0}, {"zan", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.position, zan::cCommandLine->CheckParam(c.name)) << c.name;
    }
    // The value follows its name: "-width" is at 4, so "640" is read at 5. Indexes outside 0 to 5
    // give a null pointer.
    EXPECT_STREQ("640", zan::cCommandLine->GetArgv(zan::cCommandLine->CheckParam("-width") + 1));
    EXPECT_EQ(nullptr, zan::cCommandLine->GetArgv(6));
    EXPECT_EQ(nullptr, zan::cCommandLine->GetArgv(-1));
    zan::cCommandLine->SetCommandLine(0, nullptr);
    EXPECT_EQ(0, zan::cCommandLine->CheckParam("-nosplash"));
}

TEST(SystemSDLDeathTest, ErrorPrintsItsTextAndEndsWithTheFatalStatus) {
    // The threadsafe style runs the test program anew for each death check instead of going on in
    // a forked copy, which matters when other threads exist. The exit status set below stays in
    // that child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Status 2: a failure, and not the store's relaunch request (1).
    EXPECT_EXIT(zan::cLog->Error("zanTest::Load: Unable to find %s", "maps/e1m1.map"),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "^Error - zanTest::Load: Unable to find maps/e1m1.map\n");
    // Also when an earlier failure set another status for the orderly exit.
    EXPECT_EXIT(
        {
            zan::cSystem->SetExitStatus(zanLog::EXIT_ASSERTION);
            zan::cLog->Error("%s", "%s%n");
        },
        ::testing::ExitedWithCode(2), "^Error - %s%n\n");
}

// The answer is the button's number, so 0 means Yes and 1 means No; it must not be read as a truth
// value.
TEST(SystemSDL, MessageYesNoAsksWithNoThenYes) {
    struct Case {
        const char *headless;
        int answer;
    };
    // Unset names no button: the Return-key default, Yes.
    const Case cases[] = {{"1", 0}, {"Yes", 0}, {"No", 1}};
    const char *saved = getenv("ZAN_HEADLESS");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned.
    const std::string restore = saved != nullptr ? saved : "";
    for (const Case &c : cases) {
        setenv("ZAN_HEADLESS", c.headless, 1);
        testing::internal::CaptureStderr();
        const int answer = zan::cSystem->MessageYesNo("Overwrite slot %i?", 3);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.answer, answer) << c.headless;
        // Position 0 means that standard error begins with the question, its number already filled
        // in.
        EXPECT_EQ(0u, err.find("Info - Overwrite slot 3?\n")) << err;
    }
    setenv("ZAN_HEADLESS", restore.c_str(), 1);
}
