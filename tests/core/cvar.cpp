/*
 * Checks the named settings and their manager: how stored text reads as int, float or bool, which
 * roads may change a value, and how values are written to a config text and read back. The cvars
 * at namespace scope register with the one shared manager when they are constructed, so the tests
 * work on common state, and several put back what they changed because later ones expect the
 * defaults. Warnings and listings are checked through a print capture that lasts for its scope.
 * Tests of the command line install their own words and remove them again afterwards.
 */
#include "core/cvar.h"

#include "core/cmd.h"
#include "core/commandLine.h"
#include "framework/array.h"
#include "framework/zstring.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// OnChange stores what the cvar returns from inside the callback. That shows whether the new value
// is already readable, in each type, when the callback runs.
int changes = 0;
int seenInt = 0;
float seenFloat = 0.0f;
bool seenBool = false;
void OnChange(zanCvar &cvar) {
    changes++;
    seenInt = cvar.GetInt();
    seenFloat = cvar.GetFloat();
    seenBool = cvar.GetBool();
}

// The order of these definitions is checked: WriteToString is expected to list the saved ones as
// they were defined, followed by those defined further down. A new cvar here with a t_ name and
// CVF_CONFIG has to be added to that list.
zanCvar cvar_t_typed("t_typed", CVF_FLOAT | CVF_CONFIG, "0", "Typed reads");
zanCvar cvar_t_watched("t_watched", CVF_INT, "1", "Has a change callback", OnChange);
zanCvar cvar_t_ranged("t_ranged", CVF_FLOAT | CVF_CONFIG, "0.5", 0.25f, 4.0f, "Slider range");
zanCvar cvar_t_saved("t_saved", CVF_STRING | CVF_CONFIG, "def", "Saved text");
// CVF_CONFIG alone would have it saved; with CVF_HIDDEN it must stay out of the config, the
// listing and completion.
zanCvar cvar_t_hidden("t_hidden", CVF_INT | CVF_HIDDEN | CVF_CONFIG, "3", "Hidden but flagged saved");
zanCvar cvar_t_unsaved("t_unsaved", CVF_STRING, "keep", "Run-time state");
// The capital letters serve the completion test, where only the typed prefix is lowered and not
// the name.
zanCvar cvar_t_alwaysShowIt("t_alwaysShowIt", CVF_BOOL, "0", "Capital letters");
// Saved like the others, but its prefix tx_ keeps it out of the lines that OwnSetaLines selects.
zanCvar cvar_tx_showfps("tx_showfps", CVF_BOOL | CVF_CONFIG, "0", "Frame rate");
zanCvar cvar_t_twice_first("t_twice", CVF_INT, "1", "First of one name");
zanCvar cvar_t_twice_second("t_twice", CVF_INT, "2", "Second of one name");
zanCvar cvar_t_locked("t_locked", CVF_STRING | CVF_CONFIG | CVF_READONLY, "owner", "Set by its owner only");

// A computed setting whose value lives in this file.
std::string virtualStore = "12";
int virtualReads = 0;
// The returned pointer points into virtualStore and holds only until the next write to it. The
// counter lets a test see whether a read was answered from a cache.
const char *GetVirtual(const zanCvar &) {
    virtualReads++;
    return virtualStore.c_str();
}
void SetVirtual(zanCvar &, const char *text) {
    virtualStore = text;
}
// Given functions in place of a default text, the constructor adds CVF_VIRTUAL itself, as the
// virtual cvar test checks.
zanCvar cvar_t_virtual("t_virtual", CVF_INT | CVF_CONFIG, GetVirtual, SetVirtual, "Computed");

using zanTest::Lines;

// The seta lines of this file's cvars (t_ prefix), in the order written.
std::vector<std::string> OwnSetaLines(const std::string &text) {
    std::vector<std::string> own;
    for (const std::string &line : Lines(text)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("seta t_", 0) == 0) {
            own.push_back(line);
        }
    }
    return own;
}

} // namespace

