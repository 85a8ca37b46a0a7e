/*
 * Tests the package file system through its concrete class: mounting archives, finding, reading
 * and listing entries, choosing packages from the command line, and reading loose files. A test
 * writes archives and loose files into a temporary base folder, mounts packages with LoadZipFile
 * or LoadUserFiles, and compares what ReadFile and Names give back. Packages are searched newest
 * first, with loose files ahead of them when loose reading is on. Command line switches belong to
 * one file system object, so SetArgs makes a new one, while the cvars are global and are reset
 * around each test. Fatal errors and calls that might hang run in forked children.
 */
#include "core/qar/pakFileLocal.h"

#include "core/commandLine.h"
#include "framework/array.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"

#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bytes that cross the reader's 64 KiB chunks and hold every byte value.
std::string PatternBytes(size_t count) {
    std::string bytes(count, '\0');
    // The fixed seed makes the bytes a function of the count alone, so a test can call this again
    // for the expected contents instead of keeping a copy.
    uint32_t state = 12345;
    for (size_t i = 0; i < count; i++) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods, which would make the data easy to compress.
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// What ReadFile returns for a file that cannot be read. It differs from the empty string, which is
// the result for a file of zero length, and no test here stores it as contents.
const char *const MISSING = "<missing>";

// The file as OpenFile gives it, checked for its terminator, and freed again.
std::string ReadFile(const zanPakFile &pak, const char *name, zanHeapBlock &zone = zan::hb_static) {
    // A non-null start value shows whether OpenFile really writes null on failure; starting from
    // null, the check below would pass even if the pointer were left alone.
    unsigned char *data = reinterpret_cast<unsigned char *>(1);
    const uint64_t size = pak.OpenFile(name, &data, zone);
    if (size == zanPakFile::nosize) {
        EXPECT_EQ(nullptr, data) << name;
        return MISSING;
    }
    EXPECT_NE(nullptr, data) << name;
    // The expectation above does not stop the function, so this return keeps a null buffer from
    // being read.
    if (data == nullptr) {
        return MISSING;
    }
    // The terminator lies one past the reported size: for a size of 8 the buffer holds at least 9
    // bytes, and data[8] is 0.
    EXPECT_EQ(0, data[size]) << name << " is NUL-terminated";
    // Built from the size, not up to the first NUL, because binary entries hold zero bytes.
    std::string bytes(reinterpret_cast<const char *>(data), static_cast<size_t>(size));
    zanFree(data);
    return bytes;
}

// Keeps order and repeats, so a comparison with an expected vector checks the search order and
// duplicate names as well as membership.
std::vector<std::string> Names(const zanArray<zanStr> &list) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < list.Length(); i++) {
        names.push_back(list[i].c_str());
    }
    return names;
}

// Gives each test a temporary base folder and a file system object with nothing mounted. Tests
// mount by hand, and change the command line through SetArgs, which also replaces the object.
class PakFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Forked at the check, so the child uses the parent's folder: a re-run child would lay
        // out a folder of its own and end (through the fatal error) without removing it.
        GTEST_FLAG_SET(death_test_style, "fast");
        // The cvars outlive a test, so the base folder is set again each time; a test that changes
        // it need not put it back.
        zan::cvarBasePath.Set(base.Path().c_str());
        zan::cvarDeveloper.Set("0");
        zanPakFileLocal::cvarRamDisk.Set("0");
        // Makes the first file system object, with a command line of just the program name.
        SetArgs({});
    }
    void TearDown() override {
        // Unmounts first; then the global switches and command line go back to their plain values,
        // so that nothing set here reaches a later test.
        pak->Shutdown();
        zan::cvarDeveloper.Set("0");
        zanPakFileLocal::cvarRamDisk.Set("0");
        SetArgs({});
    }

    // A new command line, and a new file system object to read it: the switches are looked
    // up once per object.
    void SetArgs(const std::vector<std::string> &args) {
        // The first element stands for the program name, as in argv, so the arguments under test
        // start at index 1.
        arguments = {"zan"};
        arguments.insert(arguments.end(), args.begin(), args.end());
        pointers.clear();
        // Pointers are taken only once the strings are complete. Growing the vector moves its
        // strings, and a short string keeps its characters inside itself, so earlier pointers
        // would dangle.
        for (const std::string &a : arguments) {
            pointers.push_back(a.c_str());
        }
        zan::cCommandLine->SetCommandLine(static_cast<int>(pointers.size()), pointers.data());
        // Empty on the first call, from SetUp. Later the old object is shut down before it is
        // replaced, and with it go its mounted packages: a test that calls SetArgs must mount
        // again afterwards.
        if (pak) {
            pak->Shutdown();
        }
        pak = std::make_unique<zanPakFileLocal>();
    }

    // Writes the archive without mounting it and returns its full path. Folders such as "mods" are
    // made on the way, and an existing file of that name is written anew.
    std::string WritePackage(const std::string &relative, zanTest::zipWriter &zip) {
        const std::string path = base / relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(zip.WriteTo(path)) << path;
        return path;
    }

    zanTestFolder base;
    std::unique_ptr<zanPakFileLocal> pak;
    // The strings and the pointers into them are members, so the argument array stays valid after
    // SetArgs returns, until the next call.
    std::vector<std::string> arguments;
    std::vector<const char *> pointers;
};

} // namespace

