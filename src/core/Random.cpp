/*
 * Produces the random numbers behind the static Random calls, which all forward to one generator.
 * Seed fills the four state words, NextUInt64 advances them, and Value and RangeInt shape its
 * output into floats and integers. RangeFloat scales Value.
 */
#include "src/core/Random.h"

#include <chrono>

namespace Corekit {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out.
constexpr float UnitScale = 1.0f / 16777215.0f;

} // namespace

// Four different counters go through a one-to-one mix, so at most one word can be zero, even for
// seed 0. An all-zero state would yield zeros forever.
void RandomGenerator::Seed(std::uint64_t seed)
{
    std::uint64_t x = seed;
    for (std::uint64_t& s : m_state) {
        s = SplitMix64(x);
    }
}

std::uint64_t RandomGenerator::NextUInt64()
{
    const std::uint64_t result = RotateLeft(m_state[1] * 5, 7) * 9;
    // Taken before m_state[1] changes below; the order of these updates defines the sequence.
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = RotateLeft(m_state[3], 45);
    return result;
}

int RandomGenerator::RangeInt(int min, int maxExclusive)
{
    if (maxExclusive <= min) {
        return min;
    }
    // Widened first, since the span of two ints can exceed int.
    const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection below the largest multiple of the range keeps every value equally likely.
    const std::uint64_t threshold = (0 - range) % range;
    // For a range of 10 the threshold is 6 (2^64 mod 10): draws 0 to 5 are repeated, leaving a
    // multiple of 10 values.
    std::uint64_t x = NextUInt64();
    while (x < threshold) {
        x = NextUInt64();
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(x % range));
}

float RandomGenerator::Value() { return static_cast<float>(NextUInt64() >> 40) * UnitScale; }

float RandomGenerator::RangeFloat(float min, float max)
{
    const float u = Value();
    if (u >= 1.0f) {
        return max;   // exactly, not min + (max - min) rounded
    }
    return min + (max - min) * u;
}

namespace {

RandomGenerator& Global()
{
    // Built on first use, so the clock is read then; a later Seed replaces that state.
    static RandomGenerator generator(
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return generator;
}

} // namespace

void Random::Seed(std::uint64_t seed) { Global().Seed(seed); }
std::uint64_t Random::NextUInt64() { return Global().NextUInt64(); }
int Random::RangeInt(int min, int maxExclusive) { return Global().RangeInt(min, maxExclusive); }
float Random::RangeFloat(float min, float max) { return Global().RangeFloat(min, max); }
float Random::Value() { return Global().Value(); }
RandomGenerator& Random::Generator() { return Global(); }

} // namespace Corekit
