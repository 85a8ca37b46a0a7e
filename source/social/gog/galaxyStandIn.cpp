/*
 * Imitates a store client's library inside the process, with its player data, listeners and
 * waiting callbacks all in one static state object. Init picks a case by name and resets that
 * object; the case then decides which calls throw, which succeed and which callbacks they raise.
 * Requests only queue their outcome, and ProcessData later takes each callback off the queue and
 * hands it to the listeners registered for its kind. The interface objects hold no data of their
 * own, so the functions for tests read the same state that the integration changed.
 */
#include "social/gog/galaxyStandIn.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zanGalaxy {
namespace {

enum standInCase_t : int {
    CASE_OFFLINE,
    CASE_ONLINE,
    CASE_RESTART,
    CASE_INIT_ERROR,
    CASE_UNKNOWN_ERROR,
    CASE_SIGNIN_ERROR,
    CASE_REGISTER_ERROR,
    CASE_AUTH_FAILURE,
    CASE_AUTH_LOST,
    CASE_AUTH_ERROR,
    CASE_RETRIEVE_ERROR,
    CASE_RETRIEVE_FAILURE,
    CASE_STORE_FAILURE,
    CASE_STATS_ERROR,
    CASE_SHUTDOWN_ERROR,
};

struct caseName_s {
    const char *name;
    standInCase_t value;
};

constexpr caseName_s caseNames[] = {
    {"offline", CASE_OFFLINE},
    {"online", CASE_ONLINE},
    {"restart", CASE_RESTART},
    {"init-error", CASE_INIT_ERROR},
    {"unknown-error", CASE_UNKNOWN_ERROR},
    {"signin-error", CASE_SIGNIN_ERROR},
    {"register-error", CASE_REGISTER_ERROR},
    {"auth-failure", CASE_AUTH_FAILURE},
    {"auth-lost", CASE_AUTH_LOST},
    {"auth-error", CASE_AUTH_ERROR},
    {"retrieve-error", CASE_RETRIEVE_ERROR},
    {"retrieve-failure", CASE_RETRIEVE_FAILURE},
    {"store-failure", CASE_STORE_FAILURE},
    {"stats-error", CASE_STATS_ERROR},
    {"shutdown-error", CASE_SHUTDOWN_ERROR},
};

// Unset or empty means the default case.
bool CaseFromName(const char *name, standInCase_t &out) {
    // Both this default and a match write out; an unknown name leaves it untouched, and SelectCase
    // relies on that to keep the current case.
    if (name == nullptr || name[0] == '\0') {
        out = CASE_OFFLINE;
        return true;
    }
    for (const caseName_s &c : caseNames) {
        if (strcmp(c.name, name) == 0) {
            out = c.value;
            return true;
        }
    }
    return false;
}

// The cases in which IsLoggedOn can answer true and statistics can be reached. CASE_AUTH_LOST
// stays in the list, so the lost authorisation shows only as a callback. CASE_AUTH_ERROR is here
// because only the log-on question refuses there, while statistics still work.
bool IsOnlineCase(standInCase_t c) {
    return c == CASE_ONLINE || c == CASE_AUTH_LOST || c == CASE_AUTH_ERROR || c == CASE_RETRIEVE_ERROR ||
           c == CASE_RETRIEVE_FAILURE || c == CASE_STORE_FAILURE || c == CASE_STATS_ERROR;
}

enum callbackKind_t : int {
    CALLBACK_AUTH_SUCCESS,
    CALLBACK_AUTH_FAILURE,
    CALLBACK_AUTH_LOST,
    CALLBACK_RETRIEVE_SUCCESS,
    CALLBACK_RETRIEVE_FAILURE,
    CALLBACK_STORE_SUCCESS,
    CALLBACK_STORE_FAILURE,
    CALLBACK_ACHIEVEMENT_UNLOCKED,
};

// Counts the terminating null, so the longest name has 63 characters.
constexpr int NAME_SIZE = 64;

// One queued outcome. The name is copied into it, so the caller's string need not live until
// delivery.
struct callback_s {
    callbackKind_t kind;
    unsigned reason;
    userID_t user;
    char name[NAME_SIZE];
};

// A null listener marks the slot as free; type then keeps its old value and means nothing.
struct registration_s {
    listenerType_t type;
    listener_i *listener;
};

// Serves both tables: achievements use unlocked, stats use value.
struct entry_s {
    char name[NAME_SIZE];
    bool unlocked;
    int32_t value;
};

constexpr int MAX_CALLBACKS = 256;
constexpr int MAX_LISTENERS = 16;
constexpr int MAX_ENTRIES = 64;

struct state_s {
    standInCase_t activeCase = CASE_OFFLINE;
    bool initialised = false;
    initOptions_t lastOptions = {};