TEST(Cvar, TypedReadsFromText) {
    struct Case {
        const char *text;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // The bool follows the int being above zero: "7.9" reads as 7 and is true, while "0.5" reads
    // as 0 and "-1" as -1, and both are false. Text without a number reads as 0.
    const Case cases[] = {
        {"7.9", 7, 7.9f, true},  {"-1", -1, -1.0f, false}, {"abc", 0, 0.0f, false},
        {"0.5", 0, 0.5f, false}, {"1", 1, 1.0f, true},     {"", 0, 0.0f, false},
    };
    for (const Case &c : cases) {
        cvar_t_typed.Set(c.text);
        // Alternating reads refill the one-type cache each time.
        EXPECT_EQ(c.asInt, cvar_t_typed.GetInt()) << c.text;
        EXPECT_FLOAT_EQ(c.asFloat, cvar_t_typed.GetFloat()) << c.text;
        EXPECT_EQ(c.asBool, cvar_t_typed.GetBool()) << c.text;
        EXPECT_EQ(c.asInt, cvar_t_typed.GetInt()) << c.text;
        EXPECT_STREQ(c.text, cvar_t_typed.GetValue());
    }
}

TEST(Cvar, NumbersAreStoredAsText) {
    struct Case {
        float f;
        const char *text;
    };
    // Floats are stored with six decimals, ints without any, so the type passed to Set decides the
    // text that is kept.
    for (const Case &c : {Case{0.85f, "0.850000"}, Case{0.5f, "0.500000"}, Case{-2.0f, "-2.000000"}}) {
        cvar_t_typed.Set(c.f);
        EXPECT_STREQ(c.text, cvar_t_typed.GetValue());
    }
    cvar_t_typed.Set(3);
    EXPECT_STREQ("3", cvar_t_typed.GetValue());
    cvar_t_typed.Set(-40);
    EXPECT_STREQ("-40", cvar_t_typed.GetValue());
}

TEST(Cvar, WriteRefreshesTheCacheAndCallsBack) {
    EXPECT_EQ(1, cvar_t_watched.GetInt()); // the cache now holds an int
    // Zeroed after the read above and before the write, so the count covers this write alone. The
    // int cached above is 1, and a stale cache would show up as seenInt == 1.
    changes = 0;
    cvar_t_watched.Set("42.5");
    EXPECT_EQ(1, changes);
    EXPECT_EQ(42, seenInt);
    EXPECT_FLOAT_EQ(42.5f, seenFloat);
    EXPECT_TRUE(seenBool);
    EXPECT_EQ(42, cvar_t_watched.GetInt());

    cvar_t_watched.Set(0.0f);
    EXPECT_EQ(2, changes);
    EXPECT_FALSE(seenBool);
    cvar_t_watched.Set("1");
}

TEST(Cvar, NewValueIsCopiedBeforeTheOldGoes) {
    // Long enough to need heap memory, so freeing the old text before copying the new one would
    // read freed memory in the two calls below.
    cvar_t_saved.Set("a fairly long value that lives on the heap");
    cvar_t_saved.Set(cvar_t_saved.GetValue());
    EXPECT_STREQ("a fairly long value that lives on the heap", cvar_t_saved.GetValue());
    // "a fairly " is nine characters long, so the pointer starts at "long".
    cvar_t_saved.Set(cvar_t_saved.GetValue() + 9); // points into the old copy
    EXPECT_STREQ("long value that lives on the heap", cvar_t_saved.GetValue());
    cvar_t_saved.Set("def");
}

TEST(Cvar, RangeIsKeptForSlidersAndNeverClamps) {
    EXPECT_FLOAT_EQ(0.25f, cvar_t_ranged.GetMin());
    EXPECT_FLOAT_EQ(4.0f, cvar_t_ranged.GetMax());
    // A cvar defined without a range reports 0 to 1, but the virtual one reports a maximum of 0.
    EXPECT_FLOAT_EQ(0.0f, cvar_t_typed.GetMin());
    EXPECT_FLOAT_EQ(1.0f, cvar_t_typed.GetMax());
    EXPECT_FLOAT_EQ(0.0f, cvar_t_virtual.GetMax());

    // 9 lies above the maximum of 4, and -3 below the minimum of 0.25; both are stored as given.
    cvar_t_ranged.Set(9.0f);
    EXPECT_FLOAT_EQ(9.0f, cvar_t_ranged.GetFloat());
    cvar_t_ranged.Set("-3");
    EXPECT_EQ(-3, cvar_t_ranged.GetInt());
    cvar_t_ranged.Set("0.5");
}

TEST(Cvar, VirtualCvarReadsAndWritesThroughItsFunctions) {
    EXPECT_EQ(CVF_INT | CVF_CONFIG | CVF_VIRTUAL, cvar_t_virtual.GetFlags());
    virtualStore = "12";
    virtualReads = 0;
    EXPECT_EQ(12, cvar_t_virtual.GetInt());
    virtualStore = "13";
    EXPECT_EQ(13, cvar_t_virtual.GetInt()); // nothing is cached
    // Two reads, two calls of the getter: 12 and 13 each came straight from the store.
    EXPECT_EQ(2, virtualReads);
    cvar_t_virtual.Set(20);
    EXPECT_EQ("20", virtualStore);
    EXPECT_STREQ("20", cvar_t_virtual.GetValue());
    // A cvar's name works as a command, and its argument reaches the setter as text.
    zan::cCommands->Execute("t_virtual 21");
    EXPECT_EQ("21", virtualStore);
    virtualStore = "12";
}

TEST(CvarDeathTest, VirtualCvarNeedsBothFunctions) {
    // The threadsafe style starts the test program again for the child process instead of going on
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so neither the environment variable nor the broken cvar
    // touches this one. The null setter is cast to its function type to choose the constructor
    // that takes two functions. Parentheses and bars in the expected text are escaped because it
    // is a regular expression.
    EXPECT_EXIT(
        {
            setenv("ZAN_HEADLESS", "1", 1);
            zanCvar broken("t_broken", CVF_INT, GetVirtual, static_cast<zanCvar::setValue_t>(nullptr), "");
        },
        ::testing::ExitedWithCode(1), "Condition: !\\(flags & CVF_VIRTUAL\\) \\|\\| \\(get && set\\)");
}

TEST(Cvar, LookupIgnoresCaseAndFindsTheLaterOfOneName) {
    EXPECT_EQ(&cvar_tx_showfps, zan::cCvars->Get("TX_SHOWFPS"));
    EXPECT_EQ(&cvar_t_hidden, zan::cCvars->Get("t_hidden"));
    // Two cvars share this name; comparing addresses tells which one was found.
    EXPECT_EQ(&cvar_t_twice_second, zan::cCvars->Get("T_TWICE"));
    EXPECT_EQ(nullptr, zan::cCvars->Get("t_nosuch"));
    EXPECT_EQ(nullptr, zan::cCvars->Get(nullptr));
    EXPECT_EQ(&zan::cvarDeveloper, zan::cCvars->Get("developer"));
    EXPECT_EQ(&zan::cvarBasePath, zan::cCvars->Get("zf_basepath"));
}

TEST(Cvar, CvarsCreatedAtRunTimeAreFoundAndShutdownDeletesThem) {
    ASSERT_NE(nullptr, zan::cCvars->Get("developer")); // the table exists already
    const int before = zan::cCvars->GetCount();
    std::vector<zanCvar *> created;
    for (int i = 0; i < 100; i++) {
        // Static storage with one buffer per name, so no name is overwritten by the next round or
        // ends with it. The longest, t_runtime99, takes 12 of the 16 bytes with its terminator.
        static char names[100][16];
        snprintf(names[i], sizeof(names[i]), "t_runtime%i", i);
        // CVF_ALLOCATED hands the object to the manager, which deletes it in Shutdown. The test
        // must not delete it, and the pointers in created are dead after that call.
        created.push_back(new zanCvar(names[i], CVF_INT | CVF_ALLOCATED, "0", ""));
    }
    EXPECT_EQ(before + 100, zan::cCvars->GetCount());
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(created[i], zan::cCvars->Get(created[i]->GetName())) << i;
    }
    {
        // A scoped cvar leaves the manager with its scope.
        zanCvar scoped("t_scoped", CVF_INT, "0", "");
        EXPECT_EQ(&scoped, zan::cCvars->Get("t_scoped"));
    }
    EXPECT_EQ(nullptr, zan::cCvars->Get("t_scoped"));

    PrintCapture printed;
    zan::cCvars->Shutdown();
    EXPECT_EQ("Shutting down cvar system\n", printed.Text());
    // Only the 100 allocated cvars are gone. The static ones stay registered, so the tests that
    // follow can still find them.
    EXPECT_EQ(before, zan::cCvars->GetCount());
    EXPECT_EQ(nullptr, zan::cCvars->Get("t_runtime5"));
    EXPECT_EQ(&cvar_t_saved, zan::cCvars->Get("t_saved"));
}