TEST_F(PakFileTest, SearchOrderOfLooseFilesModsCommandLineAndGame) {
    // defs/mapInfo.txt is everywhere; each further name is held by fewer places, so each
    // column shows which place wins among those that have it.
    const std::vector<std::pair<std::string, std::vector<std::string>>> packages = {
        {"game.qar", {"defs/mapInfo.txt", "cmdAndGame.txt", "gameOnly.txt"}},
        {"cmd1.qar", {"defs/mapInfo.txt", "cmdAndGame.txt", "bothCmd.txt"}},
        {"cmd2.qar", {"defs/mapInfo.txt", "bothCmd.txt"}},
        {"mods/a.qar", {"defs/mapInfo.txt", "bothMods.txt"}},
        {"mods/b.qar", {"defs/mapInfo.txt", "bothMods.txt"}},
    };
    // Each entry's contents are the path of its package, so the text read back names the place
    // that won.
    for (const auto &[path, names] : packages) {
        zanTest::zipWriter zip;
        for (const std::string &name : names) {
            zip.Add(name, path);
        }
        WritePackage(path, zip);
    }
    base.Write("defs/mapInfo.txt", "loose");
    base.Write("looseOnly.txt", "loose");
    const std::string cmd1 = base / "cmd1.qar";
    const std::string cmd2 = base / "cmd2.qar";

    struct Case {
        const char *developer;
        std::vector<std::string> args;
        const char *mapInfo;
        const char *looseOnly;
        const char *cmdAndGame;
    };
    // The rows show the order loose, mods/, command line, game.qar. Loose files are read in
    // developer mode unless -workshop is given, and -runmap turns them on whatever the other two
    // say. With -file, cmdAndGame.txt comes from cmd1.qar, yet defs/mapInfo.txt still comes from
    // mods/b.qar.
    const Case cases[] = {
        {"0", {}, "mods/b.qar", MISSING, "game.qar"},
        {"1", {}, "loose", "loose", "game.qar"},
        {"1", {"-workshop"}, "mods/b.qar", MISSING, "game.qar"},
        {"0", {"-runmap", "m01"}, "loose", "loose", "game.qar"},
        {"1", {"-workshop", "-runmap", "m01"}, "loose", "loose", "game.qar"},
        {"0", {"-file", cmd1, cmd2}, "mods/b.qar", MISSING, "cmd1.qar"},
        {"1", {"-file", cmd1, cmd2}, "loose", "loose", "cmd1.qar"},
        {"0", {cmd1}, "mods/b.qar", MISSING, "cmd1.qar"},
    };
    for (const Case &c : cases) {
        std::string label = std::string("developer ") + c.developer;
        for (const std::string &a : c.args) {
            label += " " + a;
        }
        SCOPED_TRACE(label);
        // The object is new for each row, so the switches of the row before are gone. The game
        // package is mounted before the user's files, which must be searched ahead of it.
        zan::cvarDeveloper.Set(c.developer);
        SetArgs(c.args);
        pak->LoadZipFile("game.qar", true, false);
        pak->LoadUserFiles();
        EXPECT_EQ(c.mapInfo, ReadFile(*pak, "defs/mapInfo.txt"));
        EXPECT_EQ(c.looseOnly, ReadFile(*pak, "looseOnly.txt"));
        EXPECT_EQ(c.cmdAndGame, ReadFile(*pak, "cmdAndGame.txt"));
        EXPECT_EQ("game.qar", ReadFile(*pak, "gameOnly.txt"));
        EXPECT_EQ("mods/b.qar", ReadFile(*pak, "bothMods.txt")) << "the mod listed later wins";
        // Picks the two rows with -file and two packages. The -workshop -runmap row also has three
        // arguments but mounts neither package, so the first argument is checked too.
        if (c.args.size() == 3 && c.args[0] == "-file") {
            EXPECT_EQ("cmd2.qar", ReadFile(*pak, "bothCmd.txt")) << "the package given last wins";
        }
        // Where each file is said to come from is where its bytes were read from.
        for (const char *name : {"defs/mapInfo.txt", "looseOnly.txt", "cmdAndGame.txt", "gameOnly.txt",
                                 "bothMods.txt", "nowhere.txt"}) {
            const std::string read = ReadFile(*pak, name);
            // The expected source follows from the contents: "loose" and "game.qar" name their own
            // kinds, MISSING means none, and any other package path is user content.
            const fileSource_e source = read == MISSING      ? FILESOURCE_NONE
                                        : read == "loose"    ? FILESOURCE_LOOSE
                                        : read == "game.qar" ? FILESOURCE_GAME
                                                             : FILESOURCE_USER;
            EXPECT_EQ(source, pak->SourceOf(name)) << name << " read from " << read;
        }
        EXPECT_EQ(std::string(c.looseOnly) != MISSING, pak->FileExists("looseOnly.txt"));
        EXPECT_TRUE(pak->FileExists("gameOnly.txt"));
        EXPECT_FALSE(pak->FileExists("nowhere.txt"));
    }
}

// The packages the player adds, from mods/ or the command line, are the user's content: a
// listing of user content holds their entries and none of game.qar's, and each entry names the
// package it is read from.
TEST_F(PakFileTest, ThePlayersOwnPackagesAreUserContent) {
    const std::pair<const char *, const char *> packages[] = {
        {"game.qar", "maps/demo.map"}, {"mods/m.qar", "maps/mod.map"}, {"cmd.qar", "maps/cmd.map"}};
    for (const auto &[path, entry] : packages) {
        zanTest::zipWriter zip;
        zip.Add(entry, path);
        WritePackage(path, zip);
    }
    zan::cvarDeveloper.Set("0");
    // The package follows -workshop directly and must still count: that switch takes no value, so
    // the path is not swallowed as one.
    SetArgs({"-workshop", base / "cmd.qar"});
    pak->LoadZipFile("game.qar", true, false);
    pak->LoadUserFiles();
    zanArray<zanStr> list;
    pak->GetMatchingFiles(list, ".map", FILEMATCH_CONTAINS, true);
    // Search order again, mods/ ahead of the command line. The game's demo.map also contains
    // ".map", and is left out only because user content was asked for.
    EXPECT_EQ((std::vector<std::string>{"maps/mod.map", "maps/cmd.map"}), Names(list));
    ASSERT_NE(nullptr, pak->PackageOf("maps/mod.map"));
    // Only the end of the path is looked for, since the temporary base folder in front of it
    // differs from run to run.
    EXPECT_NE(nullptr, strstr(pak->PackageOf("maps/mod.map"), "mods/m.qar"));
    EXPECT_NE(nullptr, strstr(pak->PackageOf("maps/demo.map"), "game.qar"));
    EXPECT_EQ(nullptr, pak->PackageOf("maps/none.map"));
}

