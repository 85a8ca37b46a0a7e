#include "social/gog/socialManagerGOG.h"

#include "core/cvar.h"
#include "framework/array.h"
#include "framework/dict.h"
#include "math/color.h"
#include "social/socialAchievements.h"
#include "social/socialContent.h"
#include "support/printCapture.h"
#include "support/storeTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

namespace {

// Unlike the achievements' fixture, this one does not start the manager: each test picks its case
// and calls Init itself, because the start is often what is being tested.
class SocialManagerGOG : public zanStoreTest {};

// A logged store error, with the place it was caught: a path in the repository, not one of the
// build machine's folders.
const std::regex loggedError(
    R"(GOG Galaxy exception caught at source/social/gog/socialManagerGOG\.cpp:\d+: (\w+) \(([A-Za-z ]+)\): (.*)\n)");

} // namespace

TEST_F(SocialManagerGOG, SignInOutcomesArriveDuringUpdate) {
    // One row per sign-in outcome: the case to select, the whole line expected from the first
    // Update, and whether it is a yellow warning or plain white.
    struct Case {
        const char *standIn;
        const char *afterUpdate;
        bool warning;
    };
    const Case cases[] = {
        {"offline", "zanSocialManager: Running in offline mode\n", false},
        {"online", "zanSocialManager: Successfully signed in as StandInPlayer\n", false},
        {"auth-failure", "zanSocialManager: Failed to sign in GOG; reason 2\n", true},
    };
    for (const Case &c : cases) {
        SelectCase(c.standIn);
        printed.Clear();
        EXPECT_TRUE(zanSocial::cManager->Init()) << c.standIn;
        EXPECT_TRUE(zanSocial::cManager->Initialized()) << c.standIn;
        // The same line in all three cases, even for a sign-in that will fail, since the answer
        // has not been delivered yet.
        EXPECT_EQ("zanSocialManager::Init: Signed into GOG\n", printed.Text()) << c.standIn;
        printed.Clear();
        zanSocial::cManager->Update();
        EXPECT_TRUE(printed.Has(c.warning ? zanColor::yellow : zanColor::white, c.afterUpdate))
            << c.standIn << ": " << printed.Text();
        // Has would also pass if further lines were printed; this check rules them out.
        EXPECT_EQ(1u, printed.Texts().size()) << c.standIn << ": " << printed.Text();
        printed.Clear();
        zanSocial::cManager->Update();
        EXPECT_EQ("", printed.Text()) << c.standIn;
        // Stops the library before the next row, as it cannot be started twice in succession.
        zanSocial::cManager->Shutdown();
        EXPECT_EQ("zanSocialManager::Shutdown: Shutting down GOG\n", printed.Text()) << c.standIn;
        EXPECT_FALSE(zanSocial::cManager->Initialized()) << c.standIn;
    }
}

TEST_F(SocialManagerGOG, LostAuthorisationAndFailedLogOnQuestionAreReported) {
    SelectCase("auth-lost");
    ASSERT_TRUE(zanSocial::cManager->Init());
    printed.Clear();
    zanSocial::cManager->Update();
    // Both callbacks were queued by one sign-in and arrive in order within a single Update.
    EXPECT_EQ(
        "zanSocialManager: Successfully signed in as StandInPlayer\nzanSocialManager: Authorization lost\n",
        printed.Text());
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanSocialManager: Authorization lost\n"));
    zanSocial::cManager->Shutdown();

    SelectCase("auth-error");
    // Init still succeeds in this case; the store error is raised and logged while Update runs.
    ASSERT_TRUE(zanSocial::cManager->Init());
    printed.Clear();
    zanSocial::cManager->Update();
    std::smatch match;
    const std::string text = printed.Text();
    // Group 1 of the pattern is the error's name, group 2 the text for its type and group 3 its
    // message. The source line is matched as any number, so moving code does not break the test.
    ASSERT_TRUE(std::regex_match(text, match, loggedError)) << text;
    EXPECT_EQ("Runtime error", match[2].str());
    EXPECT_EQ(zanColor::yellow.r, printed.Texts()[0].color.r);
}

