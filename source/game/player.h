// The player as the game object sees it: the per-tic command built from the input actions and
// the mouse and stick events, the body in the level (null when the level has none), the weapon
// tables sized from the weapon definitions, and the few operations the game's start, stop, map
// loads and state dump call. The player's implementation registers itself behind
// zanGame::cPlayer; until one does, the pointer is null and the game skips each step.
//
//     if ( zanGame::cPlayer != nullptr ) { zanGame::cPlayer->Command().BuildCommands(); }
//
// Main thread only.
#pragma once

#include <cstdio>

class zanGameObject;
class zanVec3;
struct inputEvent_t;

class zanPlayerCmd {
  public:
    virtual ~zanPlayerCmd() = default;
    // Button bits and held tics from the input actions, turning from mouse and stick.
    virtual void BuildCommands() = 0;
    // Clears the buttons and the turn, mouse and stick values after every tic.
    virtual void Reset() = 0;
    virtual void SetJoy(const inputEvent_t *event) = 0;

    // Relative motion of the last mouse-motion event.
    int mouseX = 0;
    int mouseY = 0;
};

class zanPlayer {
  public:
    virtual ~zanPlayer() = default;

    virtual zanPlayerCmd &Command() = 0;
    // The player's body, null when the level has no player start.
    virtual zanGameObject *Body() = 0;
    // The level is going: the body goes with the level's objects.
    virtual void ForgetBody() = 0;
    // The body's sector index, -1 without a body or sector; SetBodyPlacement moves the body to
    // a point and sector with these angles and sets its fly flag so that it stays there.
    virtual int BodySectorIndex() = 0;
    virtual void SetBodyPlacement(const zanVec3 &origin, int sector, float yaw, float pitch, float roll) = 0;

    // Drops the body, resets the command, then the new-game reset.
    virtual void Reset() = 0;
    virtual void ClearWeaponRefs() = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual bool TeleportToCheckpoint() = 0;
    // n weapon slots, all empty, and n owned flags (new ones false).
    virtual void SizeWeapons(int count) = 0;
    // The "Player Info" block of a state dump.
    virtual void PrintInfo(FILE *file) = 0;
};

namespace zanGame {
extern zanPlayer *cPlayer;
}
