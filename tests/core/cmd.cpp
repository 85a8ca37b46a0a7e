/*
 * Runs command text through the global command system and checks what was executed, with which
 * arguments and owner, and what was printed in which colour. The commands registered here record
 * each run in static lists and counters, and a table of cases gives the text and the expected
 * records. Those records and the registered names last for the whole process, so a test clears the
 * ones it needs before running its text. Printed text is collected by a PrintCapture that has to
 * exist before the text runs.
 */
#include "core/cmd.h"
#include "core/inputAction.h"

#include "core/cvar.h"
#include "framework/array.h"
#include "framework/zstring.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using args_t = std::vector<std::string>;

// A static inside a function is created on first use, so the list is ready whenever a command
// first runs, regardless of the order in which globals are set up.
std::vector<args_t> &Calls() {
    static std::vector<args_t> calls;
    return calls;
}

args_t CurrentArgs() {
    args_t args;
    for (int i = 0; i < zan::cCommands->GetArgc(); i++) {
        // Copies the arguments into strings, because they exist only while the command runs; after
        // Execute the argument count is 0 again.
        args.push_back(zan::cCommands->GetArgv(i));
    }
    return args;
}

void FCmd_t_rec() {
    Calls().push_back(CurrentArgs());
}

// Runs the text of its first argument, as any "run this text" command does.
void FCmd_t_run() {
    // The text handed on is itself an argument of the running command, so Execute has to read it
    // while it fills in new arguments.
    zan::cCommands->Execute(zan::cCommands->GetArgv(1));
}

int recursionDepth = 0;
void FCmd_t_recurse() {
    recursionDepth++;
    // Nothing here ends the recursion. It stops only because Execute refuses to nest beyond its
    // depth limit.
    zan::cCommands->Execute("t_recurse");
}

std::vector<int> &Owners() {
    static std::vector<int> owners;
    return owners;
}
void FCmd_t_owner() {
    Owners().push_back(zan::cCommands->GetOwner());
}
void FCmd_t_nested() {
    // Passes owner 0 whatever the owner of the surrounding text is, so a test can see whether the
    // outer owner comes back afterwards.
    zan::cCommands->Execute("t_owner", 0);
}

int clashRuns = 0;
void FCmd_t_clash() {
    clashRuns++;
}

// These constructors register the names before main runs, so every test can use them. The order
// matters where names are listed: t_rec comes before t_recurse in the completion test.
zanCommandItem cmd_t_rec("t_rec", FCmd_t_rec);
zanCommandItem cmd_t_run("t_run", FCmd_t_run);
zanCommandItem cmd_t_recurse("t_recurse", FCmd_t_recurse);
zanCommandItem cmd_t_owner("t_owner", FCmd_t_owner);
zanCommandItem cmd_t_nested("t_nested", FCmd_t_nested);
zanCommandItem cmd_t_clash("t_clash", FCmd_t_clash);
// A command without a function is known but does nothing, so it prints no warning about an unknown
// command.
zanCommandItem cmd_t_null("t_null", nullptr);

zanCvar cvar_t_shown("t_shown", CVF_INT, "5", "A shown value");
// A command and a cvar of one name: the command wins.
zanCvar cvar_t_clash("t_clash", CVF_INT, "0", "Shadowed by the command");

struct ExecuteCase {
    const char *text;
    std::vector<args_t> calls;
    std::string warnings; // everything printed in yellow, in order
};

} // namespace

