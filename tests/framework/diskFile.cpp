// The one atomic replace of the engine's disk writes, and the regular-file check of its readers.
#include "framework/diskFile.h"

#include "support/fullDisk.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using zanTest::ReadFile;

bool Exists(const std::string &path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

} // namespace

TEST(DiskFile, AWriteReplacesTheFileOnlyOnceItIsComplete) {
    zanTestFolder folder;
    const std::string path = folder.Write("save.bin", "previous");
    ASSERT_TRUE(zanDiskFile::WriteAtomically(path.c_str(), "new contents", 12, false));
    EXPECT_EQ("new contents", ReadFile(path));
    EXPECT_FALSE(Exists(path + ".tmp"));

    const std::string fresh = folder / "fresh.txt";
    ASSERT_TRUE(zanDiskFile::WriteAtomically(fresh.c_str(), "", 0, true)) << "an empty file is a file";
    EXPECT_TRUE(Exists(fresh));

    // Written bit by bit, as the config writer does.
    {
        zanAtomicFile file(path.c_str(), true);
        ASSERT_NE(nullptr, file.File());
        fputs("bind x\n", file.File());
        EXPECT_EQ("new contents", ReadFile(path)) << "nothing replaced before the commit";
        fputs("seta y 1\n", file.File());
        EXPECT_TRUE(file.Commit());
        EXPECT_FALSE(file.Commit()) << "once only";
    }
    EXPECT_EQ("bind x\nseta y 1\n", ReadFile(path));

    // Given up without a commit: the old file stays, the temporary file goes.
    {
        zanAtomicFile file(path.c_str(), true);
        fputs("half", file.File());
    }
    EXPECT_EQ("bind x\nseta y 1\n", ReadFile(path));
    EXPECT_FALSE(Exists(path + ".tmp"));

    // Left behind by a kill in the middle of a write: removed at the next start, the target kept.
    folder.Write("save.bin.tmp", "half");
    zanDiskFile::RemoveStaleTemporary(path.c_str());
    EXPECT_FALSE(Exists(path + ".tmp"));
    EXPECT_EQ("bind x\nseta y 1\n", ReadFile(path));
}

TEST(DiskFile, AFailedWriteKeepsThePreviousFile) {
    const std::string contents(4096, 'n');
    struct failure_t {
        const char *what;
        // Prepares the failure for the target; true when a temporary file left behind would be
        // the writer's own.
        std::function<bool(const std::string &target)> prepare;
    };
    const failure_t failures[] = {
        {"the disk fills up part-way", [](const std::string &) { return true; }},
        {"every write goes to a full device",
         [](const std::string &target) {
             std::filesystem::create_symlink("/dev/full", target + ".tmp");
             return true;
         }},
        {"the temporary file cannot be made",
         [](const std::string &target) {
             std::filesystem::create_directory(target + ".tmp");
             return false;
         }},
    };
    for (const failure_t &f : failures) {
        zanTestFolder folder;
        const std::string path = folder.Write("config.cfg", "previous");
        const bool temporaryIsOurs = f.prepare(path);
        {
            // Room for a part of the new file only; the other cases fail before it matters.
            FullDisk full(100);
            EXPECT_FALSE(zanDiskFile::WriteAtomically(path.c_str(), contents.data(), contents.size(), true))
                << f.what;
        }
        EXPECT_EQ("previous", ReadFile(path)) << f.what;
        if (temporaryIsOurs) {
            EXPECT_FALSE(Exists(path + ".tmp")) << f.what;
        }
    }

    // The file cannot be put in place: its name is a folder's.
    zanTestFolder folder;
    const std::string taken = folder.MakeFolder("taken");
    EXPECT_FALSE(zanDiskFile::WriteAtomically(taken.c_str(), "x", 1, false));
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    EXPECT_FALSE(Exists(taken + ".tmp"));
    EXPECT_FALSE(zanDiskFile::WriteAtomically((folder / "missing/file").c_str(), "x", 1, false));
    EXPECT_FALSE(zanDiskFile::WriteAtomically(nullptr, "x", 1, false));
}

