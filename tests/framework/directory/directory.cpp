/*
 * Runs the directory listing class against real folders that a zanTestFolder provides. A listing
 * is opened, then each successful read moves to the next entry and makes its name available, until
 * a read returns false. The position can be saved, restored or rewound, and closing or a failed
 * open leaves nothing to read. The static calls, which check, make and empty folders, need no open
 * listing.
 */
#include "framework/directory/directory.h"

#include "support/testFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Drains from the current position, not from the start, so a caller that has already read entries
// must rewind first. The listing is left at its end.
static std::vector<std::string> ReadAll(zanDirectory &dir) {
    std::vector<std::string> names;
    while (dir.ReadDirectory()) {
        names.push_back(dir.GetDirectory().c_str());
    }
    return names;
}

TEST(Directory, ListingIsSortedByByteOrderWithDotEntries) {
    zanTestFolder folder;
    // Created out of order, so a listing in creation or hash order would not pass.
    for (const char *name : {"b.txt", "a.txt", "Z.txt", "sub", ".hidden", "_x"}) {
        folder.Write(name, "x");
    }
    zanDirectory dir;
    EXPECT_EQ("", std::string(dir.GetDirectory().c_str())) << "nothing is open";
    EXPECT_FALSE(dir.ReadDirectory()) << "nothing is open";
    ASSERT_TRUE(dir.OpenDirectory(folder.Path().c_str()));
    EXPECT_EQ("", std::string(dir.GetDirectory().c_str())) << "before the first read";
    // Byte order puts '.' (0x2E) before 'Z' (0x5A), '_' (0x5F) and 'a' (0x61). A sort that ignores
    // case would move "Z.txt" behind "b.txt" and "sub".
    const std::vector<std::string> expected = {".", "..", ".hidden", "Z.txt", "_x", "a.txt", "b.txt", "sub"};
    EXPECT_EQ(expected, ReadAll(dir));
    EXPECT_FALSE(dir.ReadDirectory()) << "stays at the end";

    dir.CloseDirectory();
    EXPECT_FALSE(dir.ReadDirectory());
    EXPECT_EQ("", std::string(dir.GetDirectory().c_str()));
}

TEST(Directory, OpenFailsForMissingFoldersAndFiles) {
    zanTestFolder folder;
    const std::string file = folder.Write("plain.txt", "x");
    zanDirectory dir;
    EXPECT_FALSE(dir.OpenDirectory((folder / "missing").c_str()));
    EXPECT_FALSE(dir.OpenDirectory(file.c_str()));
    EXPECT_FALSE(dir.OpenDirectory(""));
    EXPECT_FALSE(dir.ReadDirectory());
    // A failed open after a good one leaves nothing of the old listing behind.
    ASSERT_TRUE(dir.OpenDirectory(zanStr(folder.Path().c_str())));
    // One read leaves the listing part-way, with "plain.txt" still to come, so the read after the
    // failed open would succeed if old entries survived.
    ASSERT_TRUE(dir.ReadDirectory());
    EXPECT_FALSE(dir.OpenDirectory((folder / "missing").c_str()));
    EXPECT_FALSE(dir.ReadDirectory());
}

TEST(Directory, TellSeekAndRewindReturnToTheSameEntry) {
    zanTestFolder folder;
    for (const char *name : {"a", "b", "c"}) {
        folder.Write(name, "");
    }
    zanDirectory dir;
    ASSERT_TRUE(dir.OpenDirectory(folder.Path().c_str()));
    ASSERT_TRUE(dir.ReadDirectory()); // "."
    ASSERT_TRUE(dir.ReadDirectory()); // ".."
    // Taken after "..", the mark stands for the entry the next read will deliver, "a", not for the
    // one just read.
    const long mark = dir.TellDirectory();
    ASSERT_TRUE(dir.ReadDirectory());
    EXPECT_EQ("a", std::string(dir.GetDirectory().c_str()));
    // Moves on to "b", so the seek has to go back two entries, not just repeat the last one.
    ASSERT_TRUE(dir.ReadDirectory());
    dir.SeekDirectory(static_cast<unsigned>(mark));
    ASSERT_TRUE(dir.ReadDirectory());
    EXPECT_EQ("a", std::string(dir.GetDirectory().c_str()));

    dir.RewindDirectory();
    EXPECT_EQ((std::vector<std::string>{".", "..", "a", "b", "c"}), ReadAll(dir));
    dir.SeekDirectory(1000); // past the end: nothing more to read
    EXPECT_FALSE(dir.ReadDirectory());
}

TEST(Directory, CheckExistsTakesFoldersOnly) {
    zanTestFolder folder;
    folder.MakeFolder("saves");
    folder.Write("file.txt", "x");
    struct Case {
        std::string path;
        bool expected;
    };
    // A trailing slash or backslash is accepted after a folder's name, but a slash does not turn a
    // file into a folder.
    const Case cases[] = {
        {folder / "saves", true},
        {folder / "saves/", true},
        {folder / "saves\\", true},
        {folder / "file.txt", false},
        {folder / "file.txt/", false},
        {folder / "missing", false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, zanDirectory::CheckExists(c.path.c_str())) << c.path;
        EXPECT_EQ(c.expected, zanDirectory::CheckExists(zanStr(c.path.c_str()))) << c.path;
    }
}

TEST(Directory, MakeDirectoryAndRemoveAllFiles) {
    zanTestFolder folder;
    const std::string saves = folder / "saves";
    EXPECT_EQ(0, zanDirectory::MakeDirectory(saves.c_str()));
    EXPECT_EQ(-1, zanDirectory::MakeDirectory(zanStr(saves.c_str()))) << "exists already";
    // The umask may take permission bits away, never add any.
    const unsigned mode = static_cast<unsigned>(std::filesystem::status(saves).permissions());
    // A umask of 022 gives 0755 and 077 gives 0700, and both pass; 0775 would fail here with 020
    // left over.
    EXPECT_EQ(0u, mode & ~0755u);
    EXPECT_EQ(0700u, mode & 0700u);
    EXPECT_TRUE(zanDirectory::CheckExists(saves.c_str()));

    folder.Write("saves/save_00.sav", "1");
    folder.Write("saves/save_01.sav", "2");
    folder.Write("saves/deeper/kept.sav", "3");
    zanDirectory::RemoveAllFiles(saves.c_str());
    EXPECT_FALSE(std::filesystem::exists(saves + "/save_00.sav"));
    EXPECT_FALSE(std::filesystem::exists(saves + "/save_01.sav"));
    EXPECT_TRUE(std::filesystem::exists(saves + "/deeper/kept.sav")) << "not recursive";
    EXPECT_TRUE(zanDirectory::CheckExists(saves.c_str())) << "the folder itself stays";
    zanDirectory::RemoveAllFiles(zanStr((folder / "missing").c_str())); // nothing to do, no failure
}