TEST_F(PakFileTest, CommandLinePackagesAreChosenByFileOrByName) {
    for (const char *name : {"maps.QAR", "x.qar.bak", "x.Qar", "a.qar", "b.qar"}) {
        zanTest::zipWriter zip;
        // The contents play no part here; the test looks at which packages get mounted, as GetMods
        // names them.
        zip.Add(std::string(name) + ".txt", name);
        WritePackage(name, zip);
    }
    struct Case {
        std::vector<std::string> args;
        const char *mods;
    };
    // Without -file, "x.qar.bak" counts because it contains ".qar", while "x.Qar" is neither all
    // lower nor all upper case. After -file the name no longer matters, but the next argument
    // starting with "-" or "+" ends the list.
    const Case cases[] = {
        // Without -file every argument naming a package in lower or upper case counts.
        {{base / "maps.QAR", base / "x.qar.bak", base / "x.Qar", "-window"}, "maps.QAR,x.qar.bak"},
        // With -file, the arguments up to the next switch, whatever they are called.
        {{"-file", base / "a.qar", base / "x.Qar", "-runmap", "m01.qar"}, "a.qar,x.Qar"},
        {{"-file", base / "b.qar", "+set", base / "a.qar"}, "b.qar"},
        {{"-file"}, ""},
        // A switch's value is no package, whatever it is called: a base folder "run.qar-7" once
        // ended the start as a package that could not be found.
        {{"-basepath", base / "x.qar.bak", base / "a.qar", "-runmap", "maps.QAR", "-window", base / "b.qar"},
         "a.qar,b.qar"},
        {{"-setvar", "g_x", base / "x.qar.bak", "-width", base / "a.qar", base / "b.qar"}, "b.qar"},
        // A -setvar takes two values, no more: a package named after them is one.
        {{"-setvar", "g_x", "1", base / "a.qar"}, "a.qar"},
    };
    for (const Case &c : cases) {
        // A new object for each row starts with no packages, so GetMods names just those this
        // row's command line chose.
        SetArgs(c.args);
        pak->LoadUserFiles();
        zanStr mods;
        pak->GetMods(mods, ',');
        EXPECT_STREQ(c.mods, mods.c_str()) << c.args[0];
    }
}

TEST_F(PakFileTest, GetModsNamesPackagesOldestFirstWithoutGameQar) {
    zanTest::zipWriter zip;
    zip.Add("x.txt", "x");
    WritePackage("game.qar", zip);
    WritePackage("a.qar", zip);
    WritePackage("b.qar", zip);
    pak->LoadZipFile("game.qar", true, false);
    pak->LoadZipFile("a.qar", true, false);
    pak->LoadZipFile("b.qar", true, false);
    // The old text must be replaced, not added to. The names come without their folders, and
    // game.qar is left out although it was mounted first.
    zanStr mods("stale");
    pak->GetMods(mods, ',');
    EXPECT_STREQ("a.qar,b.qar", mods.c_str());
    EXPECT_STREQ("", pak->GetDigest());

    // Each of these names has 65 characters, so the joined list would grow from 11 to 143. The
    // fixed text must then replace the whole list; a list cut off in the middle would name a
    // package that does not exist.
    const std::string longName(60, 'm');
    WritePackage(longName + "1.qar", zip);
    WritePackage(longName + "2.qar", zip);
    pak->LoadZipFile((longName + "1.qar").c_str(), true, false);
    pak->LoadZipFile((longName + "2.qar").c_str(), true, false);
    pak->GetMods(mods, ',');
    EXPECT_STREQ("[MODLIST TOO LARGE]", mods.c_str());
}

TEST_F(PakFileTest, StoredAndDeflatedEntriesReadBackByteForByte) {
    // 204817 bytes are three full chunks of 65536 and a rest of 8209, so a reader that drops or
    // repeats a partial chunk is caught.
    const std::string big = PatternBytes(200 * 1024 + 17);
    // One repeated letter deflates to very little, so a small input has to fill more than two
    // chunks of output.
    const std::string text(150 * 1024, 'a');
    zanTest::zipWriter zip;
    zip.Add("stored.bin", big, zanTest::zipWriter::STORED);
    zip.Add("deflated.bin", big, zanTest::zipWriter::DEFLATED);
    zip.Add("deflated.txt", text, zanTest::zipWriter::DEFLATED);
    zip.Add("tiny.txt", "x", zanTest::zipWriter::STORED);
    zip.Add("empty.txt", "", zanTest::zipWriter::STORED);
    zip.Add("emptyDeflated.txt", "", zanTest::zipWriter::DEFLATED);
    zip.Add("folder/", "", zanTest::zipWriter::STORED);
    WritePackage("game.qar", zip);
    pak->LoadZipFile("game.qar", true, false);

    // Compared inside EXPECT_TRUE so that a mismatch does not print some 200 KiB of bytes into the
    // log.
    EXPECT_TRUE(ReadFile(*pak, "stored.bin") == big);
    EXPECT_TRUE(ReadFile(*pak, "deflated.bin") == big);
    EXPECT_TRUE(ReadFile(*pak, "deflated.txt") == text);
    EXPECT_EQ("x", ReadFile(*pak, "tiny.txt"));

    for (const char *name : {"empty.txt", "emptyDeflated.txt"}) {
        unsigned char *data = nullptr;
        // Zero is a successful size, distinct from nosize. The buffer still has to be freed by the
        // caller, although the file has no contents.
        EXPECT_EQ(0u, pak->OpenFile(name, &data, zan::hb_static)) << name;
        ASSERT_NE(nullptr, data) << "a zero-length entry still gives a one-byte buffer";
        EXPECT_EQ(0, data[0]);
        zanFree(data);
    }
}

TEST_F(PakFileTest, LookupIgnoresCaseButNotSlashes) {
    zanTest::zipWriter zip;
    zip.Add("defs/mapInfo.txt", "packaged");
    zip.Add("dup.txt", "first");
    zip.Add("DUP.TXT", "second");
    // 0xC9 and 0xE9 are the upper and lower case of one letter in Latin-1; the two last rows of
    // the table show that they stay different bytes here.
    zip.Add("caf\xC9.txt", "upper");
    WritePackage("game.qar", zip);
    // Written before the table is read, yet not found by its first rows: developer mode is off, so
    // the answers come from the package.
    base.Write("defs/mapInfo.txt", "loose");
    pak->LoadZipFile("game.qar", true, false);

    struct Case {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"defs/mapInfo.txt", "packaged"},
        {"DEFS/MapInfo.TXT", "packaged"},
        {"defs\\mapInfo.txt", MISSING}, // names in packages are not normalised
        {"./defs/mapInfo.txt", MISSING},
        {"Dup.Txt", "first"}, // the earlier of two entries differing in case wins
        {"CAF\xC9.TXT", "upper"},
        {"caf\xE9.txt", MISSING}, // only ASCII letters fold
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, ReadFile(*pak, c.name)) << c.name;
    }

    // The same object answers differently at once, so the developer cvar is read at each lookup,
    // unlike the command line switches. Now the backslash name succeeds, through the loose file.
    zan::cvarDeveloper.Set("1");
    EXPECT_EQ("loose", ReadFile(*pak, "defs\\mapInfo.txt")) << "the loose path is normalised";
}

