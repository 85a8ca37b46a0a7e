/*
 * Runs the definition managers end to end: a test packs small definition texts into an archive,
 * mounts it, loads it through a manager and compares what the lookups return with the expected
 * text. One kind of manager finds blocks by name, the other by number as well, and both hand out
 * dictionaries of key and value strings. Two helpers turn lookups and the list of loaded names
 * into plain strings. The archive has to be mounted before a load, and a print capture has to
 * exist before the call whose warnings it checks.
 */
#include "core/defManager.h"

#include "core/parser/parser.h"
#include "framework/array.h"
#include "framework/dict.h"
#include "framework/log.h"

#include "core/parser/parserFixture.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DefManagerTest = zanParserTest;

// The value a lookup sees, or a marker for a missing block or key.
std::string Value(const zanDict *block, const char *key) {
    // Tested before the key lookup, because several cases ask on purpose for blocks that do not
    // exist.
    if (block == nullptr) {
        return "<no block>";
    }
    zanStr value;
    // The text is copied into the returned std::string before the local value is destroyed.
    return block->GetString(key, value) ? value.c_str() : "<missing>";
}

// Keeps the manager's own order and its duplicates, so a name loaded twice appears twice in the
// result.
std::vector<std::string> Names(const zanDefManager &manager) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < manager.GetNames().Length(); i++) {
        names.push_back(manager.GetNames()[i].c_str());
    }
    return names;
}

TEST_F(DefManagerTest, NamedBlocksBecomeDictionaries) {
    zanTest::zipWriter zip;
    // The line with 3, 4.5 and punctuation stands between blocks and must start none: nothing from
    // it appears in the expected name list. In "short", 1 goes to a, and b meets the closing brace
    // with no value left to take.
    zip.Add("defs/named.txt", "pistol { damage 10 name \"Pistol\" }\n"
                              "\"big gun\" { damage 40 }\n"
                              "3 ; 4.5 ,\n"
                              "short { a 1 b }\n"
                              "twice { key first key second }\n"
                              "symbols { = \"{\" > 2 }\n");
    zip.Add("defs/open.txt", "pistol { damage 12 }\nunclosed { left 1 right\n");
    Mount(zip);
    // Both files go into the same manager, so the second load adds to the first. That is how
    // pistol from the second file comes to hide the earlier one, whose name key is then no longer
    // found.
    zanDefManager manager;
    manager.LoadFile("defs/named.txt");
    manager.LoadFile(zanStr("defs/open.txt"));

    struct valueCase_t {
        const char *block;
        const char *key;
        const char *expected;
    };
    const valueCase_t cases[] = {
        {"pistol", "damage", "12"}, // the later block of a name hides the earlier
        {"pistol", "name", "<missing>"},
        {"big gun", "damage", "40"},
        {"Big Gun", "damage", "<no block>"}, // lookups are case-sensitive
        {"big", "damage", "<no block>"},
        {"short", "a", "1"},
        {"short", "b", "<missing>"}, // a key without a value is dropped
        {"twice", "key", "second"},  // a repeated key: the later value is found
        {"symbols", "=", "{"},       // keys and values are token texts of any type
        {"symbols", ">", "2"},
        {"unclosed", "left", "1"}, // a block open at the end of the file keeps what it read
        {"unclosed", "right", "<missing>"},
    };
    for (const valueCase_t &c : cases) {
        EXPECT_EQ(c.expected, Value(manager.GetEntry(c.block), c.key)) << c.block << "." << c.key;
    }
    // Names stay in load order, and the hidden pistol is still listed beside the one that hides
    // it.
    EXPECT_EQ(
        std::vector<std::string>({"pistol", "big gun", "short", "twice", "symbols", "pistol", "unclosed"}),
        Names(manager));
    zanArray<zanStr> keys;
    manager.GetEntry("twice")->GetAllKeyNames(keys);
    EXPECT_EQ(2u, keys.Length()) << "both pairs are stored";
    // Pointers are compared, not contents: both overloads must return the very same dictionary.
    EXPECT_EQ(manager.GetEntry("pistol"), manager.GetEntry(zanStr("pistol")));
    EXPECT_EQ(nullptr, manager.GetEntry(static_cast<const char *>(nullptr)));
}