TEST(Command, TokenisingAndExecution) {
    const std::string incomplete = "Command contains incomplete quote\n";
    // Each inner list is one run, with the command name first. Quotes may start inside a word, so
    // a"b c"d is the single argument ab cd, while an empty pair of quotes adds none. Tabs are
    // dropped and do not separate. A newline or the end of the text inside quotes drops that
    // command and all that follows, while an unknown command only skips itself. The text with
    // percent signs has to be printed as it is and not used as a format.
    const ExecuteCase cases[] = {
        {"t_rec a \"say hi\"", {{"t_rec", "a", "say hi"}}, ""},
        {"t_rec a; t_rec b", {{"t_rec", "a"}, {"t_rec", "b"}}, ""},
        {"t_rec \"a;b\"", {{"t_rec", "a;b"}}, ""},
        {"t_rec a\r\nt_rec b\r\n", {{"t_rec", "a"}, {"t_rec", "b"}}, ""},
        {"   t_rec   a    b   ", {{"t_rec", "a", "b"}}, ""},
        {"t_rec a\"b c\"d", {{"t_rec", "ab cd"}}, ""},
        {"t_rec \"\" x \"\"", {{"t_rec", "x"}}, ""},
        {"t_rec \" lead\"", {{"t_rec", " lead"}}, ""},
        {"t_rec a\tb", {{"t_rec", "ab"}}, ""},
        {";;\n\n t_rec ;; ", {{"t_rec"}}, ""},
        {"T_REC upper", {{"T_REC", "upper"}}, ""},
        {"t_rec \"a\nb\"; t_rec never", {}, incomplete},
        {"t_rec first; t_rec \"open", {{"t_rec", "first"}}, incomplete},
        {"nosuch x; t_rec after", {{"t_rec", "after"}}, "Unknown command: nosuch\n"},
        // There is no comment syntax: a comment line is an unknown command, the next line runs.
        {"// a comment\nt_rec after", {{"t_rec", "after"}}, "Unknown command: //\n"},
        {"%s%s%n", {}, "Unknown command: %s%s%n\n"},
        {"t_null; t_rec after", {{"t_rec", "after"}}, ""},
        {"t_clash 7", {}, ""},
    };
    for (const ExecuteCase &c : cases) {
        Calls().clear();
        PrintCapture printed;
        zan::cCommands->Execute(c.text);
        EXPECT_EQ(c.calls, Calls()) << c.text;
        std::string warnings;
        for (const PrintCapture::printed_s &p : printed.Texts()) {
            if (PrintCapture::SameColor(p.color, zanColor::yellow)) {
                warnings += p.text;
            }
        }
        EXPECT_EQ(c.warnings, warnings) << c.text;
        EXPECT_EQ(0, zan::cCommands->GetArgc()) << c.text;
    }
    // Only the last case runs t_clash, once. The cvar of that name keeps its "0", so the 7 went to
    // the command.
    EXPECT_EQ(1, clashRuns);
    EXPECT_STREQ("0", cvar_t_clash.GetValue());
}

TEST(Command, LengthLimitCoversEveryArgumentOfOneCommand) {
    // The name t_rec counts 5 characters, so 1018 more reach 1023, the largest total accepted; one
    // more is refused.
    const std::string fits(1023 - 5, 'x');    // "t_rec" plus these: 1023 stored characters
    const std::string tooLong(1024 - 5, 'x'); // 1024
    const std::string half(500, 'y');

    struct Case {
        std::string text;
        std::vector<args_t> calls;
        bool warned;
    };
    // Two arguments of 500 and 518 characters give 5 + 500 + 518 = 1023 and pass, while 500 and
    // 519 give 1024 and fail. Commands before the one that is too long have already run.
    const Case cases[] = {
        {"t_rec " + fits, {{"t_rec", fits}}, false},
        {"t_rec " + tooLong, {}, true},
        // Quotes and separating blanks are not counted; every argument is.
        {"t_rec \"" + half + "\" " + std::string(1023 - 5 - 500, 'z'),
         {{"t_rec", half, std::string(518, 'z')}},
         false},
        {"t_rec " + half + " " + std::string(1024 - 5 - 500, 'z'), {}, true},
        // The count starts again for every command; nothing after the cut runs.
        {"t_rec " + fits + "; t_rec " + fits, {{"t_rec", fits}, {"t_rec", fits}}, false},
        {"t_rec a; t_rec " + tooLong + "; t_rec b", {{"t_rec", "a"}}, true},
    };
    for (const Case &c : cases) {
        Calls().clear();
        PrintCapture printed;
        zan::cCommands->Execute(c.text.c_str());
        EXPECT_EQ(c.calls, Calls()) << c.text.size();
        EXPECT_EQ(c.warned, printed.Has(zanColor::yellow, "Command string is too long (1024 limit)\n"))
            << c.text.size();
    }
}