    callback_s callbacks[MAX_CALLBACKS] = {};
    // The queue is a ring: callbackRead is the oldest waiting entry and pendingCallbacks the
    // number waiting, so the next free slot is computed, not stored.
    int callbackRead = 0;
    int pendingCallbacks = 0;

    registration_s registrations[MAX_LISTENERS] = {};

    // Entries are appended and never moved or removed before the next Init, so a pointer to an
    // entry's name holds until then.
    entry_s achievements[MAX_ENTRIES] = {};
    int numAchievements = 0;
    entry_s stats[MAX_ENTRIES] = {};
    int numStats = 0;

    // The pendingCallbacks member in here stays 0; Counts fills it in its copy from the queue's
    // own counter.
    standIn::counts_s counts = {};
};

// Constant initialisation makes the state valid before any dynamic initialiser runs, so a static
// listener constructed early finds the library cleanly uninitialised.
constinit state_s state;

// Being noreturn, it lets callers end a path or a switch case without return or break. The
// exception keeps the bare pointers, so pass string literals.
[[noreturn]] void Refuse(const char *name, const char *message, errorType_t type) {
    throw storeError_c(name, message, type);
}

void RequireInitialised() {
    if (!state.initialised) {
        Refuse("NotInitialized", "the library is not initialised", ERROR_INVALID_STATE);
    }
}

// Run before a name is stored: it guarantees that the strcpy in FindOrAddEntry fits, since 63
// characters and the null fill exactly 64 bytes.
void CheckName(const char *name) {
    if (name == nullptr || name[0] == '\0' || strlen(name) >= NAME_SIZE) {
        Refuse("InvalidName", "an achievement or stat needs a name of 1 to 63 characters",
               ERROR_INVALID_ARGUMENT);
    }
}

// Only queues; no listener runs here. That lets the interface methods raise callbacks without
// being re-entered by the game.
void Raise(callbackKind_t kind, unsigned reason = 0, const char *name = nullptr) {
    if (state.pendingCallbacks == MAX_CALLBACKS) {
        Refuse("CallbacksFull", "too many callbacks are waiting for ProcessData", ERROR_RUNTIME);
    }
    // With callbackRead 250 and 10 waiting, the new one goes to (250 + 10) % 256 = slot 4. The
    // check for a full queue must come first, or this would land on the oldest waiting entry.
    callback_s &c = state.callbacks[(state.callbackRead + state.pendingCallbacks) % MAX_CALLBACKS];
    c.kind = kind;
    c.reason = reason;
    c.user = 0;
    c.name[0] = '\0';
    if (name != nullptr) {
        strncpy(c.name, name, NAME_SIZE - 1);
        // strncpy writes no terminator when the source fills the whole count.
        c.name[NAME_SIZE - 1] = '\0';
    }
    state.pendingCallbacks++;
}

entry_s *FindEntry(entry_s *entries, int count, const char *name) {
    for (int i = 0; i < count; i++) {
        if (strcmp(entries[i].name, name) == 0) {
            return &entries[i];
        }
    }
    return nullptr;
}

// Gives the entry for the name, adding a locked one with value 0 at the first use. The count is a
// reference because adding advances it; a full table refuses new names but still finds those it
// holds.
entry_s &FindOrAddEntry(entry_s *entries, int &count, const char *name) {
    CheckName(name);
    if (entry_s *found = FindEntry(entries, count, name)) {
        return *found;
    }
    if (count == MAX_ENTRIES) {
        Refuse("TooManyEntries", "the stand-in keeps at most 64 achievements and 64 stats", ERROR_RUNTIME);
    }
    entry_s &added = entries[count++];
    strcpy(added.name, name);
    added.unlocked = false;
    added.value = 0;
    return added;
}

// Reads and writes of the player's statistics need a signed-in player.
void RequireStats() {
    RequireInitialised();
    // This case counts as online, so the test below would let it pass; it needs a refusal of its
    // own.
    if (state.activeCase == CASE_STATS_ERROR) {
        Refuse("StatsUnavailable", "statistics cannot be read or written", ERROR_RUNTIME);
    }
    if (!IsOnlineCase(state.activeCase)) {
        Refuse("NotLoggedOn", "statistics need a signed-in user", ERROR_INVALID_STATE);
    }
}

class registrarLocal_c final : public listenerRegistrar_i {
  public:
    // When this throws, nothing has been stored. For a selfRegisteringListener_t the exception
    // leaves its constructor, so its destructor never runs and there is nothing to unregister.
    void Register(listenerType_t type, listener_i *listener) override {
        if (state.activeCase == CASE_REGISTER_ERROR) {
            Refuse("RegistrationRefused", "listeners cannot be registered", ERROR_RUNTIME);
        }
        if (listener == nullptr) {
            Refuse("NullListener", "a listener is required", ERROR_INVALID_ARGUMENT);
        }
        // Takes the lowest free slot, and slot order is delivery order: a listener that reuses a
        // freed slot is called before older ones in higher slots. Duplicates are not detected;
        // registering twice means two slots and two calls.
        for (registration_s &r : state.registrations) {
            if (r.listener == nullptr) {
                r.type = type;
                r.listener = listener;
                state.counts.registeredListeners++;
                return;
            }
        }
        Refuse("TooManyListeners", "the stand-in keeps at most 16 listeners", ERROR_RUNTIME);
    }