TEST_F(PakFileTest, EveryCallerOwnsItsBuffer) {
    zanTest::zipWriter zip;
    zip.Add("shared.txt", "contents of the shared file");
    WritePackage("game.qar", zip);
    pak->LoadZipFile("game.qar", true, false);

    unsigned char *first = nullptr;
    unsigned char *second = nullptr;
    // Two different zones for one entry, so that purging the first caller's zone cannot reach the
    // second caller's buffer.
    const uint64_t size = pak->OpenFile("shared.txt", &first, zan::hb_world);
    ASSERT_EQ(size, pak->OpenFile("shared.txt", &second, zan::hb_model));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // One holder purging its zone or freeing its copy leaves the other's intact (under ASan a
    // shared buffer would show as a use after free here).
    zanPurge(zan::hb_world);
    EXPECT_EQ("contents of the shared file", std::string(reinterpret_cast<char *>(second), size));
    zanFree(second);
    // Reading once more after both copies are gone shows that the mounted package did not depend
    // on either of them.
    EXPECT_EQ("contents of the shared file", ReadFile(*pak, "shared.txt"));
}

TEST_F(PakFileTest, DamagedOrAbsurdEntriesAreRefusedWithoutContents) {
    const std::string big = PatternBytes(4096);
    zanTest::zipWriter zip;
    // The order of the Add calls matters: the layout indexes below are positions in it, 0 for
    // good.bin up to 3 for huge.bin.
    zip.Add("good.bin", big, zanTest::zipWriter::STORED);
    zip.Add("corrupt.bin", big, zanTest::zipWriter::DEFLATED);
    zip.Add("short.bin", big, zanTest::zipWriter::STORED);
    zip.Add("huge.bin", big, zanTest::zipWriter::STORED);
    std::string image = zip.Image();
    const zanTest::zipWriter::layout_s layout = zip.Layout();
    // Damaged deflate data: a run of 0xFF bytes is an invalid block type.
    const size_t corruptData = layout.localHeaders[1] + 30 + strlen("corrupt.bin");
    for (size_t i = 0; i < 64; i++) {
        // Deflate reads bits from the low end: the first marks the final block, the next two give
        // the type, and 11 is the reserved one.
        image[corruptData + i] = static_cast<char>(0xFF);
    }
    // The directory claims more bytes than the entry holds (uncompressed size at +24).
    zanTest::zipWriter::Patch32(image, layout.centralHeaders[2] + 24, 8192);
    // The local header holds the same size at +22. Both are changed, so the refusal cannot come
    // from a mere disagreement between the two headers.
    zanTest::zipWriter::Patch32(image, layout.localHeaders[2] + 22, 8192);
    // A size no file of the game has: it must not become an allocation.
    zanTest::zipWriter::Patch32(image, layout.centralHeaders[3] + 24, 0xFFFFFFFFu);
    zanTest::zipWriter::Patch32(image, layout.localHeaders[3] + 22, 0xFFFFFFFFu);
    ASSERT_TRUE(zanTest::zipWriter::WriteFile(base / "game.qar", image));
    pak->LoadZipFile("game.qar", true, false);

    for (const char *name : {"corrupt.bin", "short.bin", "huge.bin"}) {
        EXPECT_EQ(MISSING, ReadFile(*pak, name)) << name;
        // Existence is decided from the directory, without reading the data, so FileExists may say
        // yes where OpenFile gives nothing.
        EXPECT_TRUE(pak->FileExists(name)) << name << " is listed, just not readable";
    }
    EXPECT_TRUE(ReadFile(*pak, "good.bin") == big) << "the package stays usable";
}

TEST_F(PakFileTest, ADirectoryThatBreaksOffKeepsTheEntriesBefore) {
    zanTest::zipWriter zip;
    for (const char *name : {"one.txt", "two.txt", "three.txt", "four.txt"}) {
        zip.Add(name, name);
    }
    std::string image = zip.Image();
    // Overwrites the signature of the third directory record. The fourth is intact, but records
    // are found by walking from one to the next, so it is lost as well.
    zanTest::zipWriter::Patch32(image, zip.Layout().centralHeaders[2], 0x12345678);
    ASSERT_TRUE(zanTest::zipWriter::WriteFile(base / "game.qar", image));
    pak->LoadZipFile("game.qar", true, false);
    EXPECT_EQ("one.txt", ReadFile(*pak, "one.txt"));
    EXPECT_EQ("two.txt", ReadFile(*pak, "two.txt"));
    EXPECT_EQ(MISSING, ReadFile(*pak, "three.txt"));
    EXPECT_EQ(MISSING, ReadFile(*pak, "four.txt"));
    ASSERT_NE(nullptr, pak->GetPackages());
    // The count comes from the end record, which was not touched. Code that walks the table up to
    // numFiles therefore meets two empty slots, and the listing below must leave them out.
    EXPECT_EQ(4u, pak->GetPackages()->numFiles) << "the announced count; the rest stay empty";
    zanArray<zanStr> list;
    pak->GetMatchingFiles(list, "", FILEMATCH_CONTAINS, false);
    EXPECT_EQ((std::vector<std::string>{"one.txt", "two.txt"}), Names(list));
}

TEST_F(PakFileTest, EntryNamesAtTheLengthLimit) {
    const std::string longest = std::string(507, 'n') + ".txt"; // 511 bytes: fits with its terminator
    // One byte more, 512 in all, leaves no room for the terminator.
    const std::string tooLong = std::string(508, 'n') + ".txt";
    // At 1204 bytes this name is more than twice the limit. The step to the next record must use
    // the name's full length, not the part that would fit, or after.txt is never reached.
    const std::string far = std::string(1200, 'f') + ".txt";
    zanTest::zipWriter zip;
    zip.Add("before.txt", "before");
    zip.Add(longest, "longest");
    zip.Add(tooLong, "too long");
    zip.Add(far, "far too long");
    zip.Add("after.txt", "after");
    WritePackage("game.qar", zip);
    pak->LoadZipFile("game.qar", true, false);

    EXPECT_EQ("before", ReadFile(*pak, "before.txt"));
    EXPECT_EQ("longest", ReadFile(*pak, longest.c_str()));
    EXPECT_EQ(MISSING, ReadFile(*pak, tooLong.c_str()));
    // The first 511 bytes of the long name are what a cut copy would hold. Asking for exactly them
    // must fail, or one file could answer for another.
    EXPECT_EQ(MISSING, ReadFile(*pak, tooLong.substr(0, 511).c_str())) << "never matched by its cut prefix";
    EXPECT_EQ(MISSING, ReadFile(*pak, far.c_str()));
    EXPECT_EQ("after", ReadFile(*pak, "after.txt")) << "the walk goes on past skipped entries";
}

