// The player's command: one tic of input as a plain value (the actions held and for how long, the
// turn from mouse and look stick, how far the move stick pushes), and the builder that makes one
// from the input every tic. The game's tic hands the builder the mouse motion and the stick axes
// and asks it for the tic's command; the play loop hands that value down, by const reference, to
// the player's tic, which gives the body a copy to move by; nothing writes a command it was given.
//
//     const zanPlayerCmd &cmd = zanGame::cPlayerCmdBuilder->BuildCommands();
//     if (cmd.buttons & BC_JUMP) { ... }
//
// The start-up wiring installs the player room's builder behind zanGame::cPlayerCmdBuilder; until
// then the pointer is null and the game builds nothing. Main thread only.
#pragma once

#include <cstdint>

struct inputEvent_t;

struct zanPlayerCmd {
    // Input actions 0 to 9 are the button bits 1 << 0 to 1 << 9 (BC_ATTACK to BC_MAPZOOMOUT).
    static constexpr int NUM_BUTTONS = 10;

    // Consecutive tics the action has been held, counting this one (1 on its first); 0 once up.
    int ButtonHeldTime(int action) const { return heldTime[action]; }

    uint16_t buttons = 0;
    int32_t heldTime[NUM_BUTTONS] = {};
    float turnYaw = 0.0f; // radians this tic, mouse plus look stick
    float turnPitch = 0.0f;
    float joyForward = 0.0f; // move stick in [-1, 1], positive forward
    float joyStrafe = 0.0f;  // positive to the right
};

class zanPlayerCmdBuilder {
  public:
    virtual ~zanPlayerCmdBuilder() = default;
    // The input hand-over: the relative motion of the last mouse-motion event of the tic wins;
    // every stick axis event, in a menu as well as in play, stores the four axes and ramps the
    // look stick's turn rates.
    virtual void MouseMotion(int dx, int dy) = 0;
    virtual void SetJoy(const inputEvent_t *event) = 0;
    // The tic's command from the input actions, the mouse and the sticks; then the tic's mouse
    // motion and axes are spent (the held counters and the stick's turn rates carry over).
    virtual const zanPlayerCmd &BuildCommands() = 0;
    // A tic whose input a menu takes: nothing pressed or turned, the held counters as they were,
    // and the tic's mouse motion and axes spent all the same.
    virtual const zanPlayerCmd &BuildIdleCommands() = 0;
    // The last command built, idle before the first.
    virtual const zanPlayerCmd &Command() const = 0;
};

namespace zanGame {
extern zanPlayerCmdBuilder *cPlayerCmdBuilder;
}