TEST_F(DefManagerTest, NumberedBlocksAreFoundByNumberAndByName) {
    zanTest::zipWriter zip;
    // After the quoted name is passed over, reading goes on token by token, so "skipped 7 { }"
    // inside it is taken for a block. Number 1 is given twice, by pistol and by near, and 2049 is
    // 2048 + 1, chosen to meet number 1 in the same bucket.
    zip.Add("defs/numbered.txt", "pistol 1 { damage 10 }\n"
                                 "shotgun 3 { damage 30 spread 4 }\n"
                                 "\"quoted\" 9 { skipped 7 { } }\n"
                                 "far 2049 { bucket 1 }\n"
                                 "near 1 { damage 11 }\n");
    Mount(zip);
    zanIndexDefManager manager;
    manager.LoadFile("defs/numbered.txt");

    EXPECT_EQ("30", Value(manager.GetEntry(3), "damage"));
    EXPECT_EQ("4", Value(manager.GetEntry("shotgun"), "spread"));
    // A block is stored once for each way of finding it, so pointers from the two lookups must not
    // be compared to tell whether they mean the same block.
    EXPECT_NE(manager.GetEntry(3), manager.GetEntry("shotgun")) << "two nodes";
    EXPECT_EQ("11", Value(manager.GetEntry(1), "damage")) << "the later block of a number";
    EXPECT_EQ("10", Value(manager.GetEntry("pistol"), "damage"));
    // As two numbers can share a bucket, a lookup has to compare the full number: 1 still finds
    // damage 11 while 2049 finds its own block.
    EXPECT_EQ("1", Value(manager.GetEntry(2049), "bucket")) << "shares bucket 1 with number 1";
    EXPECT_EQ(nullptr, manager.GetEntry(9)) << "a quoted name starts no block";
    EXPECT_NE(nullptr, manager.GetEntry(7)) << "but an identifier inside what follows it does";
    EXPECT_EQ("<no block>", Value(manager.GetEntry(-1), "damage"));
    EXPECT_EQ("<no block>", Value(manager.GetEntry(4), "damage"));
    EXPECT_EQ(2049, manager.FindHighestIndex());
    // Asserted rather than expected, because the next lines dereference the result.
    ASSERT_NE(nullptr, manager.GetHashKey(3));
    EXPECT_STREQ("shotgun", manager.GetHashKey(3)->name);
    EXPECT_EQ(3, manager.GetHashKey(3)->index);
    EXPECT_EQ(std::vector<std::string>({"pistol", "shotgun", "skipped", "far", "near"}), Names(manager))
        << "the key inside the skipped block reads as a block name of its own";

    // An empty manager and one holding just number 0 both report 0 as the highest index, so that
    // result alone cannot show whether anything is loaded; GetEntry(0) can.
    zanIndexDefManager empty;
    EXPECT_EQ(0, empty.FindHighestIndex());
    zanTest::zipWriter zero;
    zero.Add("defs/zero.txt", "only 0 { a 1 }\n");
    Mount(zero, "zero.qar");
    empty.LoadFile("defs/zero.txt");
    EXPECT_EQ(0, empty.FindHighestIndex());
    EXPECT_EQ("1", Value(empty.GetEntry(0), "a"));
}