TEST_F(PakFileTest, BucketCountsAndTheNameHash) {
    struct SizeCase {
        uint32_t numFiles;
        uint32_t buckets;
    };
    // The count is the smallest power of two above the number of files, capped at 32768: 3 files
    // give 4 buckets, 4 give 8, and 65535 would need 65536 but stay at the cap. Zero files still
    // get one bucket.
    const SizeCase sizes[] = {{0, 1},  {1, 2},         {2, 4},         {3, 4},         {4, 8},        {7, 8},
                              {8, 16}, {16383, 16384}, {16384, 32768}, {20000, 32768}, {65535, 32768}};
    for (const SizeCase &c : sizes) {
        EXPECT_EQ(c.buckets, zanPakFileLocal::HashSizeFor(c.numFiles)) << c.numFiles;
    }

    // Letters fold; bytes above 0x7F add their signed value and never fold.
    EXPECT_EQ(zanPakFileLocal::HashFileName("defs/mapinfo.txt", 1 << 15),
              zanPakFileLocal::HashFileName("DEFS/MapInfo.TXT", 1 << 15));
    // "A" folds to "a", whose code is 97. With a single character nothing has been multiplied yet,
    // so the hash is the code itself.
    EXPECT_EQ(97u, zanPakFileLocal::HashFileName("A", 1 << 15));
    // 0xE9 is -23 as a signed char, which masks to 32745; 0xC9 is -55 and gives 32713. The two
    // results differ, so the bytes are not folded together.
    EXPECT_EQ(static_cast<uint32_t>(-23) & 0x7FFF, zanPakFileLocal::HashFileName("\xE9", 1 << 15));
    EXPECT_EQ(static_cast<uint32_t>(-55) & 0x7FFF, zanPakFileLocal::HashFileName("\xC9", 1 << 15));
    // Each step multiplies by 65599 and adds the next character: 97 * 65599 - 23 is 6363080, whose
    // low 8 bits are 200. Masking picks the bucket, which is why the number of buckets must be a
    // power of two.
    EXPECT_EQ((97u * 65599u + static_cast<uint32_t>(-23)) & 0xFF,
              zanPakFileLocal::HashFileName("a\xE9", 256));
    // One bucket leaves a mask of 0, so every name lands in bucket 0; this is the table of a
    // package without entries.
    EXPECT_EQ(0u, zanPakFileLocal::HashFileName("anything", 1));
}

TEST_F(PakFileTest, MountedTablesMatchTheArchive) {
    zanTest::zipWriter zip;
    for (int i = 0; i < 5; i++) {
        zip.Add("file" + std::to_string(i) + ".txt", std::to_string(i));
    }
    WritePackage("five.qar", zip);
    // An archive of no entries needs bytes before its end record to be found at all.
    zanTest::zipWriter none;
    ASSERT_TRUE(zanTest::zipWriter::WriteFile(base / "empty.qar", "prefix" + none.Image()));

    pak->LoadZipFile("five.qar", true, false);
    // The second argument tells whether the path is relative to the base folder; here it is
    // already complete. The third marks the package as user content.
    pak->LoadZipFile((base / "empty.qar").c_str(), false, true);
    // Mounting puts the newest package at the head of the list, so the empty one comes first and
    // five.qar is its next.
    const zanPakFileLocal::file_t *empty = pak->GetPackages();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->numFiles);
    EXPECT_EQ(1u, empty->hashSize);
    EXPECT_TRUE(empty->userContent);
    EXPECT_EQ(base / "empty.qar", std::string(empty->path));
    const zanPakFileLocal::file_t *five = empty->next;
    ASSERT_NE(nullptr, five);
    EXPECT_EQ(nullptr, five->next);
    EXPECT_EQ(5u, five->numFiles);
    EXPECT_EQ(8u, five->hashSize);
    EXPECT_FALSE(five->userContent);
    // Together the two checks show that each entry is filed once: the loop compares each name's
    // bucket with its hash, and the total must equal the number of files, so none is lost or
    // repeated.
    uint32_t hashed = 0;
    for (uint32_t b = 0; b < five->hashSize; b++) {
        for (uint32_t i = 0; i < five->hashCounts[b]; i++) {
            EXPECT_EQ(b, zanPakFileLocal::HashFileName(five->hashLists[b][i]->name, 8));
            hashed++;
        }
    }
    EXPECT_EQ(5u, hashed);
    // Digits from 0 to 4 were added, so file3.txt must turn up in the second package searched, and
    // file5.txt in neither.
    EXPECT_EQ("3", ReadFile(*pak, "file3.txt")) << "found past the empty package";
    EXPECT_EQ(MISSING, ReadFile(*pak, "file5.txt"));
}

TEST_F(PakFileTest, PackagesThatCannotBeMountedAreFatal) {
    base.Write("notazip.qar", std::string(100, 'x'));
    zanTest::zipWriter zip;
    zip.Add("defs/x.txt", "hello");
    const std::string image = zip.Image();
    // Half of the image lacks the end record, which stands at the end of the archive and is needed
    // to find the directory.
    base.Write("truncated.qar", image.substr(0, image.size() / 2));
    base.MakeFolder("folder.qar");
    // The fatal error ends the forked child, not the test, so pak in the parent still has nothing
    // mounted and the next check starts from the same state.
    EXPECT_EXIT(pak->LoadZipFile("missing.qar", true, false),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "zanPakFileLocal::LoadZipFile: Unable to find .*missing.qar");
    // A file that is there is not "missing": the player is told it is damaged.
    for (const char *damaged : {"notazip.qar", "truncated.qar"}) {
        EXPECT_EXIT(
            pak->LoadZipFile(damaged, true, false), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
            std::string("zanPakFileLocal::LoadZipFile: .*") + damaged + " is damaged or not a package")
            << damaged;
    }
    // A folder does exist under that name but gets the message for a missing package, not the one
    // for a damaged file.
    EXPECT_EXIT(pak->LoadZipFile("folder.qar", true, false),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), "Unable to find");
    // A path far longer than usual must end in the same message, not in an overrun or a cut path.
    const std::string longPath(600, 'p');
    EXPECT_EXIT(pak->LoadZipFile(longPath.c_str(), false, false),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), "Unable to find");
}

