/*
 * Drives the shared animation manager through names that are accepted, refused, missing or
 * damaged, and checks what its cache holds afterwards. Built fixtures are copied into a test
 * folder under the names a test needs, and Load or Init then reads them from there. A block stays
 * cached until Shutdown, so SetUp and TearDown both empty the cache. A name whose read fails
 * answers null once and its cached empty block from then on, which is why several tests load one
 * name twice.
 */
#include "game/anim/animManager.h"

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "game/anim/anim.h"

#include "support/looseBase.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string fixtures = ZAN_BUILD_DIR "/fixtures/anims/";

class AnimManager : public ::testing::Test {
  protected:
    void SetUp() override {
        zanTest::UseBaseFolder(base, true);
        // Tests reuse paths such as anims/set.bin, so a block left in the cache would hide the
        // file this test writes.
        zanGame::cAnimManager->Shutdown();
    }

    void TearDown() override {
        zanGame::cAnimManager->Shutdown();
        // One test opens a package; it is dropped here so that its animations can't answer for
        // another test's names.
        zan::cPakFiles->Shutdown();
        zan::cvarDeveloper.Set("0");
    }

    // The name in the test folder is independent of the fixture's, so one good fixture can stand
    // under a wrong extension or in two spellings.
    void Put(const std::string &name, const std::string &fixture) {
        base.Write(name, zanTest::ReadFile(fixtures + fixture));
    }

    zanTestFolder base;
};

TEST_F(AnimManager, IsTheWiredManager) {
    EXPECT_EQ(&zanGameAnim::Manager(), zanGame::cAnimManager);
}

TEST_F(AnimManager, OneBlockPerPathAndLetterCaseCounts) {
    Put("anims/set.bin", "set.bin");
    // The same bytes under both spellings, so that only the path can set the two blocks apart.
    Put("anims/Set.bin", "set.bin");
    animBlock_s *block = zanGame::cAnimManager->Load("anims/set.bin");
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(block->loaded);
    EXPECT_EQ(zanStr("anims/set.bin"), block->name);
    EXPECT_EQ(5u, block->anims.Length());
    EXPECT_EQ(block, zanGame::cAnimManager->Load("anims/set.bin"));
    animBlock_s *other = zanGame::cAnimManager->Load("anims/Set.bin");
    ASSERT_NE(nullptr, other);
    EXPECT_NE(block, other);
    EXPECT_TRUE(other->loaded);
}

TEST_F(AnimManager, NamesWithoutBinAreRefusedAndMissingFilesCacheAnEmptyBlock) {
    Put("anims/set.txt", "set.bin");
    Put("anims/set.bin.old", "set.bin");
    {
        PrintCapture printed;
        EXPECT_EQ(nullptr, zanGame::cAnimManager->Load("anims/set.txt"));
        EXPECT_EQ("zanAnimManager::Load(anims/set.txt) - Unknown file format\n", printed.Text());
    }
    // The name must contain .bin but need not end in it: set.bin.old is read, while set.txt is
    // refused.
    animBlock_s *old = zanGame::cAnimManager->Load("anims/set.bin.old");
    ASSERT_NE(nullptr, old);
    EXPECT_TRUE(old->loaded);

    EXPECT_EQ(nullptr, zanGame::cAnimManager->Load("anims/missing.bin"));
    // Capturing starts after the first miss, so only the second, cached answer has to be silent.
    // Callers must look at loaded too, since a block that isn't null may be empty.
    PrintCapture printed;
    animBlock_s *missing = zanGame::cAnimManager->Load("anims/missing.bin");
    ASSERT_NE(nullptr, missing);
    EXPECT_FALSE(missing->loaded);
    EXPECT_EQ(0u, missing->anims.Length());
    EXPECT_EQ("", printed.Text());
}

TEST_F(AnimManager, DamagedFilesWarnOnceAndLongNamesAreRefused) {
    Put("anims/broken.bin", "trackindex.bin");
    {
        PrintCapture printed;
        EXPECT_EQ(nullptr, zanGame::cAnimManager->Load("anims/broken.bin"));
        EXPECT_NE(std::string::npos, printed.Text().find("anims/broken.bin")) << printed.Text();
    }
    {
        PrintCapture printed;
        animBlock_s *again = zanGame::cAnimManager->Load("anims/broken.bin");
        ASSERT_NE(nullptr, again);
        EXPECT_FALSE(again->loaded);
        EXPECT_EQ("", printed.Text());
    }
    // 6 characters of folder, 501 letters and 4 of extension make 511, the longest name taken. One
    // letter more makes 512, which is refused.
    const std::string longest = "anims/" + std::string(501, 'a') + ".bin";
    ASSERT_EQ(511u, longest.size());
    // Missing, so null at first; cached, so its empty block after.
    EXPECT_EQ(nullptr, zanGame::cAnimManager->Load(longest.c_str()));
    EXPECT_NE(nullptr, zanGame::cAnimManager->Load(longest.c_str()));
    const std::string tooLong = "anims/" + std::string(502, 'a') + ".bin";
    // Unlike a missing file, a name that is too long leaves nothing in the cache: the second try
    // is null and warns again.
    for (int i = 0; i < 2; i++) {
        PrintCapture printed;
        EXPECT_EQ(nullptr, zanGame::cAnimManager->Load(tooLong.c_str()));
        EXPECT_NE(std::string::npos, printed.Text().find("too long")) << printed.Text();
    }
}

TEST_F(AnimManager, InitLoadsEveryFileUnderAnimsAndShutdownEmptiesTheCache) {
    Put("anims/set.bin", "set.bin");
    Put("anims/small.bin", "small.bin");
    Put("models/set.bin", "set.bin");
    zanGame::cAnimManager->Init();
    {
        // Already cached: a file changed on disk is not read again.
        base.Write("anims/set.bin", "");
        animBlock_s *block = zanGame::cAnimManager->Load("anims/set.bin");
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(block->loaded);
        EXPECT_EQ(5u, block->anims.Length());
    }
    zanGame::cAnimManager->Shutdown();
    // The file on disk is empty by now, so null shows that the name was read again; a block that
    // survived Shutdown would have come back loaded.
    EXPECT_EQ(nullptr, zanGame::cAnimManager->Load("anims/set.bin"));
}

TEST_F(AnimManager, InitReadsThePackagesAnimations) {
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zan::cvarDeveloper.Set("0");
    PrintCapture printed;
    zanGame::cAnimManager->Init();
    EXPECT_EQ("", printed.Text());
    animBlock_s *creature = zanGame::cAnimManager->Load("anims/creature_anim.bin");
    ASSERT_NE(nullptr, creature);
    EXPECT_TRUE(creature->loaded);
    // Rest, walk, run and the 96 other IDs the enemies' sets name.
    EXPECT_EQ(99u, creature->anims.Length());
}

} // namespace
