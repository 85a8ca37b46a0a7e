// The store's achievements on the GOG Galaxy store: zanSocialAchievementsGOG behind
// zanSocial::cAchievements. Unlock and SetProgress push a request on a queue of 64 entries (63
// usable) kept by the statistics-retrieve listener, then ask the store for the player's
// statistics; when they arrive (during zanSocialManager::Update) every queued request is
// applied and stored, skipping achievements the player already has. A request the store
// refused waits for the next successful retrieval; a request that finds the queue full is
// refused with a warning instead of overwriting the ones waiting.
#pragma once

#include "framework/queue.h"
#include "framework/zstring.h"
#include "social/gog/galaxyStandIn.h"
#include "social/socialAchievements.h"

#include <cstdint>

// A pending request: value and max are -1 for an unlock.
struct achInfo_t {
    zanStr name; // the store's name of the achievement
    int32_t value;
    int32_t max;
};

class zanSocialAchievementsGOG : public zanSocialAchievements {
  public:
    class CUserStatsAndAchievementsRetrieveListener
        : public zanGalaxy::selfRegisteringListener_t<zanGalaxy::statsRetrieveListener_i> {
      public:
        void OnUserStatsAndAchievementsRetrieveSuccess(zanGalaxy::userID_t user) override;
        void OnUserStatsAndAchievementsRetrieveFailure(zanGalaxy::userID_t user, unsigned reason) override;

        zanQueue<achInfo_t, 64> m_queuedAchievements;
    };

    class CStatsAndAchievementsStoreListener
        : public zanGalaxy::selfRegisteringListener_t<zanGalaxy::statsStoreListener_i> {
      public:
        void OnUserStatsAndAchievementsStoreSuccess() override;
        void OnUserStatsAndAchievementsStoreFailure(unsigned reason) override;
    };

    class CAchievementChangeListener
        : public zanGalaxy::selfRegisteringListener_t<zanGalaxy::achievementChangeListener_i> {
      public:
        void OnAchievementUnlocked(const char *name) override;
    };

    constexpr zanSocialAchievementsGOG() = default;

    bool Init() override;
    void Shutdown() override;
    bool Unlock(achievementType_t id) override;
    bool SetProgress(achievementType_t id, int value, int max) override;
    bool Clear(achievementType_t id) override;
    bool IsUnlocked(achievementType_t id) override;
    const char *GetTitle(achievementType_t id) override;
    bool IncrementStat(int, socialStatsType_t, long long) override { return false; }
    bool SetPresence(const zanStr &) override { return false; }

    // The name under which the store knows the achievement; null for a number that names none.
    static const char *StoreName(achievementType_t id);

  private:
    bool ImplUnlock(achievementType_t id);
    bool ImplSetProgress(achievementType_t id, int value, int max);
    bool ImplClear(achievementType_t id);
    bool ImplIsUnlocked(achievementType_t id);
    const char *ImplGetTitle(achievementType_t id);
    bool QueueRequest(const char *caller, achievementType_t id, int32_t value, int32_t max);
    void DeleteListeners();

    bool initialised = false;
};
