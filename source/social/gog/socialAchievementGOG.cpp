/*
 * Turns unlock and progress calls into queued requests and applies them once the player's
 * statistics have arrived. After the cheat check, QueueRequest looks up the store name, pushes an
 * entry and asks for the statistics; the success callback pops the entries and writes them to the
 * store. The queue belongs to the retrieve listener, so requests are taken only between Init,
 * which creates the three listeners, and Shutdown, which deletes them. Clearing, querying and
 * titles bypass the queue and ask the store directly.
 */
#include "social/gog/socialAchievementGOG.h"

#include "framework/log.h"
#include "social/gog/socialManagerGOG.h"
#include "social/gog/socialWiring.h"

struct achievementRow_s {
    achievementType_t id;
    const char *storeName;
};

// The rows must stand in enum order, because StoreName takes the row at index id and does not
// compare the id field. ACH_VORNAK is 7, so it has to be the eighth row. A row missing at the end
// leaves a null storeName, which the callers treat like an unknown number.
static constexpr achievementRow_s achievementsLocal[NUM_ACHIEVEMENTS] = {
    {ACH_LEGENDARY_WEAPON, "ACH_LEGENDARY_WEAPON"},
    {ACH_TREASURE_HUNTER, "ACH_TREASURE_HUNTER"},
    {ACH_SKARROW, "ACH_SKARROW"},
    {ACH_KHARVEK, "ACH_KHARVEK"},
    {ACH_ORUGAN, "ACH_ORUGAN"},
    {ACH_KNIFE_ENEMIES, "ACH_KNIFE_ENEMIES"},
    {ACH_TRAINING_COURSE, "ACH_TRAINING_COURSE"},
    {ACH_VORNAK, "ACH_VORNAK"},
    {ACH_SPEEDRUNNER, "ACH_SPEEDRUNNER"},
    {ACH_NOTQUITEMORTAL, "ACH_NOTQUITEMORTAL"},
};

static zanSocialAchievementsGOG socialAchievementsLocal;
zanSocialAchievements *zanSocial::cAchievements = nullptr;

zanSocialAchievements &zanSocial::Achievements() {
    return socialAchievementsLocal;
}

// Init fills these three pointers and DeleteListeners empties them. QueueRequest reads a null
// retrieve listener as having no queue to push to.
static zanSocialAchievementsGOG::CAchievementChangeListener *pListener_UnlockAch = nullptr;
static zanSocialAchievementsGOG::CUserStatsAndAchievementsRetrieveListener *pListener_RetrieveStats = nullptr;
static zanSocialAchievementsGOG::CStatsAndAchievementsStoreListener *pListener_StoreStats = nullptr;

const char *zanSocialAchievementsGOG::StoreName(achievementType_t id) {
    if (id < 0 || id >= NUM_ACHIEVEMENTS) {
        return nullptr;
    }
    return achievementsLocal[id].storeName;
}

// Runs inside the handler around ProcessData: a refusal ends this pass, logged there, and the
// requests not yet taken wait for the next retrieval.
void zanSocialAchievementsGOG::CUserStatsAndAchievementsRetrieveListener::
    OnUserStatsAndAchievementsRetrieveSuccess(zanGalaxy::userID_t) {
    zan::cLog->DPrintf("OnUserStatsAndAchievementsRetrieveSuccess called\n");
    achInfo_t entry;
    while (m_queuedAchievements.Pop(entry)) {
        bool unlocked = false;
        uint32_t unlockTime = 0;
        zanGalaxy::Stats()->GetAchievement(entry.name.c_str(), unlocked, unlockTime, 0);
        if (unlocked) {
            continue;
        }
        // The sign tells the two kinds of request apart: Unlock queues -1 and SetProgress refuses
        // anything below 0, so a value of 0 is still progress.
        if (entry.value < 0) {
            zanGalaxy::Stats()->SetAchievement(entry.name.c_str());
        } else {
            // The statistic goes by the same store name as the achievement; max is used only for
            // the log line.
            zanGalaxy::Stats()->SetStatInt(entry.name.c_str(), entry.value);
            zan::cLog->DPrintf("achievement progress for %s: %i/%i\n", entry.name.c_str(), entry.value,
                               entry.max);
        }
        // Runs once for each entry applied, so two requests for locked achievements lead to two
        // store calls.
        zanGalaxy::Stats()->StoreStatsAndAchievements();
    }
}

void zanSocialAchievementsGOG::CUserStatsAndAchievementsRetrieveListener::
    OnUserStatsAndAchievementsRetrieveFailure(zanGalaxy::userID_t, unsigned reason) {
    // Only logs. The queue is left as it is, so its entries wait for a later retrieval that
    // succeeds.
    zan::cLog->Warning("UserStatsAndAchievementsRetrieve error; reason = %u\n", reason);
}

void zanSocialAchievementsGOG::CStatsAndAchievementsStoreListener::OnUserStatsAndAchievementsStoreSuccess() {
    zan::cLog->DPrintf("OnUserStatsAndAchievementsStoreSuccess called\n");
}

void zanSocialAchievementsGOG::CStatsAndAchievementsStoreListener::OnUserStatsAndAchievementsStoreFailure(
    unsigned reason) {
    zan::cLog->Warning("UserStatsAndAchievementsStore error; reason = %u\n", reason);
}

void zanSocialAchievementsGOG::CAchievementChangeListener::OnAchievementUnlocked(const char *name) {
    // A null pointer must not reach %s, so a missing name prints as empty text.
    zan::cLog->DPrintf("Unlocked achievement: %s\n", name != nullptr ? name : "");
}