TEST_F(PakFileTest, RamCachingKeepsPackagesReadableWhenTheFileChanges) {
    zanTest::zipWriter zip;
    zip.Add("defs/x.txt", "cached bytes");
    zip.Add("stored.bin", PatternBytes(100000), zanTest::zipWriter::STORED);
    struct Case {
        const char *ramDisk;
        const char *expected;
    };
    const Case cases[] = {{"1", "cached bytes"}, {"0", MISSING}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ramDisk);
        // Drops the object of the row before. The package must then be written again, because that
        // row left it with a length of 0.
        SetArgs({});
        const std::string path = WritePackage("game.qar", zip);
        pak->LoadZipFile("game.qar", true, false);
        // The cvar is read by LoadToRAM, not at mounting: with "1" the mounted package is copied
        // into memory, with "0" the call leaves it on disk.
        zanPakFileLocal::cvarRamDisk.Set(c.ramDisk);
        pak->LoadToRAM();
        // The file on disk loses its contents; only a copy in memory still has them.
        std::filesystem::resize_file(path, 0);
        EXPECT_EQ(c.expected, ReadFile(*pak, "defs/x.txt"));
        // Compares two truth values, so the "0" row demands that the bytes do not match: an entry
        // that still read correctly would mean a copy was made after all.
        EXPECT_EQ(std::string(c.expected) != MISSING, ReadFile(*pak, "stored.bin") == PatternBytes(100000));
    }
}

TEST_F(PakFileTest, RamCachingAPackageThatIsGoneIsFatal) {
    zanTest::zipWriter zip;
    zip.Add("x.txt", "x");
    const std::string path = WritePackage("game.qar", zip);
    pak->LoadZipFile("game.qar", true, false);
    // The package is mounted, yet caching still needs the file at its path, so removing the file
    // in between is enough to make LoadToRAM fail.
    std::filesystem::remove(path);
    zanPakFileLocal::cvarRamDisk.Set("1");
    EXPECT_EXIT(pak->LoadToRAM(), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "zanPakFileLocal::LoadToRAM: Failed to cache .*game.qar");
}

TEST_F(PakFileTest, LooseNamesNeverLeaveTheBaseFolder) {
    // A second temporary folder beside the base folder, so that "../<its name>/secret.txt" would
    // lead from one to the other.
    zanTestFolder outside;
    outside.Write("secret.txt", "secret");
    base.Write("inside.txt", "inside");
    base.MakeFolder("folder.txt");
    zan::cvarDeveloper.Set("1");
    const std::string absolute = outside / "secret.txt";
    const std::string relative =
        "../" + std::filesystem::path(outside.Path()).filename().string() + "/secret.txt";
    const std::string backslashed =
        "..\\" + std::filesystem::path(outside.Path()).filename().string() + "\\secret.txt";
    ASSERT_TRUE(std::filesystem::exists(base / relative)) << "the escape would work if it were allowed";

    // Besides the ways out, the list has a folder named like a file, a name with ".." in the
    // middle, which is refused too, and one that does not exist. All must look the same to the
    // caller.
    for (const std::string &name : {absolute, relative, backslashed, std::string("folder.txt"),
                                    std::string("sub/../inside.txt"), std::string("missing.txt")}) {
        EXPECT_EQ(MISSING, ReadFile(*pak, name.c_str())) << name;
        EXPECT_FALSE(pak->FileExists(name.c_str())) << name;
        // OpenExternalFile leaves the caller's pointer as it was on failure, whereas OpenFile sets
        // it to null. The odd address is only compared, never read.
        unsigned char *untouched = reinterpret_cast<unsigned char *>(8);
        EXPECT_EQ(zanPakFile::nosize, pak->OpenExternalFile(name.c_str(), &untouched)) << name;
        EXPECT_EQ(reinterpret_cast<unsigned char *>(8), untouched) << name;
    }
    // Shows that loose reading is on, so the failures above are refusals and not simply the wrong
    // mode.
    EXPECT_EQ("inside", ReadFile(*pak, "inside.txt"));

    zanArray<zanStr> list;
    // Cuts the name off after its last slash, which leaves "../<folder>/". Listing must refuse the
    // relative and the absolute form as reading does.
    pak->GetMatchingExternalFiles(list, (relative.substr(0, relative.find_last_of('/') + 1)).c_str());
    pak->GetMatchingExternalFiles(list, (outside.Path() + "/").c_str());
    EXPECT_EQ(0u, list.Length());
}

TEST_F(PakFileTest, OpenExternalFileReadsLooseFilesWhateverTheMode) {
    base.Write("config.cfg", "bind x \"y\"\n");
    base.Write("empty.cfg", "");
    unsigned char *data = nullptr;
    // The contents are 11 bytes long, counting the two quotes and the newline, so data[11] below
    // is the terminator.
    ASSERT_EQ(11u, pak->OpenExternalFile("config.cfg", &data));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0, data[11]);
    // The caller passes no zone to this call, so the buffer is filed under hb_file. It belongs to
    // the caller all the same and is freed here.
    EXPECT_EQ(&zan::hb_file, zanHeap::GetBlock(data, __FILE__, __LINE__)->zone);
    zanFree(data);

    data = nullptr;
    ASSERT_EQ(0u, pak->OpenExternalFile("empty.cfg", &data));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0, data[0]);
    zanFree(data);

    EXPECT_EQ(MISSING, ReadFile(*pak, "config.cfg")) << "not loose mode, and in no package";
}

