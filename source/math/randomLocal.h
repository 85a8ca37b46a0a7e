// The system generator's mappings from a raw 32-bit draw, shared by random.cpp and its tests
// (the engine itself cannot be steered to the extreme draws).
#pragma once

#include <cstdint>

namespace zan::sysRandom {
// [0, 1): the top 24 bits of the draw, which a float holds exactly. draw * 2^-32 would round
// the top 128 draws up to 1.0.
float UnitFromDraw(uint32_t draw);
// a + u (b - a) for u in [0, 1), never b itself.
float RangeFromUnit(float a, float b, float u);
} // namespace zan::sysRandom