TEST(Command, ArgumentsBeyondTheTableAreDropped) {
    std::string text = "t_rec";
    // Adds 79 arguments to the name, 80 entries in all. The table holds 64 with the name included,
    // so the last one kept is "63", and the command still runs.
    for (int i = 1; i < 80; i++) {
        text += " " + std::to_string(i);
    }
    Calls().clear();
    zan::cCommands->Execute(text.c_str());
    ASSERT_EQ(1u, Calls().size());
    ASSERT_EQ(64u, Calls()[0].size());
    EXPECT_EQ("63", Calls()[0][63]);
}

TEST(Command, GetArgvOutsideTheArgumentsIsEmpty) {
    static std::vector<std::string> seen;
    // The item is static because the command system links its items in a list, which would
    // otherwise keep a pointer to a destroyed object after the test.
    static zanCommandItem probe("t_argvprobe", [] {
        // With two arguments in use, 2 and 3 are unused entries, 63 is the last entry of the
        // table, and 64 and 1000 lie past it. Each has to give an empty string.
        for (int i : {-1000, -1, 2, 3, 63, 64, 1000}) {
            seen.push_back(zan::cCommands->GetArgv(i));
        }
        seen.push_back(zan::cCommands->GetArgv(1));
    });
    zan::cCommands->Execute("t_argvprobe one");
    const std::vector<std::string> expected = {"", "", "", "", "", "", "", "one"};
    EXPECT_EQ(expected, seen);
    EXPECT_STREQ("", zan::cCommands->GetArgv(0)); // nothing is running
}

TEST(Command, TextTakenFromAnArgumentStillRuns) {
    Calls().clear();
    zan::cCommands->Execute("t_run \"t_rec inner; t_rec second\"; t_rec outer");
    // The inner text runs to its end before the outer text goes on, so "outer" comes last.
    const std::vector<args_t> expected = {{"t_rec", "inner"}, {"t_rec", "second"}, {"t_rec", "outer"}};
    EXPECT_EQ(expected, Calls());
}

TEST(Command, SelfRunningTextStopsAtTheDepthLimit) {
    recursionDepth = 0;
    PrintCapture printed;
    zan::cCommands->Execute("t_recurse; t_rec afterwards");
    // The outermost text counts as the first level. Each level runs the command once, so the
    // counter equals the limit when the next call is refused.
    EXPECT_EQ(zanCommand::MAX_DEPTH, recursionDepth);
    EXPECT_TRUE(
        printed.Has(zanColor::yellow, "zanCommand::Execute: commands nested too deeply (64 limit)\n"));
    // The outer text goes on normally once the nesting unwinds.
    Calls().clear();
    zan::cCommands->Execute("t_rec again");
    const std::vector<args_t> again = {{"t_rec", "again"}};
    EXPECT_EQ(again, Calls());
}

TEST(Command, OwnerIsTheTextsOwnEvenAfterNestedText) {
    Owners().clear();
    zan::cCommands->Execute("t_owner; t_nested; t_owner", 2);
    // The third value shows that the owner 2 is restored once the nested text with owner 0 has
    // finished.
    const std::vector<int> expected = {2, 0, 2};
    EXPECT_EQ(expected, Owners());
}

TEST(Command, CvarNameShowsOrSetsTheCvar) {
    PrintCapture printed;
    // The name is found regardless of case, but printed as it was registered. The line shows the
    // current value, then the default in brackets, then the description.
    zan::cCommands->Execute("T_SHOWN");
    EXPECT_TRUE(printed.Has(zanColor::white, "t_shown: 5 (5) - A shown value\n")) << printed.Text();

    // Only the first argument becomes the value.
    zan::cCommands->Execute("t_shown 9 ignored");
    EXPECT_EQ(9, cvar_t_shown.GetInt());

    // A quoted empty argument adds no argument: the cvar is only shown.
    printed.Clear();
    zan::cCommands->Execute("t_shown \"\"");
    EXPECT_STREQ("9", cvar_t_shown.GetValue());
    EXPECT_EQ("t_shown: 9 (5) - A shown value\n", printed.Text());
    // The cvar is global, so its default is restored for any test that runs later.
    cvar_t_shown.Set("5");
}