    // Frees the first slot that matches both type and listener, so a listener registered twice
    // needs two calls. A pair that is not found is ignored.
    void Unregister(listenerType_t type, listener_i *listener) override {
        for (registration_s &r : state.registrations) {
            if (r.listener == listener && r.type == type) {
                r.listener = nullptr;
                state.counts.registeredListeners--;
                return;
            }
        }
    }
};

class userLocal_c final : public user_i {
  public:
    // The two arguments play no part; the active case alone decides the outcome.
    void SignIn(uint32_t, uint32_t) override {
        RequireInitialised();
        switch (state.activeCase) {
        case CASE_SIGNIN_ERROR:
            Refuse("SignInRefused", "the sign-in request was refused", ERROR_UNAUTHORIZED_ACCESS);
        case CASE_AUTH_FAILURE:
            Raise(CALLBACK_AUTH_FAILURE, AUTH_FAILURE_REASON);
            break;
        case CASE_AUTH_LOST:
            // Both are queued in this order, so one ProcessData call normally delivers the success
            // and then the loss.
            Raise(CALLBACK_AUTH_SUCCESS);
            Raise(CALLBACK_AUTH_LOST);
            break;
        // Offline lands here too: sign-in succeeds, and IsLoggedOn then answers false.
        default:
            Raise(CALLBACK_AUTH_SUCCESS);
            break;
        }
    }

    // Follows from the case alone, so it does not depend on whether SignIn was called or its
    // callback delivered.
    bool IsLoggedOn() override {
        RequireInitialised();
        if (state.activeCase == CASE_AUTH_ERROR) {
            Refuse("LogOnUnknown", "the log-on state cannot be read", ERROR_RUNTIME);
        }
        return IsOnlineCase(state.activeCase);
    }
};

class friendsLocal_c final : public friends_i {
  public:
    const char *GetPersonaName() override {
        RequireInitialised();
        return "StandInPlayer";
    }
};

class statsLocal_c final : public stats_i {
  public:
    void RequestUserStatsAndAchievements(userID_t) override {
        RequireInitialised();
        if (state.activeCase == CASE_RETRIEVE_ERROR) {
            Refuse("RequestRefused", "statistics cannot be requested", ERROR_RUNTIME);
        }
        // Counted after the refusal above, so refused requests do not show, while those that never
        // get an answer do.
        state.counts.statsRequests++;
        // Without a signed-in user no answer comes, as from a client that is not running: the
        // requests wait, and a game in play hears of no error.
        if (state.activeCase == CASE_RETRIEVE_FAILURE) {
            Raise(CALLBACK_RETRIEVE_FAILURE, RETRIEVE_FAILURE_REASON);
        } else if (IsOnlineCase(state.activeCase)) {
            Raise(CALLBACK_RETRIEVE_SUCCESS);
        }
    }

    void GetAchievement(const char *name, bool &unlocked, uint32_t &unlockTime, userID_t) override {
        RequireStats();
        CheckName(name);
        // Uses FindEntry so that asking about an unknown name reports it as locked without taking
        // up one of the 64 entries.
        const entry_s *found = FindEntry(state.achievements, state.numAchievements, name);
        unlocked = found != nullptr && found->unlocked;
        unlockTime = 0;
    }

    // Each accepted call is counted, but the callback is raised only on the change from locked to
    // unlocked. Setting the same name twice gives a count of 2 and one callback; after
    // ClearAchievement the next call raises it again.
    void SetAchievement(const char *name) override {
        RequireStats();
        entry_s &entry = FindOrAddEntry(state.achievements, state.numAchievements, name);
        state.counts.achievementsSet++;
        if (!entry.unlocked) {
            entry.unlocked = true;
            Raise(CALLBACK_ACHIEVEMENT_UNLOCKED, 0, name);
        }
    }

