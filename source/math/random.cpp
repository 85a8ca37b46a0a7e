/*
 * Two independent generators, each feeding its own family of conversions to integers and floats.
 * The game generator's whole state is one static 64-bit word: Step advances it, Int and Byte fold
 * its higher bits into a small result, and Max, Float, CFloat and Range are built on Int. The Sys
 * functions share one Mersenne Twister engine, and SetSeed restarts both generators.
 */
#include "math/random.h"

#include "math/randomLocal.h"

#include <chrono>
#include <cmath>
#include <random>

namespace {
// The system generator starts from the standard default seed (5489) until the first SetSeed.
std::mt19937 &SystemEngine() {
    static std::mt19937 engine;
    return engine;
}

float SystemUnit() {
    return zan::sysRandom::UnitFromDraw(static_cast<uint32_t>(SystemEngine()()));
}
} // namespace

float zan::sysRandom::UnitFromDraw(uint32_t draw) {
    return static_cast<float>(draw >> 8) * (1.0f / 16777216.0f);
}

float zan::sysRandom::RangeFromUnit(float a, float b, float u) {
    const float r = a + u * (b - a);
    // u < 1 alone does not keep the float sum below b when b - a is small next to a.
    if (r == b && a != b) {
        return std::nextafter(b, a);
    }
    return r;
}

uint64_t zanRand::seed = 0;

void zanRand::SetSeed(int s) {
    const uint32_t odd = static_cast<uint32_t>(s) * 2u + 1u;
    // Unsigned arithmetic wraps instead of overflowing, and the sign is then extended to 64 bits:
    // s = 1 gives 3 * 69069 = 207207, s = -1 gives 2^64 - 69069. The state is odd after seeding
    // either way.
    seed = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(odd))) * 69069u;

    using clock = std::chrono::steady_clock;
    static const clock::time_point first = clock::now();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - first).count();
    SystemEngine().seed(static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
}

uint64_t zanRand::Step() {
    seed = seed * 1664525u + 221297u;
    return seed;
}

int zanRand::Int() {
    const uint64_t s = Step();
    // An LCG's lowest bits have short periods, so higher bits are added in before the mask cuts
    // the sum to 15 bits.
    const uint32_t a = static_cast<uint32_t>(s & 0x7FFF) + static_cast<uint32_t>((s >> 15) & 0x7FFF) +
                       static_cast<uint32_t>(s >> 31);
    return static_cast<int>((a + (a >> 15)) & 0x7FFF);
}

uint8_t zanRand::Byte() {
    const uint64_t s = Step();
    const uint32_t a = static_cast<uint32_t>(s >> 15) + static_cast<uint32_t>(s & 0xFF) +
                       static_cast<uint32_t>((s >> 7) & 0xFF);
    return static_cast<uint8_t>((a + (a >> 7)) & 0xFF);
}

int zanRand::Max(int n) {
    if (n == 0) {
        return 0;
    }
    return Int() % n;
}

float zanRand::Float() {
    return static_cast<float>(Int()) / 32768.0f;
}

float zanRand::CFloat() {
    return static_cast<float>(Int() % 20000 - 10000) * 0.0001f;
}

float zanRand::Range(float a, float b) {
    // 32768 is no multiple of 10000, so remainders 0 to 2767 come from four draws, the others from
    // three. Draw 2500 in Range(0, 10) gives 0.75 * 10 = 7.5.
    const float f = static_cast<float>(Int() % 10000) * 0.0001f;
    return f * a + (1.0f - f) * b;
}

int zanRand::SysRand() {
    static std::uniform_int_distribution<int> distribution(0, 32767);
    return distribution(SystemEngine());
}

float zanRand::SysFloat() {
    return SystemUnit();
}

float zanRand::SysCFloat() {
    return SystemUnit() * 2.0f - 1.0f;
}

float zanRand::SysRange(float a, float b) {
    return zan::sysRandom::RangeFromUnit(a, b, SystemUnit());
}