TEST_F(PakFileTest, MatchingFilesAcrossPackagesAndLooseFolders) {
    zanTest::zipWriter game;
    // A folder record and a name starting with a dot. Neither may appear in the listings, though
    // both match a pattern used below.
    game.Add("defs/actors/", "");
    game.Add("defs/actors/imp.def", "game");
    game.Add(".hidden.def", "game");
    game.Add("defs/actors/zombie.def", "game");
    game.Add("defs/weapons.def", "game");
    WritePackage("game.qar", game);
    zanTest::zipWriter mod;
    mod.Add("defs/actors/imp.def", "mod");
    mod.Add("defs/actors/ghost.def", "mod");
    WritePackage("mod.qar", mod);
    base.Write("defs/actors/loose.def", "loose");
    base.Write("defs/actors/imp.def", "loose");
    // Loose files that must be left out: this one starts with a dot, and README has no extension.
    // The one in bosses/ is wanted, since the walk goes into subfolders.
    base.Write("defs/actors/.swap.def", "loose");
    base.Write("defs/actors/bosses/big.def", "loose");
    base.Write("defs/actors/README", "loose");
    pak->LoadZipFile("game.qar", true, false);
    pak->LoadZipFile("mod.qar", true, true);

    struct Case {
        const char *developer;
        const char *pattern;
        filematch_e mode;
        bool userOnly;
        std::vector<std::string> expected;
    };
    // Packages are listed newest first, each in its archive's order. Outside loose mode imp.def
    // appears twice, once for each package holding it. In loose mode the loose names come first,
    // and a name already listed is not added again, so imp.def appears once. Patterns are
    // case-sensitive, unlike lookups, and a prefix must match from the start of the name.
    const Case cases[] = {
        {"0",
         "defs/actors/",
         FILEMATCH_PREFIX,
         false,
         {"defs/actors/imp.def", "defs/actors/ghost.def", "defs/actors/imp.def", "defs/actors/zombie.def"}},
        {"0", "defs/actors/", FILEMATCH_PREFIX, true, {"defs/actors/imp.def", "defs/actors/ghost.def"}},
        {"0", "DEFS/actors/", FILEMATCH_PREFIX, false, {}},
        {"0",
         ".def",
         FILEMATCH_CONTAINS,
         false,
         {"defs/actors/imp.def", "defs/actors/ghost.def", "defs/actors/imp.def", "defs/actors/zombie.def",
          "defs/weapons.def"}},
        {"0", "actors/", FILEMATCH_PREFIX, false, {}},
        {"1",
         "defs/actors/",
         FILEMATCH_PREFIX,
         false,
         {"defs/actors/bosses/big.def", "defs/actors/imp.def", "defs/actors/loose.def",
          "defs/actors/ghost.def", "defs/actors/zombie.def"}},
    };
    for (const Case &c : cases) {
        zan::cvarDeveloper.Set(c.developer);
        zanArray<zanStr> list;
        pak->GetMatchingFiles(list, c.pattern, c.mode, c.userOnly);
        EXPECT_EQ(c.expected, Names(list)) << c.pattern << " developer " << c.developer;
    }

    // What the caller put in the list counts as listed already in loose mode.
    zan::cvarDeveloper.Set("1");
    // Shows that the call adds to the list without clearing it. ghost.def stays where the caller
    // put it, and the mod's entry of that name is dropped as a repeat.
    zanArray<zanStr> list;
    list.Push(zanStr("defs/actors/ghost.def"));
    pak->GetMatchingFiles(list, "defs/actors/", FILEMATCH_PREFIX, false);
    EXPECT_EQ(
        (std::vector<std::string>{"defs/actors/ghost.def", "defs/actors/bosses/big.def",
                                  "defs/actors/imp.def", "defs/actors/loose.def", "defs/actors/zombie.def"}),
        Names(list));
}

TEST_F(PakFileTest, InitTakesTheBaseFolderFromTheCommandLine) {
    // The folder need not exist: Init stores the text in the cvar, and nothing is mounted here.
    SetArgs({"-basepath", "/srv/zan"});
    pak->Init();
    EXPECT_STREQ("/srv/zan", zan::cvarBasePath.GetValue());

    zan::cvarBasePath.Set("kept");
    SetArgs({"-BASEPATH"});
    pak->Init();
    EXPECT_STREQ("kept", zan::cvarBasePath.GetValue()) << "a switch without its folder changes nothing";
}

// The demo package the build makes from content/ must be one this reader mounts.
TEST_F(PakFileTest, DemoPackageMounts) {
    // Starts at the folder of the test program itself, so the search does not depend on the
    // working directory.
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::filesystem::path package;
    // Looks in that folder and up to three above it, stopping at the first game.qar.
    for (int up = 0; up < 4 && package.empty(); up++, folder = folder.parent_path()) {
        if (std::filesystem::exists(folder / "game.qar")) {
            package = folder / "game.qar";
        }
    }
    if (package.empty()) {
        GTEST_SKIP() << "game.qar is not built (the content target)";
    }
    pak->LoadZipFile(package.c_str(), false, false);
    const std::string config = ReadFile(*pak, "default.cfg");
    EXPECT_NE(MISSING, config);
    EXPECT_EQ(std::string::npos, config.find("//")) << "default.cfg holds commands only";
    zanArray<zanStr> list;
    pak->GetMatchingFiles(list, "CMakeLists", FILEMATCH_CONTAINS, false);
    EXPECT_EQ(0u, list.Length()) << "the build script is not packed";
}

namespace {
// A zone of the tests' own: what lands in it was allocated by the call under test.
zanHeapBlock hb_probe("probe");
} // namespace

// A few compressed bytes claiming a gigabyte: deflate cannot give that, so the entry is damage
// and is refused before a buffer of its claimed size is made.
TEST_F(PakFileTest, AnEntryLargerThanItsCompressedBytesCanGiveIsRefusedBeforeAllocation) {
    // 4096 zeros deflate to a handful of bytes. Deflate gives at most about 1032 bytes for each
    // compressed one, so the size claimed below would need about a megabyte of data.
    const std::string zeros(4096, '\0');
    zanTest::zipWriter zip;
    zip.Add("maps/demo.map", zeros);
    zip.Add("models/crate.bin", zeros);
    // Not patched, because the loop below changes only entries 0 and 1. It must still read back at
    // the end.
    zip.Add("defs/fine.txt", zeros);
    std::string image = zip.Image();
    const zanTest::zipWriter::layout_s layout = zip.Layout();
    const uint32_t claimed = (uint32_t(1) << 30) - 1;
    for (size_t i = 0; i < 2; i++) {
        zanTest::zipWriter::Patch32(image, layout.centralHeaders[i] + 24, claimed);
        zanTest::zipWriter::Patch32(image, layout.localHeaders[i] + 22, claimed);
    }
    ASSERT_TRUE(zanTest::zipWriter::WriteFile(base / "game.qar", image));
    pak->LoadZipFile("game.qar", true, false);

    for (const char *name : {"maps/demo.map", "models/crate.bin"}) {
        // A new capture for each name, so the comparison below sees the output of one read and
        // demands that single line and no other.
        PrintCapture printed;
        // The zone's serial grows with each allocation made in it, so an unchanged value shows
        // that no buffer was made, not even one freed again at once.
        const int64_t before = hb_probe.serial;
        EXPECT_EQ(MISSING, ReadFile(*pak, name, hb_probe)) << name;
        EXPECT_EQ(before, hb_probe.serial) << name << ": nothing was allocated for it";
        EXPECT_EQ("zanPakFileLocal::OpenFile: " + std::string(name) + " in " + base.Path() +
                      "/game.qar is damaged\n",
                  printed.Text());
    }
    EXPECT_TRUE(ReadFile(*pak, "defs/fine.txt", hb_probe) == zeros) << "the package stays usable";
}

