// The HUD's implementation: the in-level overlay drawn over the 3-D view in a 640 x 480 space
// stretched over the window. It reads the player's counters, its current weapon's ammunition and
// its body's health and air; it owns the message ring, the flashes, the boss bar's actor, the
// weapon wheel and the slides, and drives the help box and the timers. The play loop calls it
// through zanGame::cHud (game/base/hudInterface.h); the HUD's own tests use zanGameUI::Hud().
#pragma once

#include "core/cvar.h"
#include "framework/zstring.h"
#include "game/base/hudInterface.h"
#include "game/ui/hudAnimators.h"
#include "rhi/rhiResource.h"

#include <cstdint>

class zanFont;
class zanPlayerStatus;
class zanTexture;
struct ammoInfo_t;

class zanHudLocal : public zanHud {
  public:
    static constexpr int NUM_MESSAGES = 8;
    // The training level's map ID: its help box and timers have extra duties.
    static constexpr int TRAINING_MAP_ID = 47;

    enum messageState_t : int { MSG_FREE = 0, MSG_FADING_IN = 1, MSG_HOLDING = 2, MSG_FADING_OUT = 3 };

    struct message_t {
        zanStr text;
        int ticks = 0;
        int state = MSG_FREE;
        float scale = 0.0f;
        float fade = 0.0f;
    };

    ~zanHudLocal() override;

    void Init() override;
    void Reset() override;
    void SetPlayer(zanPlayer *player) override;
    void Update() override;
    void Display() override;
    void GameOver() override;
    void SetFlash(hudFlash_t flash, int alpha) override;
    void InvokeSlide(hudSlide_t slide) override;
    void CycleWeaponWheel(bool next) override;
    void AddMessage(const char *text, int ticks) override;
    void SetMessage(const char *text, int slot, int ticks) override;
    void SetHelpMessage(const char *text, bool restart) override;
    void StartTimer() override;
    void StopTimer() override;
    void RemoveTimer() override;
    void TagActorForBossBar(zanGameObject *actor) override;
    void RemoveBossActor() override;

    // The boss fill's width for a fill picture of that buffer width: 0 while the tagged full
    // health is 0 or below (no fill at all), wider than the picture once healed above it.
    float BossFillWidth(float bufferWidth) const;

    const message_t &Message(int slot) const { return messages[slot]; }
    int NextMessage() const { return nextMessage; }
    int Flash(hudFlash_t flash) const { return flashes[flash]; }
    const zanHudSlideCoords &Slide(hudSlide_t slide) const { return slides[slide]; }
    zanImageWheel &Wheel() { return wheel; }
    zanGameObject *BossObject() const { return bossObject; }

    static zanCvar cvarHudOpacity;
    static zanCvar cvarCrosshair;
    static zanCvar cvarBestTrainingTime;

  private:
    void UpdateMessages();
    void DrawPic(zanTexture *texture, float x, float y, float w, float h, uint8_t alpha) const;
    void DrawNumber(int value, float x, float y) const;
    void DrawGameOver();
    void DrawFlash();
    void DrawHealth();
    void DrawAmmo();
    void DrawLifeForce();
    void DrawLives();
    void DrawBossBar();
    void DrawAirBar();
    void DrawWeaponSelect();
    void DrawCrosshair();
    void DrawMessages();
    // Fills the wheel's slots with the owned weapons; the selected one becomes its target.
    void FillWheel();

    zanFont *numberFont = nullptr;
    zanRefCountPtr<zanTexture> plaque;
    zanRefCountPtr<zanTexture> health;
    zanRefCountPtr<zanTexture> armour;
    zanRefCountPtr<zanTexture> lifeForce;
    zanRefCountPtr<zanTexture> crosshair;
    zanRefCountPtr<zanTexture> bossFrame;
    zanRefCountPtr<zanTexture> bossFill;
    zanRefCountPtr<zanTexture> airFrame;
    zanRefCountPtr<zanTexture> airFill;
    zanRefCountPtr<zanTexture> livesIcon;
    zanRefCountPtr<zanTexture> gameOver;
    // The last ammunition record drawn and its icon, so a frame looks nothing up by name.
    const ammoInfo_t *iconRecord = nullptr;
    zanRefCountPtr<zanTexture> ammoIcon;

    zanPlayerStatus *player = nullptr;
    uint8_t opacity = 255;
    int flashes[NUM_HUD_FLASHES] = {};
    float gameOverTime = 0.0f;
    bool bGameOver = false;
    message_t messages[NUM_MESSAGES];
    int nextMessage = 0;
    zanGameObject *bossObject = nullptr; // an actor: TagActorForBossBar takes no other
    int bossFullHealth = 0;
    zanImageWheel wheel;
    zanHudSlideCoords slides[NUM_HUD_SLIDES];
};

namespace zanGameUI {
// The one HUD, which the wiring installs behind zanGame::cHud.
zanHudLocal &Hud();
} // namespace zanGameUI