TEST_F(SocialManagerGOG, RefusedStartLeavesTheManagerUninitialisedAndTheGameGoesOn) {
    // One row per way the start can fail, with the number of listeners still registered when Init
    // returns.
    struct Case {
        const char *standIn;
        const char *errorName; // null: an exception that is not a store error
        const char *typeText;
        int listenersLeft;
    };
    const Case cases[] = {
        {"init-error", "InitFailed", "Runtime error", 0},
        {"signin-error", "SignInRefused", "Unauthorized access", 1}, // the listener stays registered
        {"register-error", "RegistrationRefused", "Runtime error", 0},
        {"no-such-case", "UnknownStandInCase", "Invalid argument", 0},
        {"unknown-error", nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        SelectCase(c.standIn);
        printed.Clear();
        EXPECT_FALSE(zanSocial::cManager->Init()) << c.standIn;
        EXPECT_FALSE(zanSocial::cManager->Initialized()) << c.standIn;
        // Sign-in comes after the authorisation listener is registered, so a refused sign-in
        // leaves that one behind; the other failures leave none.
        EXPECT_EQ(c.listenersLeft, zanGalaxy::standIn::Counts().registeredListeners) << c.standIn;
        ASSERT_EQ(1u, printed.Texts().size()) << c.standIn << ": " << printed.Text();
        const std::string text = printed.Text();
        EXPECT_TRUE(PrintCapture::SameColor(zanColor::yellow, printed.Texts()[0].color)) << c.standIn;
        // An exception that is not a store error carries no name or type to print, so its line
        // holds only the place.
        if (c.errorName == nullptr) {
            EXPECT_TRUE(std::regex_match(
                text,
                std::regex(R"(Unknown exception caught at source/social/gog/socialManagerGOG\.cpp:\d+\n)")))
                << text;
        } else {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(text, match, loggedError)) << text;
            EXPECT_EQ(c.errorName, match[1].str());
            EXPECT_EQ(c.typeText, match[2].str());
        }
        // The game goes on: the manager answers and updates as before, quietly.
        printed.Clear();
        // After a failed start, Update must not print or throw, and Shutdown leaves out its usual
        // "Shutting down GOG" line.
        zanSocial::cManager->Update();
        EXPECT_TRUE(zanSocial::cManager->CheckUserValid());
        zanSocial::cManager->Shutdown();
        // For the refused sign-in this is where the leftover listener goes, taking the count from
        // 1 to 0.
        EXPECT_EQ(0, zanGalaxy::standIn::Counts().registeredListeners) << c.standIn;
        EXPECT_EQ("", printed.Text()) << c.standIn;
    }
}

TEST_F(SocialManagerGOG, ShutdownStopsTheLibraryAlsoAfterAFailedStart) {
    SelectCase("init-error");
    EXPECT_FALSE(zanSocial::cManager->Init());
    printed.Clear();
    // Makes the library's own shutdown fail. The logged error proves that Shutdown calls the
    // library even though the manager never became initialised.
    zanGalaxy::standIn::SelectCase("shutdown-error");
    zanSocial::cManager->Shutdown();
    const std::string text = printed.Text();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, loggedError)) << text;
    EXPECT_EQ("ShutdownFailed", match[1].str());
}

TEST_F(SocialManagerGOG, ShutdownRemovesEveryListener) {
    SelectCase("online");
    ASSERT_TRUE(zanSocial::cManager->Init());
    EXPECT_EQ(
        4, zanGalaxy::standIn::Counts().registeredListeners); // authorisation and the three of achievements
    zanSocial::cAchievements->Shutdown();
    // 4 - 3 = 1: the authorisation listener belongs to the manager and stays until the manager
    // shuts down.
    EXPECT_EQ(1, zanGalaxy::standIn::Counts().registeredListeners);
    zanSocial::cManager->Shutdown();
    EXPECT_EQ(0, zanGalaxy::standIn::Counts().registeredListeners);
    EXPECT_FALSE(zanSocial::cAchievements->Unlock(ACH_VORNAK)); // nothing left to queue on
}