    void SetStatInt(const char *name, int32_t value) override {
        RequireStats();
        FindOrAddEntry(state.stats, state.numStats, name).value = value;
        state.counts.statsSet++;
    }

    // The setters have already changed the tables, so this only counts and raises the outcome; a
    // failed store undoes nothing.
    void StoreStatsAndAchievements() override {
        RequireStats();
        state.counts.stores++;
        if (state.activeCase == CASE_STORE_FAILURE) {
            Raise(CALLBACK_STORE_FAILURE, STORE_FAILURE_REASON);
        } else {
            Raise(CALLBACK_STORE_SUCCESS);
        }
    }

    void ClearAchievement(const char *name) override {
        RequireStats();
        FindOrAddEntry(state.achievements, state.numAchievements, name).unlocked = false;
    }

    const char *GetAchievementDisplayName(const char *name) override {
        RequireStats();
        // The stand-in has no titles of its own: the name serves.
        return FindOrAddEntry(state.achievements, state.numAchievements, name).name;
    }
};

registrarLocal_c registrarLocal;
userLocal_c userLocal;
friendsLocal_c friendsLocal;
statsLocal_c statsLocal;

// Gives null for a free slot or another type. The static_cast relies on the type given at
// registration matching the listener's real interface, which selfRegisteringListener_t ensures by
// passing Interface::type.
template <class Interface> Interface *ListenerAt(int slot, listenerType_t type) {
    const registration_s &r = state.registrations[slot];
    return r.listener != nullptr && r.type == type ? static_cast<Interface *>(r.listener) : nullptr;
}

// Offers one callback to the slots in ascending order. Each slot is read only when its turn comes,
// so a listener may unregister itself or another during its call; one registered meanwhile in a
// higher slot still receives this callback.
void Deliver(const callback_s &c) {
    for (int slot = 0; slot < MAX_LISTENERS; slot++) {
        switch (c.kind) {
        case CALLBACK_AUTH_SUCCESS:
            if (auto *l = ListenerAt<authListener_i>(slot, LISTENER_AUTH)) {
                l->OnAuthSuccess();
            }
            break;
        case CALLBACK_AUTH_FAILURE:
            if (auto *l = ListenerAt<authListener_i>(slot, LISTENER_AUTH)) {
                l->OnAuthFailure(c.reason);
            }
            break;
        case CALLBACK_AUTH_LOST:
            if (auto *l = ListenerAt<authListener_i>(slot, LISTENER_AUTH)) {
                l->OnAuthLost();
            }
            break;
        case CALLBACK_RETRIEVE_SUCCESS:
            if (auto *l = ListenerAt<statsRetrieveListener_i>(slot, LISTENER_STATS_RETRIEVE)) {
                l->OnUserStatsAndAchievementsRetrieveSuccess(c.user);
            }
            break;
        case CALLBACK_RETRIEVE_FAILURE:
            if (auto *l = ListenerAt<statsRetrieveListener_i>(slot, LISTENER_STATS_RETRIEVE)) {
                l->OnUserStatsAndAchievementsRetrieveFailure(c.user, c.reason);
            }
            break;
        case CALLBACK_STORE_SUCCESS:
            if (auto *l = ListenerAt<statsStoreListener_i>(slot, LISTENER_STATS_STORE)) {
                l->OnUserStatsAndAchievementsStoreSuccess();
            }
            break;
        case CALLBACK_STORE_FAILURE:
            if (auto *l = ListenerAt<statsStoreListener_i>(slot, LISTENER_STATS_STORE)) {
                l->OnUserStatsAndAchievementsStoreFailure(c.reason);
            }
            break;
        case CALLBACK_ACHIEVEMENT_UNLOCKED:
            if (auto *l = ListenerAt<achievementChangeListener_i>(slot, LISTENER_ACHIEVEMENT_CHANGE)) {
                // The name lies in ProcessData's local copy, so a listener that wants to keep it
                // must copy the text.
                l->OnAchievementUnlocked(c.name);
            }
            break;
        }
    }
}

} // namespace