TEST_F(DefManagerTest, SyntaxErrorsAreFatalWithFileLineAndColumn) {
    struct errorCase_t {
        bool numbered;
        const char *text;
        const char *message;
    };
    // The reported position is one past the one-character token that stopped the parse. In "bad {
    // a @ }" the @ is the ninth character and pos is 10; in "shotgun { a 1 }" the brace is the
    // ninth and pos is again 10.
    const errorCase_t cases[] = {
        {false, "good { a 1 }\nbad a 1 }\n",
         "defs/broken.txt : Expected {, but found: a (18 : 11)\n(line = 2, pos = 6)"},
        {false, "bad { a @ }\n", "defs/broken.txt : Unknown symbol: @\n(line = 1, pos = 10)"},
        {true, "shotgun { a 1 }\n", "defs/broken.txt : { is not a number\n(line = 1, pos = 10)"},
        {true, "shotgun 3 a 1 }\n",
         "defs/broken.txt : Expected {, but found: a (18 : 11)\n(line = 1, pos = 12)"},
    };
    for (const errorCase_t &c : cases) {
        zanTest::zipWriter zip;
        zip.Add("defs/broken.txt", c.text);
        Mount(zip, "broken.qar");
        std::string pattern;
        for (char ch : std::string(c.message)) {
            // The expected message is matched as a regular expression, so its special characters
            // are escaped: "(18 : 11)" becomes "\(18 : 11\)". Unescaped, the parentheses would
            // form a group and no longer match themselves.
            if (strchr(".[]{}()*+?^$|\\", ch) != nullptr) {
                pattern += '\\';
            }
            pattern += ch;
        }
        zanDefManager named;
        zanIndexDefManager numbered;
        // The load goes through a reference to the base class, so the numbered rules must take
        // effect even when the caller knows just the base type.
        zanDefManager &manager = c.numbered ? numbered : named;
        // The load runs in a child process, which is expected to end with the fatal exit code. The
        // test itself lives on and goes to the next case.
        EXPECT_EXIT(manager.LoadFile("defs/broken.txt"), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                    pattern)
            << c.text;
        // The next pass mounts a different text under the same archive name, so this one is
        // dropped first.
        zan::cPakFiles->Shutdown();
    }
}

TEST_F(DefManagerTest, MissingFilesLoadNothing) {
    zanTest::zipWriter zip;
    zip.Add("defs/present.txt", "present { a 1 }\n");
    Mount(zip);
    zanDefManager manager;
    PrintCapture printed;
    manager.LoadFile("defs/absent.txt");
    manager.LoadFile((base / "nowhere.txt").c_str(), true);
    manager.LoadFilesInDirectory("defs/none/", nullptr);
    EXPECT_EQ(0u, manager.GetNames().Length());
    // The comparison is exact, so it also proves that the missing loose file and the empty folder
    // print nothing.
    EXPECT_EQ("mcpp_setopencallback: defs/absent.txt not found\n", printed.Text())
        << "the parser's warning is the only trace";
    // The parser is shared, so a failed load must not leave a lexer open on it.
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
}

// With loose, a plain path read as it is: no base folder, no preprocessing.
TEST_F(DefManagerTest, LooseFilesAreReadAtTheirPlainPath) {
    const std::string path =
        base.Write("elsewhere/plain.txt", "plain { a 1 }\n#define LOOSE_VALUE 3\nafter { b LOOSE_VALUE }\n");
    zanDefManager manager;
    manager.LoadFile(path.c_str(), true);
    EXPECT_EQ("1", Value(manager.GetEntry("plain"), "a"));
    EXPECT_EQ("3", Value(manager.GetEntry("after"), "b")) << "the engine's own #define still applies";
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
}

TEST_F(DefManagerTest, FolderLoadsEveryFileThatNamesTheExtension) {
    zanTest::zipWriter zip;
    // The files differ in one respect each: a subfolder, a name with .txt in the middle, another
    // extension, and a folder outside the one loaded.
    zip.Add("defs/actors/a.txt", "a 1 { from a }\n");
    zip.Add("defs/actors/sub/b.txt", "b 2 { from b }\n");
    zip.Add("defs/actors/old.txt.bak", "old 3 { from bak }\n");
    zip.Add("defs/actors/c.def", "c 4 { from def }\n");
    zip.Add("defs/other/d.txt", "d 5 { from d }\n");
    Mount(zip);

    struct folderCase_t {
        const char *extension;
        std::vector<std::string> names;
    };
    // A null extension stands for .txt. The extension may occur anywhere in the name, which is why
    // old.txt.bak is loaded both for null and for .bak.
    const folderCase_t cases[] = {
        {nullptr, {"a", "b", "old"}},
        {".def", {"c"}},
        {".bak", {"old"}},
    };
    for (const folderCase_t &c : cases) {
        // A fresh manager for each case, since names would otherwise pile up from one load to the
        // next.
        zanIndexDefManager manager;
        manager.LoadFilesInDirectory("defs/actors/", c.extension);
        std::vector<std::string> names = Names(manager);
        // Sorted so that the test does not depend on the order in which the folder is listed.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(c.names, names) << (c.extension ? c.extension : "null");
    }

    // In loose mode the loose folder is listed too, and its copies win.
    SetDeveloper(true);
    WriteLoose("defs/actors/a.txt", "a 1 { from loose }\n");
    WriteLoose("defs/actors/e.txt", "e 6 { from e }\n");
    zanIndexDefManager loose;
    loose.LoadFilesInDirectory(zanStr("defs/actors/"), nullptr);
    EXPECT_EQ("loose", Value(loose.GetEntry(1), "from"));
    EXPECT_EQ("e", Value(loose.GetEntry("e"), "from"));
    EXPECT_EQ("b", Value(loose.GetEntry(2), "from"));

    // Listed from the loose folder only, but still opened through the package file system.
    SetDeveloper(false);
    zanIndexDefManager listedLoose;
    listedLoose.LoadFilesInDirectory("defs/actors/", nullptr, true);
    EXPECT_EQ("a", Value(listedLoose.GetEntry(1), "from")) << "read from the package outside loose mode";
    EXPECT_EQ("<no block>", Value(listedLoose.GetEntry(2), "from")) << "not listed";
    EXPECT_EQ("<no block>", Value(listedLoose.GetEntry(6), "from")) << "listed but only loose";
}

} // namespace

