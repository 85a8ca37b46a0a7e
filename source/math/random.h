// Random numbers. The game generator (a 64-bit linear congruential generator with 15-bit
// results) drives everything gameplay decides: actors, the AI, effects, footsteps, sound-shader
// choices, damage. It is reseeded from the millisecond timer whenever a game loop starts, so runs
// are not reproducible from one to the next, but a given seed always gives the same sequence.
// The system generator (MT19937) serves choices that need no repeatability: colour variation,
// environment sounds, random selection lists. Main thread only.
//
//     zanRand::SetSeed(ticks / 16);
//     int pick = zanRand::Max(count);            // 0 .. count - 1
//     float f = zanRand::SysRange(0.0f, total);  // [0, total), never total
#pragma once

#include <cstdint>

class zanRand {
  public:
    // seed = (2s + 1) * 69069; also reseeds the system generator from the steady clock.
    static void SetSeed(int s);

    // Game generator: one step each.
    static int Int();                     // 0 .. 32767
    static uint8_t Byte();                // 0 .. 255
    static int Max(int n);                // Int() % n, never negative; 0 without a step when n is 0
    static float Float();                 // [0, 0.99997]
    static float CFloat();                // [-1, 0.9999]; [-1, 0.2767] twice as likely as above
    static float Range(float a, float b); // b when the draw is 0, approaching a

    // System generator.
    static int SysRand();                    // 0 .. 32767
    static float SysFloat();                 // [0, 1)
    static float SysCFloat();                // [-1, 1)
    static float SysRange(float a, float b); // [a, b), never b

  private:
    static uint64_t Step();

    static uint64_t seed;
};