TEST(DiskFile, OnlyRegularFilesAreRegular) {
    zanTestFolder folder;
    const std::string file = folder.Write("data.bin", "12345");
    const std::string sub = folder.MakeFolder("sub");
    const std::string missing = folder / "missing";
    struct case_t {
        const char *path;
        bool regular;
        uint64_t size;
    };
    const case_t cases[] = {
        {file.c_str(), true, 5},
        {sub.c_str(), false, 0},
        {"/dev/null", false, 0},
        {missing.c_str(), false, 0},
    };
    for (const case_t &c : cases) {
        uint64_t size = 0;
        EXPECT_EQ(c.regular, zanDiskFile::IsRegularFile(c.path, &size)) << c.path;
        EXPECT_EQ(c.size, size) << c.path;
        FILE *open = fopen(c.path, "rb");
        EXPECT_EQ(c.regular, zanDiskFile::IsRegularFile(open)) << c.path << ", opened";
        if (open != nullptr) {
            fclose(open);
        }
    }
    EXPECT_FALSE(zanDiskFile::IsRegularFile(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(zanDiskFile::IsRegularFile(static_cast<FILE *>(nullptr)));
}

// A FIFO would hold a plain open() until a writer comes; each check runs in a child whose
// alarm ends it, so a reader that blocks fails the test instead of hanging it.
TEST(DiskFile, OpenRegularFileOpensRegularFilesOnlyAndNeverWaits) {
    zanTestFolder folder;
    const std::string file = folder.Write("data.bin", "12345");
    const std::string sub = folder.MakeFolder("sub");
    const std::string fifo = folder / "music.ogg";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string missing = folder / "missing";

    uint64_t size = 0;
    FILE *open = zanDiskFile::OpenRegularFile(file.c_str(), &size);
    ASSERT_NE(nullptr, open);
    EXPECT_EQ(5u, size);
    char bytes[8] = {};
    EXPECT_EQ(5u, fread(bytes, 1, sizeof(bytes), open)) << "reads block again once it is known to be a file";
    EXPECT_STREQ("12345", bytes);
    fclose(open);

    for (const std::string &path : {sub, std::string("/dev/null"), missing, fifo}) {
        EXPECT_EXIT(
            {
                alarm(5);
                _exit(zanDiskFile::OpenRegularFile(path.c_str()) == nullptr ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << path;
    }
    EXPECT_EQ(nullptr, zanDiskFile::OpenRegularFile(nullptr));
}

TEST(DiskFile, IsInsideBaseResolvesLinks) {
    zanTestFolder folder;
    const std::string base = folder.MakeFolder("base");
    folder.Write("base/inside.txt", "in");
    folder.Write("base2/beside.txt", "beside");
    folder.Write("outside.txt", "out");
    std::filesystem::create_symlink(folder / "outside.txt", base + "/out.txt");
    std::filesystem::create_symlink(folder / "base2", base + "/beside");
    std::filesystem::create_symlink("inside.txt", base + "/alias.txt");
    std::filesystem::create_symlink(folder / "missing.txt", base + "/dangling.txt");
    struct case_t {
        const char *name;
        bool inside;
    };
    const case_t cases[] = {
        {"inside.txt", true},   {"alias.txt", true},     {"", true},
        {"out.txt", false},     {"beside", false},       {"beside/beside.txt", false},
        {"missing.txt", false}, {"dangling.txt", false},
    };
    // Through the folder as given and through a link to it: the base is resolved too.
    std::filesystem::create_symlink(base, folder / "linkedBase");
    for (const std::string &root : {base, folder / "linkedBase/"}) {
        zanStr::SetBasePath(root.c_str());
        for (const case_t &c : cases) {
            EXPECT_EQ(c.inside, zanDiskFile::IsInsideBase(zanStr::FormatPath(c.name).c_str()))
                << root << " " << c.name;
        }
    }
    EXPECT_FALSE(zanDiskFile::IsInsideBase(nullptr));
    zanStr::SetBasePath("");
}

// A write's folder is asked for before anything is opened: inside the base folder (links
// resolved) it passes, missing folders made only on request and only below a folder inside;
// outside it is refused, and nothing is made there.
TEST(DiskFile, AWriteFolderMustLieInsideTheBaseFolder) {
    zanTestFolder folder;
    const std::string base = folder / "base";
    std::filesystem::create_directories(base + "/saves");
    std::filesystem::create_directories(folder / "away");
    folder.Write("base/file", "x");
    std::filesystem::create_symlink(folder / "away", base + "/out");
    std::filesystem::create_symlink("saves", base + "/alias");
    zanStr::SetBasePath(base.c_str());
    struct case_t {
        const char *name;
        bool makeFolders;
        bool passes;
    };
    const case_t cases[] = {
        {"save.sav", false, true},
        {"saves/save.sav", false, true},
        {"alias/save.sav", false, true},
        {"new/deeper/x.png", false, false},
        {"new/deeper/x.png", true, true},
        {"out/x.sav", false, false},
        {"out/x.sav", true, false},
        {"out/new/x.sav", true, false},
        {"file/x.png", true, false},
        {"../x.png", true, false},
        {"new/../../made/x.png", true, false},
    };
    for (const case_t &c : cases) {
        EXPECT_EQ(c.passes,
                  zanDiskFile::CheckWriteFolder("test", zanStr::FormatPath(c.name).c_str(), c.makeFolders))
            << c.name << " " << c.makeFolders;
    }
    EXPECT_TRUE(std::filesystem::is_directory(base + "/new/deeper"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "away")) << "nothing made through the link";
    EXPECT_FALSE(Exists(folder / "x.png"));
    EXPECT_FALSE(Exists(folder / "made")) << "no folder made through a missing \"..\"";
    EXPECT_FALSE(zanDiskFile::CheckWriteFolder("test", nullptr, true));
    zanStr::SetBasePath("");
}

// A link where the temporary file goes is replaced, never written through.
TEST(DiskFile, AWriteNeverFollowsALinkAtTheTemporaryName) {
    zanTestFolder folder;
    std::filesystem::create_symlink(folder / "target.txt", folder / "out.txt.tmp");
    ASSERT_TRUE(zanDiskFile::WriteAtomically((folder / "out.txt").c_str(), "new", 3, true));
    EXPECT_EQ("new", ReadFile(folder / "out.txt"));
    EXPECT_FALSE(Exists(folder / "target.txt"));
    EXPECT_FALSE(Exists(folder / "out.txt.tmp"));
}