TEST_F(DefManagerTest, ALooseFileOverTheTextLimitIsRefusedNamingIt) {
    // The block takes 13 bytes and the spaces fill the whole limit: 16777216 + 13 = 16777229, the
    // size named in the warning.
    const std::string path = base.Write(
        "elsewhere/huge.txt", "huge { a 1 }\n" + std::string(size_t(zanPakFile::maxTextFileSize), ' '));
    zanDefManager manager;
    PrintCapture printed;
    manager.LoadFile(path.c_str(), true);
    // A valid block opens the file, so a load that read just the first part would list "huge". An
    // empty list shows that the file was refused as a whole.
    EXPECT_EQ(0u, manager.GetNames().Length());
    EXPECT_EQ("zanBinFile::OpenGeneric: " + path +
                  " is 16777229 bytes long, more than the 16777216 it may have; not read\n",
              printed.Text());
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
}

// The integer and float keys of a definition file take a whole finite decimal number in the
// key's range; anything else is refused with a warning naming the file, the entry and the key,
// and the key keeps its default. A number glued to letters ("1e999", "0x10") is one value, so
// the keys after it keep their own values.
TEST_F(DefManagerTest, NumbersOfADefinitionAreCheckedAndARefusedOneKeepsTheDefault) {
    struct numberCase_t {
        const char *text;
        bool taken;
        int asInt;     // when taken as an int key
        float asFloat; // when taken as a float key (-1: refused as a float too)
    };
    // The position of a row becomes the number in its entry name, and crate4 (3e9) and crate5
    // (99999999999) are used again after the loop, so new rows belong at the end. As an int key
    // 2.75 gives 2, the fraction being dropped.
    const numberCase_t cases[] = {
        {"nan", false, 0, -1.0f},       {"inf", false, 0, -1.0f},
        {"-infinity", false, 0, -1.0f}, {"1e999", false, 0, -1.0f},
        {"3e9", false, 0, 3.0e9f},      {"99999999999", false, 0, 99999999999.0f},
        {"0x10", false, 0, -1.0f},      {"12abc", false, 0, -1.0f},
        {"\"\"", false, 0, -1.0f},      {"-0", true, 0, 0.0f},
        {"40", true, 40, 40.0f},        {"-2147483648", true, INT32_MIN, -2147483648.0f},
        {"2.75", true, 2, 2.75f},       {"1e3", true, 1000, 1000.0f},
        {"\"7\"", true, 7, 7.0f},
    };
    std::string text;
    for (size_t i = 0; i < std::size(cases); i++) {
        // The second key guards against a split value: if 1e999 were read as 1 and e999, then e999
        // would become a key with impactType as its value, and the 3 would be lost.
        text += "crate" + std::to_string(i) + " { health " + cases[i].text + " impactType 3 }\n";
    }
    zanTest::zipWriter zip;
    zip.Add("defs/numbers.txt", text);
    Mount(zip);
    zanDefManager manager;
    manager.LoadFile("defs/numbers.txt");
    for (size_t i = 0; i < std::size(cases); i++) {
        const numberCase_t &c = cases[i];
        const std::string entry = "crate" + std::to_string(i);
        const zanDict *block = manager.GetEntry(entry.c_str());
        ASSERT_NE(nullptr, block) << c.text;
        zanStr stored;
        block->GetString("health", stored);
        std::string value = c.text;
        // Quotes belong to the file's syntax and are not stored, so "7" in quotes is expected back
        // as a bare 7.
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        EXPECT_EQ(value, stored.c_str()) << "read whole";
        int impact = 0;
        EXPECT_TRUE(block->GetInt("impactType", impact, 0));
        EXPECT_EQ(3, impact) << c.text << ": the next key keeps its value";

        PrintCapture printed;
        int health = 0;
        // The call returns true for a refused number too, because the key exists. A caller learns
        // of the refusal from the default value and the warning, not from the result.
        EXPECT_TRUE(block->GetInt("health", health, 100));
        EXPECT_EQ(c.taken ? c.asInt : 100, health) << c.text;
        const std::string warning =
            "defs/numbers.txt, entry " + entry + ": health \"" + value +
            "\" is not a number from -2147483648 to 2147483647; the default 100 is kept\n";
        EXPECT_EQ(c.taken ? "" : warning, printed.Text()) << c.text;

        PrintCapture printedFloat;
        float scale = 0.0f;
        block->GetFloat("health", scale, 1.5f);
        // Minus one marks a refusal, so no row can use it as a real float value.
        const bool floatTaken = c.asFloat != -1.0f;
        EXPECT_FLOAT_EQ(floatTaken ? c.asFloat : 1.5f, scale) << c.text;
        EXPECT_EQ(floatTaken ? ""
                             : "defs/numbers.txt, entry " + entry + ": health \"" + value +
                                   "\" is not a finite number; the default 1.5 is kept\n",
                  printedFloat.Text())
            << c.text;
    }
    // The narrower types have their own ranges.
    PrintCapture printed;
    short small = 0;
    // 99999999999 lies far outside the range of a short, and the warning must give the limits of
    // the type asked for, not those of int.
    manager.GetEntry("crate5")->GetInt("health", small, 9);
    EXPECT_EQ(9, small);
    EXPECT_NE(std::string::npos,
              printed.Text().find("is not a number from -32768 to 32767; the default 9 is kept"));
    unsigned wide = 0;
    EXPECT_TRUE(manager.GetEntry("crate4")->GetInt("health", wide, 1u));
    EXPECT_EQ(3000000000u, wide) << "3e9 fits an unsigned key";
}

