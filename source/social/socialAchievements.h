// The store's achievements: the game unlocks an achievement or reports its progress, and the
// request waits in a queue until the store has sent the player's statistics; only then is it
// applied and stored (an achievement the player already has is skipped). A request the store
// could not take yet stays queued for the next successful retrieval. Once cheats were used in
// a game (zanSocialManager::CheatsUsed) nothing is queued any more.
//
//     zanSocial::cAchievements->Unlock(ACH_VORNAK);
//     zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, secretCount, 30);
//
// Main thread only.
#pragma once

class zanStr;

// The game's achievements, in the store's order.
enum achievementType_t : int {
    ACH_LEGENDARY_WEAPON = 0,
    ACH_TREASURE_HUNTER = 1,
    ACH_SKARROW = 2,
    ACH_KHARVEK = 3,
    ACH_ORUGAN = 4,
    ACH_KNIFE_ENEMIES = 5,
    ACH_TRAINING_COURSE = 6,
    ACH_VORNAK = 7,
    ACH_SPEEDRUNNER = 8,
    ACH_NOTQUITEMORTAL = 9,
    NUM_ACHIEVEMENTS = 10,
};

// What a stat report counts, as the game reports it; this store keeps no stats.
enum socialStatsType_t : int {
    STAT_ENEMY_DEATH = 0,
    STAT_PLAYER_DEATH = 1,
    STAT_LIFE_FORCE = 2,
};

class zanSocialAchievements {
  public:
    constexpr zanSocialAchievements() = default;
    virtual ~zanSocialAchievements() = default;

    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Both queue a request and ask the store for the player's statistics; true when the store
    // took the request, false when cheats were used, the queue is full or the store refused
    // (the request then waits for the next retrieval).
    virtual bool Unlock(achievementType_t id) = 0;
    // Progress value of max; reaching max also unlocks.
    virtual bool SetProgress(achievementType_t id, int value, int max) = 0;
    // Clears the achievement at the store at once.
    virtual bool Clear(achievementType_t id) = 0;
    // True also when the store cannot answer.
    virtual bool IsUnlocked(achievementType_t id) = 0;
    // The store's display name, or null.
    virtual const char *GetTitle(achievementType_t id) = 0;
    virtual bool IncrementStat(int stat, socialStatsType_t kind, long long amount) = 0;
    virtual bool SetPresence(const zanStr &text) = 0;
};

namespace zanSocial {
extern zanSocialAchievements *cAchievements;
}
