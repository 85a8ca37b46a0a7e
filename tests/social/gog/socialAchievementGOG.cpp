#include "social/gog/socialAchievementGOG.h"

#include "core/cvar.h"
#include "math/color.h"
#include "social/socialManager.h"
#include "support/printCapture.h"
#include "support/storeTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

// Signed in and online, developer prints on; each test starts with nothing queued.
class SocialAchievementGOG : public zanStoreTest {
  protected:
    // The case is chosen before Init because it decides how the start goes. One Update then
    // delivers the sign-in answer, whose message would otherwise turn up in the prints a test
    // compares.
    void SetUp() override {
        zanStoreTest::SetUp();
        SelectCase("online");
        ASSERT_TRUE(zanSocial::cManager->Init());
        zanSocial::cManager->Update();
        printed.Clear();
    }

    // Fetches the counters anew on each call, so checks before and after an Update see different
    // values.
    static zanGalaxy::standIn::counts_s Counts() { return zanGalaxy::standIn::Counts(); }

    // Counts logged store errors by walking over the matches. Each match ends at its own newline,
    // so errors on consecutive lines count separately.
    static int LoggedErrors(const std::string &text) {
        static const std::regex logged(R"(GOG Galaxy exception caught at [^\n]*\n)");
        return static_cast<int>(
            std::distance(std::sregex_iterator(text.begin(), text.end(), logged), std::sregex_iterator()));
    }
};

} // namespace

TEST_F(SocialAchievementGOG, UnlockIsAppliedWhenTheStatisticsArrive) {
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_VORNAK));
    EXPECT_EQ(1, Counts().statsRequests);
    EXPECT_FALSE(zanGalaxy::standIn::AchievementUnlocked("ACH_VORNAK")); // only during Update
    zanSocial::cManager->Update();
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_VORNAK"));
    EXPECT_EQ(1, Counts().stores);
    // Only the retrieval is reported so far: the store was requested inside that callback, and its
    // answer waits for the next Update.
    EXPECT_EQ("OnUserStatsAndAchievementsRetrieveSuccess called\n", printed.Text());
    printed.Clear();
    zanSocial::cManager->Update();
    EXPECT_EQ("Unlocked achievement: ACH_VORNAK\nOnUserStatsAndAchievementsStoreSuccess called\n",
              printed.Text());
    EXPECT_TRUE(zanSocial::cAchievements->IsUnlocked(ACH_VORNAK));
    EXPECT_FALSE(zanSocial::cAchievements->IsUnlocked(ACH_SKARROW));
}

TEST_F(SocialAchievementGOG, TheSecondOfTwoUnlocksIsSkipped) {
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_ORUGAN));
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_ORUGAN));
    zanSocial::cManager->Update();
    // Both calls ask for the statistics, yet the achievement is set and stored just once.
    EXPECT_EQ(2, Counts().statsRequests);
    EXPECT_EQ(1, Counts().achievementsSet);
    EXPECT_EQ(1, Counts().stores);
}

TEST_F(SocialAchievementGOG, ProgressSetsTheStatAndReachingMaxAlsoUnlocks) {
    EXPECT_TRUE(zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, 3, 10));
    EXPECT_EQ(1, Counts().statsRequests);
    zanSocial::cManager->Update();
    EXPECT_EQ(3, zanGalaxy::standIn::StatValue("ACH_TREASURE_HUNTER"));
    EXPECT_FALSE(zanGalaxy::standIn::AchievementUnlocked("ACH_TREASURE_HUNTER"));
    // Progress is printed in light grey, unlike the yellow used for warnings.
    EXPECT_TRUE(
        printed.Has(zanColor(224, 224, 224, 255), "achievement progress for ACH_TREASURE_HUNTER: 3/10\n"))
        << printed.Text();

    EXPECT_TRUE(zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, 10, 10));
    // One request for 3/10, then two for 10/10, since reaching the maximum queues an unlock beside
    // the progress: 1 + 2 = 3.
    EXPECT_EQ(3, Counts().statsRequests); // the progress and the unlock
    zanSocial::cManager->Update();
    EXPECT_EQ(10, zanGalaxy::standIn::StatValue("ACH_TREASURE_HUNTER"));
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_TREASURE_HUNTER"));
    // One store for each applied entry: the stat at 3, the stat at 10 and the unlock.
    EXPECT_EQ(3, Counts().stores);
}

TEST_F(SocialAchievementGOG, NothingReachesTheStoreAfterACheat) {
    zanSocial::cManager->SetCheatsUsed(true);
    EXPECT_FALSE(zanSocial::cAchievements->Unlock(ACH_SPEEDRUNNER));
    // Refused even at 30 of 30, which would otherwise unlock too. Neither call leaves an entry
    // behind, so the Update has nothing to ask for or apply.
    EXPECT_FALSE(zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, 30, 30));
    zanSocial::cManager->Update();
    EXPECT_EQ(0, Counts().statsRequests);
    EXPECT_EQ(0, Counts().achievementsSet + Counts().statsSet);
    EXPECT_EQ("", printed.Text());
}