// A numbered list's refused number is warned of by its own key and read as 0, so the values after
// it keep their places.
TEST_F(DefManagerTest, NumberedListsOfADefinitionAreCheckedInPlace) {
    zanTest::zipWriter zip;
    zip.Add("defs/hubs.txt",
            "hub { mapid_1 4 mapid_2 70000 mapid_3 6 maxDistance_1 nan maxDistance_2 2.5 }\n");
    Mount(zip);
    zanDefManager manager;
    manager.LoadFile("defs/hubs.txt");
    const zanDict *hub = manager.GetEntry("hub");
    ASSERT_NE(nullptr, hub);
    PrintCapture printed;
    zanArray<short> maps;
    // The list is asked for by the name without its number, and one refused element does not make
    // the call fail: 70000 is above 32767, so the second place holds 0 and 6 stays third.
    EXPECT_TRUE(hub->GetInt16List("mapid", maps));
    ASSERT_EQ(3u, maps.Length());
    EXPECT_EQ(4, maps[0]);
    EXPECT_EQ(0, maps[1]);
    EXPECT_EQ(6, maps[2]);
    zanArray<float> distances;
    EXPECT_TRUE(hub->GetFloatList("maxDistance", distances));
    ASSERT_EQ(2u, distances.Length());
    EXPECT_EQ(0.0f, distances[0]);
    EXPECT_EQ(2.5f, distances[1]);
    // One capture spans both list reads, so the warnings come in the order of the two calls.
    EXPECT_EQ(
        "defs/hubs.txt, entry hub: mapid_2 \"70000\" is not a number from -32768 to 32767; the default 0 "
        "is kept\n"
        "defs/hubs.txt, entry hub: maxDistance_1 \"nan\" is not a finite number; the default 0 is kept\n",
        printed.Text());
}
