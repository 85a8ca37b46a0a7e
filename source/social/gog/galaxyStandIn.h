// The store client's library as the store integration calls it. The real library is closed and
// is not part of this build; this stand-in offers the same few operations, so the integration
// runs unchanged on any machine. By default it behaves as a machine on which the store client
// is not running: start-up and sign-in work, sign-in reports offline mode, and a request for the
// player's statistics is never answered. The environment variable ZAN_STORE_STANDIN selects another
// case when the library starts:
//
//     offline          (unset or empty) the default above
//     online           signed in; statistics and achievements are kept in memory
//     restart          as offline, and the program must be relaunched by the store client
//     init-error       start-up refuses with a store error
//     unknown-error    start-up fails with an exception that is not a store error
//     signin-error     the sign-in request refuses
//     register-error   every listener registration refuses
//     auth-failure     sign-in fails (its failure callback)
//     auth-lost        signed in, then the authorisation is lost
//     auth-error       the question whether the user is logged on refuses
//     retrieve-error   online, but the statistics request refuses
//     retrieve-failure online, but retrieving the statistics fails (its failure callback)
//     store-failure    online, but storing statistics fails (its failure callback)
//     stats-error      online, but every read or write of an achievement or stat refuses
//     shutdown-error   as offline, and shutting the library down refuses
//
// Failures arrive as thrown storeError_c values, or, for outcomes of requests, as listener
// callbacks. Callbacks are delivered only inside ProcessData, on the calling thread, in the
// order they were raised; a callback raised during delivery waits for the next ProcessData.
// With nothing pending ProcessData only checks a counter. Main thread only.
#pragma once

#include <cstdint>

namespace zanGalaxy {

enum errorType_t : int {
    ERROR_UNAUTHORIZED_ACCESS = 0,
    ERROR_INVALID_ARGUMENT = 1,
    ERROR_INVALID_STATE = 2,
    ERROR_RUNTIME = 3,
};

// What the library throws when it refuses a call. The texts are static.
class storeError_c {
  public:
    storeError_c(const char *name, const char *message, errorType_t type)
        : name(name), message(message), type(type) {}
    const char *GetName() const { return name; }
    const char *GetMsg() const { return message; }
    errorType_t GetType() const { return type; }

  private:
    const char *name;
    const char *message;
    errorType_t type;
};

struct initOptions_t {
    const char *clientID;
    const char *clientSecret;
    const char *configFolder;
    const char *storageFolder;
    void *allocator; // null: the library's own
};

using userID_t = uint64_t;

// The listener kinds, by the library's type numbers.
enum listenerType_t : int {
    LISTENER_AUTH = 7,
    LISTENER_STATS_RETRIEVE = 12,
    LISTENER_STATS_STORE = 13,
    LISTENER_ACHIEVEMENT_CHANGE = 14,
};

// The reasons the stand-in's failure callbacks give.
constexpr unsigned AUTH_FAILURE_REASON = 2;
constexpr unsigned RETRIEVE_FAILURE_REASON = 1;
constexpr unsigned STORE_FAILURE_REASON = 1;

class listener_i {
  public:
    virtual ~listener_i() = default;
};

class authListener_i : public listener_i {
  public:
    static constexpr listenerType_t type = LISTENER_AUTH;
    virtual void OnAuthSuccess() = 0;
    virtual void OnAuthFailure(unsigned reason) = 0;
    virtual void OnAuthLost() = 0;
};

class statsRetrieveListener_i : public listener_i {
  public:
    static constexpr listenerType_t type = LISTENER_STATS_RETRIEVE;
    virtual void OnUserStatsAndAchievementsRetrieveSuccess(userID_t user) = 0;
    virtual void OnUserStatsAndAchievementsRetrieveFailure(userID_t user, unsigned reason) = 0;
};

class statsStoreListener_i : public listener_i {
  public:
    static constexpr listenerType_t type = LISTENER_STATS_STORE;
    virtual void OnUserStatsAndAchievementsStoreSuccess() = 0;
    virtual void OnUserStatsAndAchievementsStoreFailure(unsigned reason) = 0;
};

class achievementChangeListener_i : public listener_i {
  public:
    static constexpr listenerType_t type = LISTENER_ACHIEVEMENT_CHANGE;
    virtual void OnAchievementUnlocked(const char *name) = 0;
};

class listenerRegistrar_i {
  public:
    virtual void Register(listenerType_t type, listener_i *listener) = 0;
    // Never throws: listeners unregister from their destructors.
    virtual void Unregister(listenerType_t type, listener_i *listener) = 0;

  protected:
    ~listenerRegistrar_i() = default;
};

class user_i {
  public:
    // The outcome arrives through the authorisation listeners.
    virtual void SignIn(uint32_t first, uint32_t second) = 0;
    virtual bool IsLoggedOn() = 0;

  protected:
    ~user_i() = default;
};

class friends_i {
  public:
    virtual const char *GetPersonaName() = 0;

  protected:
    ~friends_i() = default;
};

class stats_i {
  public:
    // The outcome arrives through the statistics-retrieve listeners. User 0: the signed-in one.
    virtual void RequestUserStatsAndAchievements(userID_t user) = 0;
    virtual void GetAchievement(const char *name, bool &unlocked, uint32_t &unlockTime, userID_t user) = 0;
    virtual void SetAchievement(const char *name) = 0;
    virtual void SetStatInt(const char *name, int32_t value) = 0;
    // The outcome arrives through the statistics-store listeners.
    virtual void StoreStatsAndAchievements() = 0;
    virtual void ClearAchievement(const char *name) = 0;
    // Valid until the library shuts down.
    virtual const char *GetAchievementDisplayName(const char *name) = 0;

  protected:
    ~stats_i() = default;
};

void Init(const initOptions_t &options);
void Shutdown();
void ProcessData();
// Null before Init and after Shutdown.
listenerRegistrar_i *ListenerRegistrar();
// These three throw ERROR_INVALID_STATE before Init and after Shutdown.
user_i *User();
friends_i *Friends();
stats_i *Stats();

// True when the program must be relaunched by the store client. Asked before Init.
bool RelaunchRequired();

// A listener that registers itself under its kind for as long as it exists.
template <class Interface> class selfRegisteringListener_t : public Interface {
  public:
    selfRegisteringListener_t() {
        if (listenerRegistrar_i *registrar = ListenerRegistrar()) {
            registrar->Register(Interface::type, this);
        }
    }
    ~selfRegisteringListener_t() override {
        if (listenerRegistrar_i *registrar = ListenerRegistrar()) {
            registrar->Unregister(Interface::type, this);
        }
    }
    selfRegisteringListener_t(const selfRegisteringListener_t &) = delete;
    selfRegisteringListener_t &operator=(const selfRegisteringListener_t &) = delete;
};

// What tests read of the stand-in. SelectCase switches the case at once (the same names as
// ZAN_STORE_STANDIN); false for a name that is none of them.
namespace standIn {
bool SelectCase(const char *name);
struct counts_s {
    int statsRequests;
    int achievementsSet;
    int statsSet;
    int stores;
    int registeredListeners;
    int pendingCallbacks;
};
counts_s Counts();
bool AchievementUnlocked(const char *name);
// The last value set, or 0.
int32_t StatValue(const char *name);
// The options of the last Init that the library accepted.
initOptions_t LastInitOptions();
} // namespace standIn

} // namespace zanGalaxy
