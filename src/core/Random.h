#pragma once
// Random: the game's one random generator. Every random choice of the game draws from it, so a
// run seeded with Seed() (the app's --seed) makes the same choices every time.
//
//   Corekit::Random::Seed(42);
//   int slot = Corekit::Random::RangeInt(0, count);          // 0 .. count-1
//   float t = Corekit::Random::RangeFloat(0.5f, 1.5f);       // 0.5 .. 1.5, both included
//
// Integer ranges exclude the upper bound; float ranges include both bounds. Unseeded, the
// generator starts from the clock. Main thread only (unsynchronised state).
//
// RandomGenerator is the generator itself (xoshiro256**), for code that needs a stream of its
// own derived from the game's (noise tables, for example).
#include <cstdint>

namespace Corekit {

class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint64_t NextUInt64();
    // Uniform in [min, maxExclusive); min when the range is empty.
    int RangeInt(int min, int maxExclusive);
    // Uniform in [min, max], both included (also when min > max: between the two).
    float RangeFloat(float min, float max);
    // Uniform in [0, 1], both included.
    float Value();

private:
    std::uint64_t m_state[4] = {};
};

class Random {
public:
    Random() = delete;

    static void Seed(std::uint64_t seed);
    static std::uint64_t NextUInt64();
    static int RangeInt(int min, int maxExclusive);
    static float RangeFloat(float min, float max);
    static float Value();
    static RandomGenerator& Generator();
};

} // namespace Corekit