TEST_F(SocialManagerGOG, CredentialsReachTheLibraryAndAreNeverPrinted) {
    const socialAppID_t &id = zanSocial::cManager->GetAppID();
    EXPECT_EQ(2, id.kind);
    // The null checks must abort the test, because strlen below would read through the pointers.
    ASSERT_NE(nullptr, id.clientID);
    ASSERT_NE(nullptr, id.clientSecret);
    ASSERT_GT(strlen(id.clientID), 0u) << "the build sets ZAN_GOG_CLIENT_ID";
    ASSERT_GT(strlen(id.clientSecret), 0u) << "the build sets ZAN_GOG_CLIENT_SECRET";

    SelectCase("online");
    ASSERT_TRUE(zanSocial::cManager->Init());
    // What the library received at the last Init, compared here with the manager's own ID.
    const zanGalaxy::initOptions_t options = zanGalaxy::standIn::LastInitOptions();
    EXPECT_STREQ(id.clientID, options.clientID);
    EXPECT_STREQ(id.clientSecret, options.clientSecret);
    EXPECT_STREQ(".", options.configFolder);
    EXPECT_STREQ(".", options.storageFolder);
    EXPECT_EQ(nullptr, options.allocator);
    // From here on the test runs through paths that print: start, unlock, store result and
    // shutdown, then a second run that logs a store error.
    zanSocial::cAchievements->Unlock(ACH_VORNAK);
    zanSocial::cManager->Update();
    zanSocial::cManager->Update();
    zanSocial::cManager->Shutdown();
    SelectCase("auth-error");
    zanSocial::cManager->Init();
    zanSocial::cManager->Update();
    zanSocial::cManager->Shutdown();

    // The capture is not cleared between the two runs, so the search covers the prints of both.
    const std::string all = printed.Text();
    // Without any captured text the two searches below would pass while proving nothing.
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(std::string::npos, all.find(id.clientSecret));
    EXPECT_EQ(std::string::npos, all.find(id.clientID));
}

TEST_F(SocialManagerGOG, RestartIsAskedOfTheStoreClient) {
    // Needs no Init: the question is put before the manager starts, and the answer is no unless
    // the case says otherwise.
    EXPECT_FALSE(zanSocial::cManager->CheckForRestart());
    SelectCase("restart");
    EXPECT_TRUE(zanSocial::cManager->CheckForRestart());
}

TEST_F(SocialManagerGOG, ThisStoreGatesNothing) {
    zanStr path("saves/save_00.sav");
    size_t size = 5;
    unsigned char byte = 0;
    // All these answers hold without a start, as the last check confirms, so the game may ask at
    // any time.
    EXPECT_TRUE(zanSocial::cManager->CheckUserValid());
    EXPECT_EQ(1, zanSocial::cManager->RunUserReady(true));
    EXPECT_TRUE(zanSocial::cManager->CanUserSave());
    EXPECT_FALSE(zanSocial::cManager->InOverlay());
    EXPECT_FALSE(zanSocial::cManager->OverlayNeedsPresent());
    // Cloud reads and writes both report false.
    EXPECT_FALSE(zanSocial::cManager->ReadUserCloudData(0, path, size));
    EXPECT_FALSE(zanSocial::cManager->WriteUserCloudData(0, path, &byte, 1));
    EXPECT_STREQ("Vantor", zanSocial::cManager->PlayerName(0));
    EXPECT_FALSE(zanSocial::cManager->Initialized());
}

TEST_F(SocialManagerGOG, CheatsUsedIsBitZeroOfTheFlags) {
    EXPECT_FALSE(zanSocial::cManager->CheatsUsed());
    // 0x6 is binary 110, with bit zero clear. Setting the cheat flag gives 111 = 0x7 and clearing
    // it returns to 110, so the neighbouring bits survive both ways.
    zanSocial::cManager->SetFlags(0x6);
    zanSocial::cManager->SetCheatsUsed(true);
    EXPECT_EQ(0x7u, zanSocial::cManager->GetFlags());
    EXPECT_TRUE(zanSocial::cManager->CheatsUsed());
    zanSocial::cManager->SetCheatsUsed(false);
    EXPECT_EQ(0x6u, zanSocial::cManager->GetFlags());
    zanSocial::cManager->SetFlags(zanSocialManager::FLAG_CHEATS_USED); // as a loaded save game sets it
    EXPECT_TRUE(zanSocial::cManager->CheatsUsed());
}

TEST_F(SocialManagerGOG, UserContentHasNothingToOffer) {
    zanArray<zanStr> folders;
    // An entry placed beforehand shows that the call leaves the caller's array alone, neither
    // emptying it nor adding to it.
    folders.Push(zanStr("kept"));
    EXPECT_FALSE(zanSocial::cUserContent->GetWorkshopItems(folders));
    ASSERT_EQ(1u, folders.Length());
    EXPECT_STREQ("kept", folders[0].c_str());
    zanDict item;
    EXPECT_TRUE(zanSocial::cUserContent->IsItemNew(item));
    // A null ID is accepted and gives an empty string.
    EXPECT_TRUE(zanSocial::cUserContent->ItemIDToString(nullptr).IsEmpty());
    EXPECT_FALSE(zanSocial::cUserContent->FetchSubscribedItems());
}