TEST_F(SocialAchievementGOG, ARefusedRequestStaysQueuedForTheNextRetrieval) {
    zanGalaxy::standIn::SelectCase("retrieve-error");
    // False here means that the store refused the request; the entry itself is in the queue and is
    // not lost.
    EXPECT_FALSE(zanSocial::cAchievements->Unlock(ACH_KHARVEK));
    EXPECT_EQ(1, LoggedErrors(printed.Text())) << printed.Text();
    zanSocial::cManager->Update();
    EXPECT_FALSE(zanGalaxy::standIn::AchievementUnlocked("ACH_KHARVEK"));

    zanGalaxy::standIn::SelectCase("online");
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_SKARROW));
    zanSocial::cManager->Update();
    // The request made for ACH_SKARROW brings the statistics, and these apply the older entry as
    // well, with one store for each.
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_KHARVEK"));
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_SKARROW"));
    EXPECT_EQ(2, Counts().stores);
}

// Without the store client the requests wait unanswered, and nothing is said while the game plays.
TEST_F(SocialAchievementGOG, OfflineRequestsWaitSilentlyForTheStore) {
    zanGalaxy::standIn::SelectCase("offline");
    // True although no answer will come: the entry is queued and the store took the request.
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_TREASURE_HUNTER));
    EXPECT_TRUE(zanSocial::cAchievements->SetProgress(ACH_KNIFE_ENEMIES, 3, 10));
    zanSocial::cManager->Update();
    zanSocial::cManager->Update();
    EXPECT_EQ("", printed.Text());

    zanGalaxy::standIn::SelectCase("online");
    // This new request gets an answer, and that answer applies all three waiting entries, not just
    // its own.
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_LEGENDARY_WEAPON));
    zanSocial::cManager->Update();
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_TREASURE_HUNTER"));
    EXPECT_EQ(3, zanGalaxy::standIn::StatValue("ACH_KNIFE_ENEMIES"));
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_LEGENDARY_WEAPON"));
}

TEST_F(SocialAchievementGOG, AFailedRetrievalKeepsTheQueue) {
    zanGalaxy::standIn::SelectCase("retrieve-failure");
    // Succeeds, unlike under "retrieve-error": there the call itself is refused, here the failure
    // comes later through the callback.
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_KNIFE_ENEMIES));
    zanSocial::cManager->Update();
    EXPECT_TRUE(printed.Has(zanColor::yellow, "UserStatsAndAchievementsRetrieve error; reason = 1\n"))
        << printed.Text();

    zanGalaxy::standIn::SelectCase("online");
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_LEGENDARY_WEAPON));
    zanSocial::cManager->Update();
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_KNIFE_ENEMIES"));
    EXPECT_TRUE(zanGalaxy::standIn::AchievementUnlocked("ACH_LEGENDARY_WEAPON"));
}

TEST_F(SocialAchievementGOG, AFailedStoreIsReported) {
    zanGalaxy::standIn::SelectCase("store-failure");
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_NOTQUITEMORTAL));
    zanSocial::cManager->Update();
    // The first Update applies the unlock and requests the store; the second delivers the failure.
    zanSocial::cManager->Update();
    EXPECT_TRUE(printed.Has(zanColor::yellow, "UserStatsAndAchievementsStore error; reason = 1\n"))
        << printed.Text();
}

// With the ring full, a further push must not wrap onto the waiting requests: all 63 are
// applied, in order, once the statistics arrive.
TEST_F(SocialAchievementGOG, AFullQueueRefusesNewRequestsAndKeepsTheWaitingOnes) {
    // Values 0 to 62 stay below the maximum of 100, so no unlock is queued beside them and each
    // call takes exactly one place.
    for (int value = 0; value < 63; value++) {
        ASSERT_TRUE(zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, value, 100)) << value;
    }
    printed.Clear();
    // The 64th entry finds no room. The refusal is reported both by the return value and by a
    // warning.
    EXPECT_FALSE(zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, 63, 100));
    EXPECT_TRUE(printed.Has(zanColor::yellow,
                            "zanSocialAchievementsGOG::SetProgress: ACH_TREASURE_HUNTER is not queued\n"))
        << printed.Text();
    EXPECT_EQ(64, Counts().statsRequests); // the full queue still asks, so it empties
    zanSocial::cManager->Update();
    EXPECT_EQ(63, Counts().statsSet);
    // 62 is the last value accepted. It would not be the final one if the entries were applied out
    // of order or if the refused 63 had got in.
    EXPECT_EQ(62, zanGalaxy::standIn::StatValue("ACH_TREASURE_HUNTER"));
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_VORNAK)); // room again
}

