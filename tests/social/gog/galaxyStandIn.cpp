#include "social/gog/galaxyStandIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The list is static and outlives a test, so SetUp has to empty it; returning a reference lets
// listeners and tests work on the same one.
std::vector<std::string> &Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// Constructing a listener registers it and destroying it unregisters it. The tests construct
// theirs after Init, since ListenerRegistrar gives null before that.
class RecordingAuth : public zanGalaxy::selfRegisteringListener_t<zanGalaxy::authListener_i> {
  public:
    void OnAuthSuccess() override { Heard().push_back("auth success"); }
    void OnAuthFailure(unsigned reason) override {
        Heard().push_back("auth failure " + std::to_string(reason));
    }
    void OnAuthLost() override { Heard().push_back("auth lost"); }
};

// Asks to store from inside its callback, as the achievements do.
class StoringRetrieve : public zanGalaxy::selfRegisteringListener_t<zanGalaxy::statsRetrieveListener_i> {
  public:
    void OnUserStatsAndAchievementsRetrieveSuccess(zanGalaxy::userID_t) override {
        Heard().push_back("retrieved");
        // This runs while ProcessData is delivering, so the answer to the store request is raised
        // in the middle of a delivery.
        zanGalaxy::Stats()->StoreStatsAndAchievements();
    }
    void OnUserStatsAndAchievementsRetrieveFailure(zanGalaxy::userID_t, unsigned reason) override {
        Heard().push_back("retrieve failure " + std::to_string(reason));
    }
};

class RecordingStore : public zanGalaxy::selfRegisteringListener_t<zanGalaxy::statsStoreListener_i> {
  public:
    void OnUserStatsAndAchievementsStoreSuccess() override { Heard().push_back("stored"); }
    void OnUserStatsAndAchievementsStoreFailure(unsigned reason) override {
        Heard().push_back("store failure " + std::to_string(reason));
    }
};

const zanGalaxy::initOptions_t credentials = {"12345678901234567", "secret", ".", ".", nullptr};

class GalaxyStandIn : public testing::Test {
  protected:
    void SetUp() override {
        Heard().clear();
        // A value inherited from the shell would otherwise choose the case for tests that rely on
        // the default.
        unsetenv("ZAN_STORE_STANDIN");
    }
    void TearDown() override {
        // Shutdown can throw a store error, for instance where the test never started the library
        // or has already stopped it; swallowing it leaves the verdict to the test body.
        try {
            zanGalaxy::Shutdown();
        } catch (const zanGalaxy::storeError_c &) {
        }
        unsetenv("ZAN_STORE_STANDIN");
    }

    // Gives the type of the store error, or -1 if the call returned normally. An exception of
    // another kind passes through and fails the test.
    static int ErrorType(const std::function<void()> &call) {
        try {
            call();
        } catch (const zanGalaxy::storeError_c &error) {
            return error.GetType();
        }
        return -1;
    }
};

} // namespace

TEST_F(GalaxyStandIn, CallbacksArriveOnlyInProcessDataAndInOrder) {
    setenv("ZAN_STORE_STANDIN", "auth-lost", 1);
    zanGalaxy::Init(credentials);
    RecordingAuth auth;
    zanGalaxy::User()->SignIn(0, 0);
    EXPECT_TRUE(Heard().empty());
    zanGalaxy::ProcessData();
    EXPECT_EQ((std::vector<std::string>{"auth success", "auth lost"}), Heard());
    // Delivered callbacks leave the queue, so a second call adds nothing and the count stays at 2.
    zanGalaxy::ProcessData();
    EXPECT_EQ(2u, Heard().size());
}

TEST_F(GalaxyStandIn, CallbackRaisedDuringDeliveryWaitsForTheNextCall) {
    setenv("ZAN_STORE_STANDIN", "online", 1);
    zanGalaxy::Init(credentials);
    StoringRetrieve retrieve;
    RecordingStore store;
    zanGalaxy::Stats()->RequestUserStatsAndAchievements(0);
    zanGalaxy::ProcessData();
    EXPECT_EQ((std::vector<std::string>{"retrieved"}), Heard());
    // The store answer raised inside the retrieval callback is still pending here; delivery in the
    // same pass would have put "stored" in the list already.
    EXPECT_EQ(1, zanGalaxy::standIn::Counts().pendingCallbacks);
    zanGalaxy::ProcessData();
    EXPECT_EQ((std::vector<std::string>{"retrieved", "stored"}), Heard());
}

