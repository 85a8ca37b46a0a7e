// The game speed: the rate the game's clocks run at (1 normally, lower in spirit mode), eased
// towards its target a share each tic so that slow motion comes in and goes out smoothly.
//
//     speed.SetTarget( 0.25f, 30 );   // a quarter speed, reached over about 30 tics
//     speed.Tick();                   // once a tic
//
// Main thread only.
#pragma once

class zanGameSpeed {
  public:
    float Speed() const { return speed; }
    // The target is kept to 0 to 1, the easing to at least one tic.
    void SetTarget(float target, float tics) {
        targetSpeed = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
        easeTics = tics < 1.0f ? 1.0f : tics;
    }
    void Reset() { speed = targetSpeed = 1.0f; }
    void Tick() {
        speed += (targetSpeed - speed) * (1.0f / easeTics);
        // Close enough to full speed is full speed: the easing alone would never arrive.
        if (targetSpeed >= 1.0f && speed >= FULL_SPEED_SNAP) {
            speed = 1.0f;
        }
    }

    float speed = 1.0f;

  private:
    static constexpr float FULL_SPEED_SNAP = 0.99f;
    float targetSpeed = 1.0f;
    float easeTics = 1.0f;
};