TEST_F(SocialAchievementGOG, StoreRefusalsGiveEachOperationsFailureValue) {
    zanGalaxy::standIn::SelectCase("stats-error");
    printed.Clear();
    // True is also the answer when the store refuses to say, so it does not prove an unlock. The
    // other two calls signal the refusal with null and false.
    EXPECT_TRUE(zanSocial::cAchievements->IsUnlocked(ACH_VORNAK));
    EXPECT_EQ(nullptr, zanSocial::cAchievements->GetTitle(ACH_VORNAK));
    EXPECT_FALSE(zanSocial::cAchievements->Clear(ACH_VORNAK));
    EXPECT_EQ(3, LoggedErrors(printed.Text())) << printed.Text();

    // A refusal while the queue is applied is logged by the handler around the update.
    printed.Clear();
    // The request itself is taken under this case, so Unlock returns true; the refusal appears
    // when the entry is applied during Update.
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_VORNAK));
    zanSocial::cManager->Update();
    EXPECT_EQ(1, LoggedErrors(printed.Text())) << printed.Text();
}

TEST_F(SocialAchievementGOG, ClearTitleAndUnlockedStateComeFromTheStore) {
    EXPECT_STREQ("ACH_TRAINING_COURSE", zanSocial::cAchievements->GetTitle(ACH_TRAINING_COURSE));
    zanSocial::cAchievements->Unlock(ACH_TRAINING_COURSE);
    zanSocial::cManager->Update();
    EXPECT_TRUE(zanSocial::cAchievements->IsUnlocked(ACH_TRAINING_COURSE));
    EXPECT_TRUE(zanSocial::cAchievements->Clear(ACH_TRAINING_COURSE));
    EXPECT_FALSE(zanSocial::cAchievements->IsUnlocked(ACH_TRAINING_COURSE));
    // Both report false even while signed in and online, so callers cannot rely on either with
    // this store.
    EXPECT_FALSE(zanSocial::cAchievements->IncrementStat(0, STAT_PLAYER_DEATH, 1));
    EXPECT_FALSE(zanSocial::cAchievements->SetPresence(zanStr("Hub")));
}

TEST_F(SocialAchievementGOG, BadRequestsAreRefusedWithAWarning) {
    // The count is one past the last valid value, 10 as the warning below shows; with -1 both ends
    // of the range are covered.
    const achievementType_t none = static_cast<achievementType_t>(NUM_ACHIEVEMENTS);
    EXPECT_FALSE(zanSocial::cAchievements->Unlock(none));
    EXPECT_FALSE(zanSocial::cAchievements->Unlock(static_cast<achievementType_t>(-1)));
    EXPECT_FALSE(zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, -1, 30));
    // The same value as on a store refusal: an invalid achievement counts as unlocked.
    EXPECT_TRUE(zanSocial::cAchievements->IsUnlocked(none));
    EXPECT_EQ(nullptr, zanSocial::cAchievements->GetTitle(none));
    EXPECT_FALSE(zanSocial::cAchievements->Clear(none));
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanSocialAchievementsGOG::Unlock: 10 is no achievement\n"))
        << printed.Text();
    EXPECT_TRUE(
        printed.Has(zanColor::yellow, "zanSocialAchievementsGOG::SetProgress: progress -1 is below 0\n"));
    zanSocial::cManager->Update();
    // Bad arguments are turned away before anything is queued, so the store is not asked at all.
    EXPECT_EQ(0, Counts().statsRequests);
    EXPECT_FALSE(zanGalaxy::standIn::AchievementUnlocked("ACH_TREASURE_HUNTER"));
}

TEST_F(SocialAchievementGOG, RefusedRegistrationFailsInit) {
    // The fixture has already started the achievements; they are stopped so that the next Init
    // registers its listeners afresh and meets the error.
    zanSocial::cAchievements->Shutdown();
    zanGalaxy::standIn::SelectCase("register-error");
    printed.Clear();
    EXPECT_FALSE(zanSocial::cAchievements->Init());
    EXPECT_EQ(1, LoggedErrors(printed.Text())) << printed.Text();
    // After a failed Init nothing can be queued. A later Init that succeeds restores the service,
    // with no restart of the manager.
    EXPECT_FALSE(zanSocial::cAchievements->Unlock(ACH_VORNAK));
    zanGalaxy::standIn::SelectCase("online");
    EXPECT_TRUE(zanSocial::cAchievements->Init());
    EXPECT_TRUE(zanSocial::cAchievements->Unlock(ACH_VORNAK));
}