TEST_F(GalaxyStandIn, DefaultIsAMachineWithoutTheStoreClient) {
    zanGalaxy::Init(credentials);
    // A listener is in place, so the empty list below means that no answer came, not that nobody
    // was listening.
    StoringRetrieve retrieve;
    EXPECT_FALSE(zanGalaxy::User()->IsLoggedOn());
    EXPECT_FALSE(zanGalaxy::RelaunchRequired());
    // The request is taken and never answered, as a client that is not running answers nothing.
    zanGalaxy::Stats()->RequestUserStatsAndAchievements(0);
    zanGalaxy::ProcessData();
    EXPECT_EQ(std::vector<std::string>{}, Heard());
    EXPECT_EQ(1, zanGalaxy::standIn::Counts().statsRequests);
    EXPECT_EQ(0, zanGalaxy::standIn::Counts().pendingCallbacks);
    // With no statistics retrieved, reading an achievement throws instead of reporting it as
    // locked.
    EXPECT_EQ(zanGalaxy::ERROR_INVALID_STATE, ErrorType([] {
                  bool unlocked = false;
                  uint32_t when = 0;
                  zanGalaxy::Stats()->GetAchievement("ACH_X", unlocked, when, 0);
              }));
}

TEST_F(GalaxyStandIn, ARetrievalCanFailThroughItsCallback) {
    setenv("ZAN_STORE_STANDIN", "retrieve-failure", 1);
    zanGalaxy::Init(credentials);
    StoringRetrieve retrieve;
    // Signed on without a SignIn call, so the failure below belongs to the retrieval alone.
    EXPECT_TRUE(zanGalaxy::User()->IsLoggedOn());
    zanGalaxy::Stats()->RequestUserStatsAndAchievements(0);
    zanGalaxy::ProcessData();
    EXPECT_EQ(
        (std::vector<std::string>{"retrieve failure " + std::to_string(zanGalaxy::RETRIEVE_FAILURE_REASON)}),
        Heard());
}

TEST_F(GalaxyStandIn, RefusesWhatItCannotDo) {
    // Before Init the registrar is reported as null, whereas User throws.
    EXPECT_EQ(nullptr, zanGalaxy::ListenerRegistrar());
    EXPECT_EQ(zanGalaxy::ERROR_INVALID_STATE, ErrorType([] { zanGalaxy::User(); }));
    zanGalaxy::ProcessData(); // nothing to deliver before Init

    const zanGalaxy::initOptions_t noSecret = {"12345678901234567", "", ".", ".", nullptr};
    EXPECT_EQ(zanGalaxy::ERROR_INVALID_ARGUMENT, ErrorType([&] { zanGalaxy::Init(noSecret); }));

    setenv("ZAN_STORE_STANDIN", "no-such-case", 1);
    EXPECT_EQ(zanGalaxy::ERROR_INVALID_ARGUMENT, ErrorType([] { zanGalaxy::Init(credentials); }));
    // SelectCase reports an unknown name by returning false; Init throws for the same name.
    EXPECT_FALSE(zanGalaxy::standIn::SelectCase("no-such-case"));

    setenv("ZAN_STORE_STANDIN", "online", 1);
    // Succeeds after two refused attempts: a refused Init does not count as started, while a
    // second Init after this one does.
    zanGalaxy::Init(credentials);
    EXPECT_EQ(zanGalaxy::ERROR_INVALID_STATE, ErrorType([] { zanGalaxy::Init(credentials); }));
    EXPECT_EQ(zanGalaxy::ERROR_INVALID_ARGUMENT, ErrorType([] { zanGalaxy::Stats()->SetAchievement(""); }));
}

TEST_F(GalaxyStandIn, ShutdownDropsPendingCallbacksAndListenersOutliveIt) {
    setenv("ZAN_STORE_STANDIN", "online", 1);
    zanGalaxy::Init(credentials);
    {
        RecordingAuth auth;
        EXPECT_EQ(1, zanGalaxy::standIn::Counts().registeredListeners);
        zanGalaxy::User()->SignIn(0, 0);
        // Stopped while the sign-in answer is queued and the listener still lives; the later
        // ProcessData must neither throw nor deliver.
        zanGalaxy::Shutdown();
        zanGalaxy::ProcessData();
    } // the listener goes after the library: nothing is left to unregister from
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(0, zanGalaxy::standIn::Counts().pendingCallbacks);
}

TEST_F(GalaxyStandIn, RestartCaseAsksForARelaunch) {
    setenv("ZAN_STORE_STANDIN", "restart", 1);
    // Asked without Init: the chosen case alone decides the answer.
    EXPECT_TRUE(zanGalaxy::RelaunchRequired());
}