TEST(Command, AddRefusesNamesInUse) {
    static zanCvar taken("t_takenbyvar", CVF_INT, "0", "");
    // Static, so that the lambdas can use it without a capture.
    static int upperRuns = 0;
    zan::cActions->AddAction(200, "+t_action");

    struct Case {
        const char *name;
        const char *warning;
    };
    // Cvar names are compared without regard to case, so both spellings are refused. Commands are
    // refused on an exact match only, as the T_OWNER case below shows.
    const Case refused[] = {
        {"t_takenbyvar", "Cmd_AddCommand: t_takenbyvar already defined as a var\n"},
        {"T_TAKENBYVAR", "Cmd_AddCommand: T_TAKENBYVAR already defined as a var\n"},
        {"t_rec", "Cmd_AddCommand: t_rec already defined\n"},
        {"+t_action", "+t_action is already added as an action\n"},
    };
    for (const Case &c : refused) {
        PrintCapture printed;
        EXPECT_FALSE(zan::cCommands->Verify(c.name));
        EXPECT_TRUE(printed.Has(zanColor::yellow, c.warning)) << printed.Text();
        // Cleared so that the warning found after Add comes from Add itself and is not left over
        // from Verify.
        printed.Clear();
        zan::cCommands->Add(c.name, [] { upperRuns++; });
        EXPECT_TRUE(printed.Has(zanColor::yellow, c.warning)) << printed.Text();
    }

    // Another case is another name for Add, but lookup ignores case and finds the first.
    Owners().clear();
    zan::cCommands->Add("T_OWNER", [] { upperRuns++; });
    zan::cCommands->Execute("T_OWNER");
    EXPECT_EQ(0, upperRuns);
    EXPECT_EQ(1u, Owners().size());

    zan::cCommands->Add("t_added", [] { upperRuns++; });
    zan::cCommands->Execute("t_added");
    EXPECT_EQ(1, upperRuns);
}

TEST(Command, RunHasNoCvarFallback) {
    // With no arguments there is no name to look up, so Run has to report false.
    zan::cCommands->ClearArgv();
    EXPECT_FALSE(zan::cCommands->Run());
}

TEST(Command, AutoCompleteComparesAsTyped) {
    struct Case {
        const char *prefix;
        bool found;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"t_re", true, {"t_rec", "t_recurse"}},
        {"T_RE", false, {}},
        {"", false, {}},
        {"t_zzz", false, {}},
    };
    for (const Case &c : cases) {
        PrintCapture printed;
        zanArray<zanStr> out;
        // The prefix is compared with its case, unlike the name in Execute, so T_RE finds nothing.
        // An empty prefix also finds nothing and does not match every command. The heading is
        // printed only when there is a match.
        EXPECT_EQ(c.found, zan::cCommands->AutoComplete(c.prefix, out)) << c.prefix;
        std::vector<std::string> names;
        for (unsigned i = 0; i < out.Length(); i++) {
            names.push_back(out[i].c_str());
        }
        EXPECT_EQ(c.names, names) << c.prefix;
        EXPECT_EQ(c.found, printed.Has(zanColor::cyan, "\nCommands:\n")) << c.prefix;
        for (const std::string &name : c.names) {
            EXPECT_TRUE(printed.Has(zanColor::green, name + "\n")) << name;
        }
    }
}

TEST(Command, ListcmdsListsInRegistrationOrder) {
    PrintCapture printed;
    zan::cCommands->Execute("LISTCMDS");
    const std::vector<PrintCapture::printed_s> &texts = printed.Texts();
    // The least possible output is the heading, one command and the total, and the checks below
    // index into the list on that basis.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, texts.front().color));
    EXPECT_EQ("Available commands:\n", texts.front().text);

    int total = 0;
    size_t row = 1;
    for (zanCommandItem *item = zan::cCommands->GetFunctions(); item != nullptr;
         item = item->GetNext(), row++) {
        // Stops the test if there are more commands than printed lines, before the line is
        // indexed.
        ASSERT_LT(row, texts.size());
        EXPECT_EQ(std::string(item->GetName()) + "\n", texts[row].text);
        EXPECT_TRUE(PrintCapture::SameColor(zanColor::cyan, texts[row].color));
        total++;
    }
    // After the loop row is one past the last command, which is where the total stands, so nothing
    // else may have been printed.
    ASSERT_EQ(row + 1, texts.size());
    EXPECT_EQ(std::to_string(total) + " commands\n", texts.back().text);
    EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, texts.back().color));
}
