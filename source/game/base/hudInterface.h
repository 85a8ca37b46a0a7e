// The HUD as the rooms below the front end see it: the overlay drawn over the level (plaques,
// counters, bars, the weapon wheel, the crosshair, colour flashes, the message ring, the training
// help box and timers). The play loop drives it once a tic and once a drawn frame; the player,
// the pickups and the cinematics start its flashes and slides and turn its weapon wheel. The ui
// room's wiring installs the implementation behind zanGame::cHud; until then the pointer is null
// and every caller skips the step.
//
//     if ( zanGame::cHud != nullptr ) { zanGame::cHud->SetFlash( HUD_FLASH_RED, zanHud::FLASH_START ); }
//     if ( zanGame::cHud != nullptr ) { zanGame::cHud->InvokeSlide( HUD_SLIDE_LIVES ); }
//
// Texts arrive translated. Everything counts game tics, never wall time. Main thread only.
#pragma once

class zanGameObject;
class zanPlayer;

// The full-screen colour flashes: damage, pickups, armour.
enum hudFlash_t : int {
    HUD_FLASH_RED = 0,
    HUD_FLASH_BLUE = 1,
    HUD_FLASH_YELLOW = 2,
    NUM_HUD_FLASHES = 3,
};

// The elements that slide in, hold and slide out again.
enum hudSlide_t : int {
    HUD_SLIDE_LIFEFORCE = 0,
    HUD_SLIDE_LIVES = 1,
    HUD_SLIDE_WEAPONWHEEL = 2,
    NUM_HUD_SLIDES = 3,
};

class zanHud {
  public:
    // A flash starts at this alpha and loses 8 a tic.
    static constexpr int FLASH_START = 192;

    virtual ~zanHud() = default;

    // Once, from the play loop's Init: pictures, the number font, the wheel and the slides.
    virtual void Init() = 0;
    // At every level start: messages, flashes, game over, help box and timers cleared.
    virtual void Reset() = 0;
    // The player whose counters are shown; null shows none of them.
    virtual void SetPlayer(zanPlayer *player) = 0;
    // One game tic (also while a menu blocks play).
    virtual void Update() = 0;
    // One drawn frame, right after the level.
    virtual void Display() = 0;
    // The game-over picture fades in from now.
    virtual void GameOver() = 0;

    // Sets a flash counter to that alpha.
    virtual void SetFlash(hudFlash_t flash, int alpha) = 0;
    // (Re)starts a slide: an idle element slides in, a holding one holds again from the start,
    // one sliding out turns back.
    virtual void InvokeSlide(hudSlide_t slide) = 0;
    // The player cycles weapons: the wheel settles on its last choice at once and then turns
    // towards the pending weapon, forwards when next is set.
    virtual void CycleWeaponWheel(bool next) = 0;

    // The message ring of eight lines: AddMessage writes the next slot (the oldest line goes when
    // all are used); SetMessage rewrites one slot (outside 0..7 ignored).
    virtual void AddMessage(const char *text, int ticks) = 0;
    virtual void SetMessage(const char *text, int slot, int ticks) = 0;
    // The training help box; with restart set the game restarts when it ends.
    virtual void SetHelpMessage(const char *text, bool restart) = 0;
    // The training course's clocks.
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual void RemoveTimer() = 0;
    // The boss bar shows this actor's health against its health now; other objects are ignored.
    virtual void TagActorForBossBar(zanGameObject *actor) = 0;
    virtual void RemoveBossActor() = 0;
};

namespace zanGame {
extern zanHud *cHud;
}