void Init(const initOptions_t &options) {
    if (state.initialised) {
        Refuse("AlreadyInitialized", "the library is already initialised", ERROR_INVALID_STATE);
    }
    // The environment is read at each Init and replaces a case set earlier through SelectCase, so
    // tests that switch cases that way must do so after Init.
    if (!CaseFromName(getenv("ZAN_STORE_STANDIN"), state.activeCase)) {
        // An unknown name leaves the previous case in place, so it is put back to the default
        // before refusing.
        state.activeCase = CASE_OFFLINE;
        Refuse("UnknownStandInCase", "ZAN_STORE_STANDIN names no case of the stand-in",
               ERROR_INVALID_ARGUMENT);
    }
    if (state.activeCase == CASE_INIT_ERROR) {
        Refuse("InitFailed", "the store client cannot be reached", ERROR_RUNTIME);
    }
    if (state.activeCase == CASE_UNKNOWN_ERROR) {
        throw std::runtime_error("stand-in failure outside the library's errors");
    }
    if (options.clientID == nullptr || options.clientID[0] == '\0' || options.clientSecret == nullptr ||
        options.clientSecret[0] == '\0') {
        Refuse("MissingCredentials", "the client ID and the client secret are required",
               ERROR_INVALID_ARGUMENT);
    }
    // The reset below would also wipe the case just chosen, so it is carried across. Entries,
    // counts and registrations start afresh here and not in Shutdown, which leaves the last
    // session's results readable.
    const standInCase_t keep = state.activeCase;
    state = state_s{};
    state.activeCase = keep;
    state.initialised = true;
    // Copies the pointers, not the strings, so the caller's texts must outlive any use of
    // LastInitOptions.
    state.lastOptions = options;
}

void Shutdown() {
    // Whatever it answers, the library is down afterwards and no callback is left to deliver.
    state.initialised = false;
    state.pendingCallbacks = 0;
    state.callbackRead = 0;
    // Listeners that still exist are dropped without a call. Their destructors then get a null
    // registrar and do nothing.
    for (registration_s &r : state.registrations) {
        r.listener = nullptr;
    }
    state.counts.registeredListeners = 0;
    // Thrown last, once everything above is cleared.
    if (state.activeCase == CASE_SHUTDOWN_ERROR) {
        Refuse("ShutdownFailed", "the library did not shut down cleanly", ERROR_RUNTIME);
    }
}

void ProcessData() {
    // The session asks on every pass of its frame wait: idle, this check is all it costs.
    if (state.pendingCallbacks == 0) {
        return;
    }
    // Callbacks raised while these are delivered wait for the next call.
    int deliver = state.pendingCallbacks;
    // The second condition covers a listener that calls Shutdown or ProcessData itself: with 3 to
    // deliver, a Shutdown in the first leaves 0 pending, and the loop must stop instead of reading
    // emptied slots.
    while (deliver-- > 0 && state.pendingCallbacks > 0) {
        // Copied and removed before delivery, because the slot is then free: with a full ring, a
        // callback raised by a listener is written into this very slot.
        const callback_s c = state.callbacks[state.callbackRead];
        state.callbackRead = (state.callbackRead + 1) % MAX_CALLBACKS;
        state.pendingCallbacks--;
        Deliver(c);
    }
}

// Answers null instead of throwing because listener destructors ask for it, possibly after
// Shutdown.
listenerRegistrar_i *ListenerRegistrar() {
    return state.initialised ? &registrarLocal : nullptr;
}

user_i *User() {
    RequireInitialised();
    return &userLocal;
}

friends_i *Friends() {
    RequireInitialised();
    return &friendsLocal;
}

stats_i *Stats() {
    RequireInitialised();
    return &statsLocal;
}

// Reads the environment into a local, so the active case is not changed. An unknown name gives
// false here and is left for Init to refuse.
bool RelaunchRequired() {
    standInCase_t selected = CASE_OFFLINE;
    return CaseFromName(getenv("ZAN_STORE_STANDIN"), selected) && selected == CASE_RESTART;
}

namespace standIn {

// Changes only the case: waiting callbacks, entries and registrations stay. A null or empty name
// selects offline.
bool SelectCase(const char *name) {
    return CaseFromName(name, state.activeCase);
}

counts_s Counts() {
    counts_s counts = state.counts;
    counts.pendingCallbacks = state.pendingCallbacks;
    return counts;
}

// Needs no initialised library, so it can be asked after Shutdown; a null or unknown name counts
// as locked.
bool AchievementUnlocked(const char *name) {
    const entry_s *found =
        name != nullptr ? FindEntry(state.achievements, state.numAchievements, name) : nullptr;
    return found != nullptr && found->unlocked;
}

int32_t StatValue(const char *name) {
    const entry_s *found = name != nullptr ? FindEntry(state.stats, state.numStats, name) : nullptr;
    return found != nullptr ? found->value : 0;
}

initOptions_t LastInitOptions() {
    return state.lastOptions;
}

} // namespace standIn

} // namespace zanGalaxy