// Deleting the retrieve listener also discards its queue and the requests still waiting in it.
// Each pointer is set to null after its delete, so this can run in any state and more than once.
void zanSocialAchievementsGOG::DeleteListeners() {
    delete pListener_UnlockAch;
    pListener_UnlockAch = nullptr;
    delete pListener_RetrieveStats;
    pListener_RetrieveStats = nullptr;
    delete pListener_StoreStats;
    pListener_StoreStats = nullptr;
}

bool zanSocialAchievementsGOG::Init() {
    DeleteListeners();
    // If a constructor throws, the listeners made before it stay in their pointers until the next
    // Init or Shutdown deletes them.
    const bool registered = zanSocial::GuardStoreCall(__FILE__, __LINE__, [] {
        pListener_UnlockAch = new CAchievementChangeListener();
        pListener_RetrieveStats = new CUserStatsAndAchievementsRetrieveListener();
        pListener_StoreStats = new CStatsAndAchievementsStoreListener();
    });
    if (!registered) {
        return false;
    }
    initialised = true;
    return true;
}

void zanSocialAchievementsGOG::Shutdown() {
    DeleteListeners();
    initialised = false;
}

// A false result does not always mean the request is gone: an entry that was pushed stays queued
// when the store call fails. The caller argument is only the method name shown in the warnings.
bool zanSocialAchievementsGOG::QueueRequest(const char *caller, achievementType_t id, int32_t value,
                                            int32_t max) {
    const char *name = StoreName(id);
    if (name == nullptr) {
        zan::cLog->Warning("zanSocialAchievementsGOG::%s: %i is no achievement\n", caller,
                           static_cast<int>(id));
        return false;
    }
    // Without the listener there is no queue: Init has not run or did not get as far as creating
    // it, or Shutdown has deleted it.
    if (pListener_RetrieveStats == nullptr) {
        return false;
    }
    achInfo_t request;
    request.name = name;
    request.value = value;
    request.max = max;
    const bool queued = pListener_RetrieveStats->m_queuedAchievements.Push(request);
    if (!queued) {
        zan::cLog->Warning("zanSocialAchievementsGOG::%s: %s is not queued\n", caller, name);
    }
    // A refused request leaves the entry queued: the next successful retrieval applies it. A full
    // queue still asks, or nothing would ever empty it once the store answers again.
    const bool requested = zanSocial::GuardStoreCall(
        __FILE__, __LINE__, [] { zanGalaxy::Stats()->RequestUserStatsAndAchievements(0); });
    return queued && requested;
}

bool zanSocialAchievementsGOG::Unlock(achievementType_t id) {
    return ImplUnlock(id);
}

bool zanSocialAchievementsGOG::ImplUnlock(achievementType_t id) {
    // cManager is used without a null check, so zanSocial::Wire must have run before.
    if (zanSocial::cManager->CheatsUsed()) {
        return false;
    }
    return QueueRequest("Unlock", id, -1, -1);
}

bool zanSocialAchievementsGOG::SetProgress(achievementType_t id, int value, int max) {
    return ImplSetProgress(id, value, max);
}

bool zanSocialAchievementsGOG::ImplSetProgress(achievementType_t id, int value, int max) {
    if (zanSocial::cManager->CheatsUsed()) {
        return false;
    }
    // A negative value would read as an unlock request when it is applied.
    if (value < 0) {
        zan::cLog->Warning("zanSocialAchievementsGOG::SetProgress: progress %i is below 0\n", value);
        return false;
    }
    if (!QueueRequest("SetProgress", id, value, max)) {
        return false;
    }
    // SetProgress(ACH_TREASURE_HUNTER, 30, 30) queues value 30 and then a second entry with value
    // -1, so it takes two places in the queue; 12 of 30 queues only the first.
    if (value == max) {
        return Unlock(id);
    }
    return true;
}

bool zanSocialAchievementsGOG::Clear(achievementType_t id) {
    return ImplClear(id);
}

// Unlike Unlock, this makes no cheat check and works without the listeners, since nothing is
// queued.
bool zanSocialAchievementsGOG::ImplClear(achievementType_t id) {
    const char *name = StoreName(id);
    if (name == nullptr) {
        return false;
    }
    return zanSocial::GuardStoreCall(__FILE__, __LINE__,
                                     [name] { zanGalaxy::Stats()->ClearAchievement(name); });
}

bool zanSocialAchievementsGOG::IsUnlocked(achievementType_t id) {
    return ImplIsUnlocked(id);
}

bool zanSocialAchievementsGOG::ImplIsUnlocked(achievementType_t id) {
    const char *name = StoreName(id);
    if (name == nullptr) {
        // A number without an achievement counts as unlocked, the same answer as for a refused
        // call.
        return true;
    }
    bool unlocked = false;
    uint32_t unlockTime = 0;
    const bool answered = zanSocial::GuardStoreCall(
        __FILE__, __LINE__, [&] { zanGalaxy::Stats()->GetAchievement(name, unlocked, unlockTime, 0); });
    // The value counts only if the call came back; after an exception the initial false would pass
    // for a real answer.
    return answered ? unlocked : true;
}

const char *zanSocialAchievementsGOG::GetTitle(achievementType_t id) {
    return ImplGetTitle(id);
}

const char *zanSocialAchievementsGOG::ImplGetTitle(achievementType_t id) {
    const char *name = StoreName(id);
    if (name == nullptr) {
        return nullptr;
    }
    const char *title = nullptr;
    // The guard's result can be ignored: after an exception title is still null, which is the
    // failure answer.
    zanSocial::GuardStoreCall(__FILE__, __LINE__,
                              [&] { title = zanGalaxy::Stats()->GetAchievementDisplayName(name); });
    return title;
}