// Two links to mods/ itself once made the start open 2^32 folders. The walk runs in a child
// whose alarm ends it, so a walk that does not end fails the test instead of hanging it; the
// child prints what it listed and mounted.
TEST_F(PakFileTest, TheLooseWalkEntersEachFolderOnceAndStaysInsideTheBaseFolder) {
    zanTest::zipWriter zip;
    zip.Add("x.txt", "x");
    WritePackage("mods/a.qar", zip);
    WritePackage("mods/sub/b.qar", zip);
    // Relative link targets start from the link's own folder: "." leads back to mods/, and ".." in
    // mods/sub leads to mods/ as well. The walk has to recognise these folders as already entered,
    // however their paths are spelled.
    std::filesystem::create_symlink(".", base / "mods/loop1");
    std::filesystem::create_symlink(".", base / "mods/loop2");
    std::filesystem::create_symlink("..", base / "mods/sub/up");
    // Links out of the base folder, to a folder and to a package, and a FIFO named like a package.
    zanTestFolder outside;
    // Real package bytes, so that c.qar is kept out because of where it lies and not because it
    // could not be mounted.
    outside.Write("evil/c.qar", zip.Image());
    std::filesystem::create_symlink(outside / "evil", base / "mods/evil");
    std::filesystem::create_symlink(outside / "evil/c.qar", base / "mods/linked.qar");
    ASSERT_EQ(0, mkfifo((base / "mods/fifo.qar").c_str(), 0600));
    // Told about when mounting: a link to nothing and a FIFO without an extension; not told
    // about: a plain file without one and a folder named like a file.
    std::filesystem::create_symlink(base / "mods/gone.qar", base / "mods/dangling.qar");
    ASSERT_EQ(0, mkfifo((base / "mods/pipe").c_str(), 0600));
    base.Write("mods/README", "notes");
    std::filesystem::create_directories(base / "mods/v1.2");

    // The child writes its findings to stderr, where EXPECT_EXIT looks for the pattern. The loop
    // links do not appear among the skipped names: a folder met again is passed over without a
    // message.
    EXPECT_EXIT(
        {
            alarm(10);
            zanArray<zanStr> list;
            pak->GetMatchingExternalFiles(list, "mods/");
            PrintCapture printed;
            pak->LoadUserFiles();
            zanStr mods;
            pak->GetMods(mods, ',');
            std::string listed;
            for (const std::string &name : Names(list)) {
                listed += name + " ";
            }
            std::string skipped;
            for (const PrintCapture::printed_s &line : printed.Texts()) {
                // The message holds a full path. What follows "/mods/", 6 characters on, up to the
                // next space is the name, so "/mods/pipe is not a file" gives "pipe".
                const size_t at = line.text.find("/mods/");
                if (line.text.find(" is not a file or folder inside the base folder; skipped") !=
                        std::string::npos &&
                    at != std::string::npos) {
                    skipped += line.text.substr(at + 6, line.text.find(' ', at) - at - 6) + " ";
                }
            }
            fprintf(stderr, "listed [%s] mounted [%s] skipped [%s]\n", listed.c_str(), mods.c_str(),
                    skipped.c_str());
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        "listed \\[mods/a.qar mods/sub/b.qar \\] mounted \\[a.qar,b.qar\\] "
        "skipped \\[dangling.qar evil fifo.qar linked.qar pipe \\]");
}

TEST_F(PakFileTest, ALooseFileLinkedFromOutsideIsNotFound) {
    zanTestFolder outside;
    outside.Write("real.map", "outside");
    base.Write("maps/inside.map", "inside");
    std::filesystem::create_symlink(outside / "real.map", base / "maps/linked.map");
    std::filesystem::create_symlink(outside / "real.map", base / "maps/packaged.map");
    std::filesystem::create_symlink("inside.map", base / "maps/alias.map");
    zanTest::zipWriter zip;
    // The package holds a file under the same name as one of the outside links, to show which of
    // the two is read.
    zip.Add("maps/packaged.map", "packaged");
    WritePackage("game.qar", zip);
    pak->LoadZipFile("game.qar", true, false);
    zan::cvarDeveloper.Set("1");

    struct Case {
        const char *name;
        const char *expected;
        bool warned;
    };
    const Case cases[] = {
        {"maps/linked.map", MISSING, true},
        {"maps/packaged.map", "packaged", true}, // the package's copy, as for a missing loose file
        {"maps/alias.map", "inside", false},     // a link that stays inside is followed
        {"maps/inside.map", "inside", false},
    };
    for (const Case &c : cases) {
        // Captures the output of one lookup at a time, so a link that is followed can be checked
        // to print nothing.
        PrintCapture printed;
        EXPECT_EQ(c.expected, ReadFile(*pak, c.name)) << c.name;
        const std::string warning =
            "zanPakFileLocal: " + base.Path() + "/" + c.name + " leads outside the base folder; not read\n";
        EXPECT_EQ(c.warned ? warning : "", printed.Text()) << c.name;
    }
    // The other entry points apply the same rule: the link does not exist for FileExists, cannot
    // be opened, leaves the pointer alone and is missing from the listing.
    EXPECT_FALSE(pak->FileExists("maps/linked.map"));
    unsigned char *untouched = reinterpret_cast<unsigned char *>(8);
    EXPECT_EQ(zanPakFile::nosize, pak->OpenExternalFile("maps/linked.map", &untouched));
    EXPECT_EQ(reinterpret_cast<unsigned char *>(8), untouched);
    zanArray<zanStr> list;
    pak->GetMatchingExternalFiles(list, "maps/");
    // Loose names only. packaged.map is absent because its loose file is an outside link, and the
    // entry in game.qar does not count for this call.
    EXPECT_EQ((std::vector<std::string>{"maps/alias.map", "maps/inside.map"}), Names(list));
}

TEST_F(PakFileTest, AFifoNamedLikeAPackageOrALooseFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(0, mkfifo((base / "fifo.qar").c_str(), 0600));
    ASSERT_EQ(0, mkfifo((base / "fifo.map").c_str(), 0600));
    // Needed for OpenFile and FileExists to look at loose files at all. The child exits with 0
    // only if all three calls refuse the FIFO; one stopped by the alarm dies of a signal, which
    // also fails the check.
    zan::cvarDeveloper.Set("1");
    // Each in a child with an alarm: an open that waits for a writer ends there.
    EXPECT_EXIT(
        {
            alarm(5);
            unsigned char *data = nullptr;
            const bool refused = pak->OpenFile("fifo.map", &data, zan::hb_static) == zanPakFile::nosize &&
                                 pak->OpenExternalFile("fifo.map", &data) == zanPakFile::nosize &&
                                 !pak->FileExists("fifo.map");
            _exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The expected exit code is the fatal error's, so a child ended by the alarm fails here too.
    // The FIFO gets the message for a missing package.
    EXPECT_EXIT(
        {
            alarm(5);
            pak->LoadZipFile("fifo.qar", true, false);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "zanPakFileLocal::LoadZipFile: Unable to find .*fifo.qar");
}