TEST(Cvar, ManagerSetWarnsAboutUnknownNames) {
    PrintCapture printed;
    // The three calls reach the overloads for text, int and float, and each has to give the
    // warning itself.
    zan::cCvars->Set("t_nosuch", "1");
    zan::cCvars->Set("t_nosuch", 1);
    zan::cCvars->Set("t_nosuch", 1.0f);
    EXPECT_EQ("Cvar_Set: variable t_nosuch not found\nCvar_Set: variable t_nosuch not found\n"
              "Cvar_Set: variable t_nosuch not found\n",
              printed.Text());
    EXPECT_TRUE(printed.Has(zanColor::yellow, "Cvar_Set: variable t_nosuch not found\n"));

    zan::cCvars->Set("T_SAVED", 2.5f);
    EXPECT_STREQ("2.500000", cvar_t_saved.GetValue());
    cvar_t_saved.Set("def");
}

TEST(Cvar, AutoCompleteLowersThePrefixAndSkipsHidden) {
    struct Case {
        const char *prefix;
        std::vector<std::string> names;
    };
    // The prefix is lowered but the names are compared as they are: "T_AL" finds t_alwaysShowIt,
    // while "t_alwayss" fails against its capital S. An empty prefix matches nothing, and a name
    // defined twice is listed twice.
    const Case cases[] = {
        {"t_al", {"t_alwaysShowIt"}},
        {"T_AL", {"t_alwaysShowIt"}},
        {"t_alwayss", {}},
        {"t_hid", {}},
        {"t_twi", {"t_twice", "t_twice"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        PrintCapture printed;
        zanArray<zanStr> out;
        zan::cCvars->AutoComplete(c.prefix, out);
        std::vector<std::string> names;
        for (unsigned i = 0; i < out.Length(); i++) {
            names.push_back(out[i].c_str());
        }
        EXPECT_EQ(c.names, names) << c.prefix;
        // The heading is printed only when there is a match.
        EXPECT_EQ(!c.names.empty(), printed.Has(zanColor::cyan, "\nCvars:")) << c.prefix;
        for (const std::string &name : c.names) {
            EXPECT_TRUE(printed.Has(zanColor::green, name + "\n")) << name;
        }
    }
}

TEST(Cvar, ListvarsLeavesHiddenOut) {
    PrintCapture printed;
    zan::cCommands->Execute("listvars");
    EXPECT_TRUE(printed.Has(zanColor::green, "Available cvars:\n"));
    EXPECT_TRUE(printed.Has(zanColor::cyan, "t_saved\n"));
    EXPECT_TRUE(printed.Has(zanColor::cyan, "t_unsaved\n"));
    EXPECT_FALSE(printed.Has(zanColor::cyan, "t_hidden\n"));
}

TEST(Cvar, SetaCommand) {
    PrintCapture printed;
    zan::cCommands->Execute("seta");
    EXPECT_EQ("", printed.Text());

    // A name without a value sets the empty text; it does not print the current one.
    zan::cCommands->Execute("seta t_saved");
    EXPECT_STREQ("", cvar_t_saved.GetValue());
    // Only the word after the name is the value, here the quoted pair; "extra" is ignored.
    zan::cCommands->Execute("seta T_SAVED \"two words\" extra");
    EXPECT_STREQ("two words", cvar_t_saved.GetValue());
    // seta never changes the flags: an unsaved cvar stays unsaved.
    zan::cCommands->Execute("seta t_unsaved x");
    EXPECT_EQ(CVF_STRING, cvar_t_unsaved.GetFlags());

    zan::cCommands->Execute("seta t_nosuch 1");
    EXPECT_TRUE(printed.Has(zanColor::yellow, "Cvar_Set: variable t_nosuch not found\n"));
    cvar_t_saved.Set("def");
    cvar_t_unsaved.Set("keep");
}

TEST(Cvar, WriteToStringWritesOneLinePerSavedVisibleCvar) {
    cvar_t_saved.Set("some text");
    virtualStore = "12";
    zanStr written;
    zan::cCvars->WriteToString(written);

    // t_typed holds whatever an earlier test left in it, so its current text is used. The other
    // values are written out, which is why tests that change them have to restore them.
    const std::vector<std::string> own = {
        "seta t_typed \"" + std::string(cvar_t_typed.GetValue()) + "\"",
        "seta t_ranged \"0.5\"",
        "seta t_saved \"some text\"",
        "seta t_virtual \"12\"",
        "seta t_bound \"100\"",
        "seta t_plain \"100\"",
    };
    EXPECT_EQ(own, OwnSetaLines(written.c_str()));

    // Every line is a seta line, and every saved, visible cvar has exactly one.
    int saved = 0;
    for (zanCvar *cvar = zan::cCvars->GetFirst(); cvar != nullptr; cvar = cvar->GetNext()) {
        // Masking with all three flags and comparing with CVF_CONFIG alone counts a cvar that is
        // saved and is neither hidden nor read-only.
        saved += (cvar->GetFlags() & (CVF_CONFIG | CVF_HIDDEN | CVF_READONLY)) == CVF_CONFIG;
    }
    const std::vector<std::string> lines = Lines(written.c_str());
    EXPECT_EQ(static_cast<size_t>(saved), lines.size());
    for (const std::string &line : lines) {
        EXPECT_EQ(0u, line.rfind("seta ", 0)) << line;
    }
    EXPECT_NE(std::string::npos, std::string(written.c_str()).find("seta developer \"0\"\n"));
    EXPECT_EQ(std::string::npos, std::string(written.c_str()).find("t_hidden"));
    EXPECT_EQ(std::string::npos, std::string(written.c_str()).find("t_unsaved"));
    EXPECT_EQ(std::string::npos, std::string(written.c_str()).find("t_locked"));
    EXPECT_EQ(std::string::npos, std::string(written.c_str()).find("zf_basepath"));
    cvar_t_saved.Set("def");
}

// Console lines, config files and the command line all reach a cvar by its name; none of them
// moves a read-only one, and each says so.
TEST(Cvar, ReadOnlyCvarsKeepTheirValueWhenSetByName) {
    const std::string warning = "Cvar_Set: t_locked is read-only\n";
    const char *const lines[] = {"t_locked elsewhere", "seta t_locked elsewhere", "seta T_LOCKED \"\""};
    for (const char *line : lines) {
        PrintCapture printed;
        zan::cCommands->Execute(line);
        EXPECT_STREQ("owner", cvar_t_locked.GetValue()) << line;
        // The warning spells the name as it was defined, even when the line says T_LOCKED.
        EXPECT_EQ(warning, printed.Text()) << line;
    }
    {
        PrintCapture printed;
        zan::cCvars->Set("t_locked", "x");
        zan::cCvars->Set("t_locked", 1);
        zan::cCvars->Set("t_locked", 1.0f);
        EXPECT_EQ(warning + warning + warning, printed.Text());
    }
    const char *setvar[] = {"game", "-setvar", "t_locked", "x"};
    const char *plus[] = {"game", "+t_locked", "x"};
    // The two arrays differ in length, so each is passed as a pointer together with its word
    // count.
    for (auto [argc, argv] : {std::pair{4, setvar}, std::pair{3, plus}}) {
        zan::cCommandLine->SetCommandLine(argc, argv);
        PrintCapture printed;
        // Init handles the -setvar pairs and InitParams the +name words. Both run for both command
        // lines, so one loop covers the two roads.
        zan::cCvars->Init();
        zan::cCvars->InitParams();
        EXPECT_STREQ("owner", cvar_t_locked.GetValue()) << argv[1];
        EXPECT_TRUE(printed.Has(zanColor::yellow, warning)) << argv[1];
    }
    // Removes the words before the local arrays they come from go out of scope, and keeps them
    // from later tests that call Init.
    zan::cCommandLine->SetCommandLine(0, nullptr);

    // The code that owns it still sets it, and a reset leaves it to that code.
    cvar_t_locked.Set("decided");
    zan::cCvars->ResetToDefaults();
    EXPECT_STREQ("decided", cvar_t_locked.GetValue());
    cvar_t_locked.Set("owner");

    // The base folder is decided at start-up, never by a setting.
    EXPECT_TRUE(zan::cvarBasePath.GetFlags() & CVF_READONLY);
}

namespace {
// Counts how often text from inside a value was run as a command; it must stay 0.
int injectedRuns = 0;
zanCommandItem cmd_t_injected("t_injected", [] { injectedRuns++; });
} // namespace

// config.cfg must give back every value exactly, and no value may end its line or its quotes.
TEST(Cvar, WrittenFileExecutesBackToTheSameValues) {
    // Each text holds something that could be lost or misread on the way: a quote that would close
    // the value, a separator or newline that would start a new command, or a backslash sequence
    // that looks like the writer's own escapes.
    const std::string awkward[] = {
        "plain",
        "",
        "  leading and trailing  ",
        "semi;colon",
        "quote\"inside",
        "x\"; t_injected; \"",
        "line\nbreak; t_injected",
        "tab\there\rcarriage",
        "C:\\games\\",
        "literal \\x41 and \\\\ and \\q",
        "caf\xc3\xa9",
        "%s%n",
    };
    char path[] = "/tmp/zan_cvar_configXXXXXX";
    // mkstemp creates the file under a unique name and opens it. Only the name is needed here, so
    // the descriptor is closed at once.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);

    injectedRuns = 0;
    for (const std::string &value : awkward) {
        cvar_t_saved.Set(value.c_str());
        cvar_t_ranged.Set("0.75");
        FILE *file = fopen(path, "w");
        ASSERT_NE(nullptr, file);
        zan::cCvars->WriteToFile(file);
        fclose(file);

        // Both values are changed after writing, so finding the old ones again can only come from
        // running the file.
        cvar_t_saved.Set("changed");
        cvar_t_ranged.Set("3");
        std::string text;
        file = fopen(path, "r");
        ASSERT_NE(nullptr, file);
        // c is an int so that EOF stays distinct from every byte value.
        for (int c = fgetc(file); c != EOF; c = fgetc(file)) {
            text += static_cast<char>(c);
        }
        fclose(file);

        PrintCapture printed;
        zan::cCommands->Execute(text.c_str());
        EXPECT_EQ(value, cvar_t_saved.GetValue());
        EXPECT_STREQ("0.75", cvar_t_ranged.GetValue()) << value; // the lines after it still ran
        // A yellow print would be a warning about a line the command system did not accept as it
        // was meant.
        for (const PrintCapture::printed_s &p : printed.Texts()) {
            EXPECT_FALSE(PrintCapture::SameColor(zanColor::yellow, p.color)) << value << ": " << p.text;
        }
        int savedLines = 0;
        // A newline in a value must be written as an escape, so the value still takes exactly one
        // line.
        for (const std::string &line : OwnSetaLines(text)) {
            savedLines += line.rfind("seta t_saved ", 0) == 0;
        }
        EXPECT_EQ(1, savedLines) << value;
    }
    EXPECT_EQ(0, injectedRuns);
    unlink(path);
    cvar_t_saved.Set("def");
    cvar_t_ranged.Set("0.5");
}

TEST(Cvar, ValueTooLongForOneCommandIsNotWritten) {
    // Too long for one command. The cvar is left out with a warning, and the others are still
    // written.
    const std::string huge(2000, 'v');
    cvar_t_saved.Set(huge.c_str());
    PrintCapture printed;
    zanStr written;
    zan::cCvars->WriteToString(written);
    EXPECT_TRUE(
        printed.Has(zanColor::yellow, "zanCvarManager::WriteToFile: value of t_saved is too long to save\n"));
    EXPECT_EQ(std::string::npos, std::string(written.c_str()).find("t_saved"));
    EXPECT_NE(std::string::npos, std::string(written.c_str()).find("seta t_ranged"));

    // The longest value that still fits one command is written and reads back.
    const std::string longest(1023 - 4 - 7, 'w'); // "seta" + "t_saved" + the value
    cvar_t_saved.Set(longest.c_str());
    // Emptied first, so that only the second writing is executed below.
    written = "";
    zan::cCvars->WriteToString(written);
    cvar_t_saved.Set("x");
    zan::cCommands->Execute(written.c_str());
    EXPECT_EQ(longest, cvar_t_saved.GetValue());
    cvar_t_saved.Set("def");
}

TEST(Cvar, QuoteValueEscapesOnlyWhatTheTokenizerCannotCarry) {
    struct Case {
        const char *value;
        const char *quoted;
    };
    // A quote and control characters become \x and two lower-case hex digits, so a newline is
    // \x0a; a backslash is doubled so that it cannot be taken for the start of an escape.
    // Semicolons are harmless inside quotes, and the bytes of the accented letter pass unchanged.
    const Case cases[] = {
        {"plain text; more", "plain text; more"},
        {"a\"b", "a\\x22b"},
        {"a\\b", "a\\\\b"},
        {"a\nb\tc\x1f", "a\\x0ab\\x09c\\x1f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Case &c : cases) {
        zanStr quoted;
        zanCvarManager::QuoteValue(c.value, quoted);
        EXPECT_STREQ(c.quoted, quoted.c_str()) << c.value;
        zanStr back;
        zanCvarManager::UnquoteValue(quoted.c_str(), back);
        EXPECT_STREQ(c.value, back.c_str()) << c.value;
    }
    // Hand-written text without the writer's escapes keeps its backslashes.
    const Case handWritten[] = {{"C:\\games\\", "C:\\games\\"}, {"\\q\\x4", "\\q\\x4"}, {"\\x00", "\\x00"}};
    // Here value is the input and quoted the expected result. \q is no escape and \x4 lacks its
    // second digit, so both stay; \x00 stays too, since decoding it would end the text early.
    for (const Case &c : handWritten) {
        zanStr back;
        zanCvarManager::UnquoteValue(c.value, back);
        EXPECT_STREQ(c.quoted, back.c_str()) << c.value;
    }
}

TEST(Cvar, SetvarPairsApplyBeforeAnyoneReadsTheCvars) {
    // Static, so the three stay registered after the test. They have no CVF_CONFIG and therefore
    // never appear in a written config.
    static zanCvar a("t_a", CVF_INT, "0", "");
    static zanCvar b("t_b", CVF_INT, "0", "");
    static zanCvar c("t_c", CVF_INT, "0", "");
    EXPECT_EQ(0, a.GetInt()); // cached before the command line is applied

    struct Case {
        std::vector<const char *> argv;
        int a, b, c;
        std::string printed;
    };
    // In the first case "-1" follows a name and is taken as its value, while "-window" stands
    // where a name is expected and ends the pairs, so t_c keeps 0. In the last case t_a is given 3
    // and then 4, and ends as 4.
    const Case cases[] = {
        {{"game", "-setvar", "t_a", "1", "T_B", "-1", "-window", "t_c", "5"},
         1,
         -1,
         0,
         "Cvar System Initialized\n"},
        {{"game", "-SETVAR", "t_nosuch", "3", "t_c", "4"},
         0,
         0,
         4,
         "Cvar_Set: variable t_nosuch not found\nCvar System Initialized\n"},
        // A name at the very end has no value: nothing is read past the command line.
        {{"game", "-setvar", "t_a", "2", "t_b"},
         2,
         0,
         0,
         "zanCvarManager::Init: -setvar t_b has no value\nCvar System Initialized\n"},
        {{"game", "-window"}, 0, 0, 0, "Cvar System Initialized\n"},
        // Each setting with a -setvar of its own: every one is read, the last word winning.
        {{"game", "-setvar", "t_a", "3", "-window", "-setvar", "t_b", "7", "-SetVar", "t_c", "8", "t_a", "4"},
         4,
         7,
         8,
         "Cvar System Initialized\n"},
    };
    for (const Case &k : cases) {
        // The cvars are shared by the cases; starting from 0 makes an expected 0 mean that the
        // command line did not set it.
        a.Set(0);
        b.Set(0);
        c.Set(0);
        zan::cCommandLine->SetCommandLine(static_cast<int>(k.argv.size()), k.argv.data());
        PrintCapture printed;
        zan::cCvars->Init();
        EXPECT_EQ(k.a, a.GetInt()) << k.argv[1];
        EXPECT_EQ(k.b, b.GetInt()) << k.argv[1];
        EXPECT_EQ(k.c, c.GetInt()) << k.argv[1];
        EXPECT_EQ(k.printed, printed.Text());
    }
    zan::cCommandLine->SetCommandLine(0, nullptr);
}

TEST(Cvar, PlusNameWordsSetVisibleCvars) {
    const char *argv[] = {"game", "+T_SAVED", "from plus", "+t_hidden", "9", "+t_ranged"};
    // "+t_ranged" is the last of the six words, so it has no value: it keeps 0.5 and causes a
    // warning. The hidden cvar ignores its 9 and stays at 3.
    zan::cCommandLine->SetCommandLine(6, argv);
    PrintCapture printed;
    zan::cCvars->InitParams();
    EXPECT_STREQ("from plus", cvar_t_saved.GetValue());
    EXPECT_EQ(3, cvar_t_hidden.GetInt());
    EXPECT_STREQ("0.5", cvar_t_ranged.GetValue());
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanCvarManager::InitParams: +t_ranged has no value\n"));
    zan::cCommandLine->SetCommandLine(0, nullptr);
    cvar_t_saved.Set("def");
}

TEST(Cvar, ResetToDefaultsResetsOnlyTheSavedSettings) {
    // The base path is read-only by name, but this sets it on the object. Like the other values
    // below, it differs from the default, so an unwanted reset would be noticed.
    zan::cvarBasePath.Set("/home/player/zan");
    cvar_t_saved.Set("changed");
    cvar_t_ranged.Set("2");
    cvar_t_unsaved.Set("run-time");
    cvar_t_hidden.Set("8");
    virtualStore = "77";
    cvar_t_watched.Set("5");
    // Zeroed after the Set above, which ran the callback itself.
    changes = 0;

    zan::cCvars->ResetToDefaults();
    EXPECT_STREQ("def", cvar_t_saved.GetValue());
    EXPECT_STREQ("0.5", cvar_t_ranged.GetValue());
    EXPECT_STREQ("/home/player/zan", zan::cvarBasePath.GetValue());
    EXPECT_STREQ("run-time", cvar_t_unsaved.GetValue());
    // t_hidden and t_virtual both carry CVF_CONFIG and still keep their values: a reset passes
    // over hidden and virtual cvars.
    EXPECT_EQ(8, cvar_t_hidden.GetInt());
    EXPECT_EQ("77", virtualStore);
    EXPECT_EQ(0, changes); // t_watched is not saved

    zan::cvarBasePath.Set("");
    cvar_t_unsaved.Set("keep");
    cvar_t_hidden.Set("3");
    cvar_t_watched.Set("1");
    virtualStore = "12";
}

TEST(Cvar, ResetToDefaultsRunsTheChangeCallbacks) {
    static int savedChanges = 0;
    static zanCvar watchedSaved("t_watchedsaved", CVF_INT | CVF_CONFIG, "4", "",
                                [](zanCvar &) { savedChanges++; });
    watchedSaved.Set("9");
    // Setting 9 has already called back once, so the count starts again here and the 1 below
    // belongs to the reset.
    savedChanges = 0;
    zan::cCvars->ResetToDefaults();
    EXPECT_EQ(4, watchedSaved.GetInt());
    EXPECT_EQ(1, savedChanges);
}

namespace {
zanCvar cvar_t_bound("t_bound", CVF_INT | CVF_CONFIG | CVF_LIMIT, "100", "A bound only the player raises");
zanCvar cvar_t_plain("t_plain", CVF_INT | CVF_CONFIG, "100", "No bound");
} // namespace

// A package's configuration may lower a bound, never raise it, and config.cfg keeps what the
// player had; the player's own lines and the command line raise it as before.
TEST(Cvar, PackageSettingsLowerBoundsButNeverRaiseOrSaveThem) {
    struct Case {
        const char *line;
        const char *value; // what holds while the package's setting is in force
        bool warned;
    };
    // The check works on the number and not on the text: 1e9 and a hex number are seen as raises,
    // and 100.5 is not cut down to 100. Every comparison with nan is false, so a plain test for
    // "greater than" would let it through; it must be refused all the same. An equal value passes,
    // and an empty one counts as 0.
    static const Case cases[] = {
        {"seta t_bound \"100000\"", "100", true}, {"seta t_bound \"2000000000\"", "100", true},
        {"seta t_bound \"1e9\"", "100", true},    {"seta t_bound \"0x7fffffff\"", "100", true},
        {"seta t_bound \"nan\"", "100", true},    {"seta t_bound \"inf\"", "100", true},
        {"seta t_bound \"100.5\"", "100", true},  {"t_bound 101", "100", true},
        {"seta t_bound \"50\"", "50", false},     {"seta t_bound \"100\"", "100", false},
        {"seta t_bound \"0\"", "0", false},       {"seta t_bound \"\"", "", false},
    };
    for (const Case &c : cases) {
        // Set outside a package's settings, so 100 counts as the player's own value, the one the
        // file must keep.
        cvar_t_bound.Set("100");
        zan::cCvars->BeginPackageSettings();
        PrintCapture printed;
        zan::cCommands->Execute(c.line);
        // The lowered value stays in force after this call; it ends only the time in which writes
        // count as the package's.
        zan::cCvars->EndPackageSettings();
        EXPECT_STREQ(c.value, cvar_t_bound.GetValue()) << c.line;
        EXPECT_EQ(c.warned,
                  printed.Has(zanColor::yellow,
                              "Cvar_Set: t_bound stays 100: a package may not raise it above 100\n"))
            << c.line;
        zanStr written;
        zan::cCvars->WriteToString(written);
        // With 50 in force the line still says 100, because a bound lowered by a package is not
        // saved.
        EXPECT_NE(std::string::npos, std::string(written.c_str()).find("seta t_bound \"100\"\n")) << c.line;
    }

    // The player's own raised value is what the file keeps under a package's lower one, and a
    // number set by name takes the same road.
    cvar_t_bound.Set("5000");
    zan::cCvars->BeginPackageSettings();
    zan::cCvars->Set("t_bound", 7);
    // 200 is far below the player's 5000 but above the 7 now in force, and it is refused. The
    // limit is the current value, so a package cannot take back its own lowering.
    zan::cCvars->Set("t_bound", 200.0f);
    zan::cCvars->EndPackageSettings();
    EXPECT_EQ(7, cvar_t_bound.GetInt());
    zanStr written;
    zan::cCvars->WriteToString(written);
    EXPECT_NE(std::string::npos, std::string(written.c_str()).find("seta t_bound \"5000\"\n"));

    // Outside a package's text the player decides: raised, saved.
    zan::cCommands->Execute("seta t_bound \"100000\"");
    EXPECT_EQ(100000, cvar_t_bound.GetInt());
    written = "";
    zan::cCvars->WriteToString(written);
    EXPECT_NE(std::string::npos, std::string(written.c_str()).find("seta t_bound \"100000\"\n"));

    // A setting that is no bound is the package's to give, as a first start's defaults are.
    zan::cCvars->BeginPackageSettings();
    // Without CVF_LIMIT a package may raise the value freely.
    zan::cCommands->Execute("seta t_plain \"100000\"");
    zan::cCvars->EndPackageSettings();
    EXPECT_EQ(100000, cvar_t_plain.GetInt());
    // Back to the defaults that the list in the WriteToString test expects.
    cvar_t_bound.Set("100");
    cvar_t_plain.Set("100");
}
