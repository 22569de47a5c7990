#pragma once
// Smooth noise for camera shake: classic gradient (Perlin) noise, a fractal built on it, and
// SmoothRandom, which turns game time into a slowly wandering vector.
//
//   Vec3 shake = SmoothRandom::GetVector3Centered(m_ShakeSpeed) * m_ShakeAmount;
//
// The noise tables are drawn from the game's random generator when first used, so they differ
// between runs unless the game was seeded. Main thread only.
#include "engine/math/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Controller::Utils {

class Perlin {
public:
    static constexpr int B = 256;
    static constexpr int BM = 255;
    static constexpr int N = 4096;

    // Tables drawn from a generator seeded by one draw of the game's generator.
    Perlin();
    explicit Perlin(std::uint64_t seed);

    // One coordinate's place in the lattice (its cell, the offsets from the cell's corners and the
    // fade between them): worked out once, it serves every lookup at that coordinate.
    struct Axis {
        int b0 = 0;
        int b1 = 0;
        float r0 = 0.0f;
        float r1 = 0.0f;
        float fade = 0.0f;
    };
    static Axis Place(float v);

    float Noise(float x) const;
    float Noise(float x, float y) const;
    float Noise(const Axis& x, const Axis& y) const;
    float Noise(float x, float y, float z) const;

private:
    static constexpr int Size = B + B + 2;
    std::array<int, Size> m_p{};
    std::array<float, Size> m_g1{};
    std::array<Engine::Vec2, Size> m_g2{};
    std::array<Engine::Vec3, Size> m_g3{};
};

class FractalNoise {
public:
    // h: roughness exponent; lacunarity: frequency step per octave; octaves: may be fractional
    // (the fraction weights one last octave). Negative octaves count as zero.
    FractalNoise(float h, float lacunarity, float octaves);
    FractalNoise(float h, float lacunarity, float octaves, const Perlin& noise);

    float HybridMultifractal(float x, float y, float offset) const;

    // The octaves of one coordinate: x (or y) and its multiples by the lacunarity, one per noise
    // lookup of HybridMultifractal (OctaveCount of them, at most MaxOctaveCount).
    static constexpr std::size_t MaxOctaveCount = 65;
    std::size_t OctaveCount() const;
    void PlaceOctaves(float v, std::span<Perlin::Axis> out) const;
    // HybridMultifractal from both coordinates' placed octaves, so a caller evaluating many points
    // that share an x or a y places it once. The same value as HybridMultifractal(x, y, offset).
    float HybridMultifractal(std::span<const Perlin::Axis> xs, std::span<const Perlin::Axis> ys, float offset) const;

    const Perlin& Noise() const { return *m_Noise; }

private:
    void Init(float h, float lacunarity, float octaves);

    std::unique_ptr<Perlin> m_Noise;
    std::vector<float> m_Exponent;   // m_IntOctaves + 1 entries, each lacunarity^-h
    int m_IntOctaves = 0;
    float m_Octaves = 0.0f;
    float m_Lacunarity = 0.0f;
};

struct SmoothRandom {
    // With t = game time * 0.01 * speed: (H(t, 15.73), H(t, 63.94), H(t, 0.2)), where H is the
    // shared noise's HybridMultifractal with offset 0.58.
    static Engine::Vec3 GetVector3(float speed);
    // GetVector3 at the game time minus the same at one second earlier: zero-centred jitter.
    static Engine::Vec3 GetVector3Centered(float speed);
    // The shared noise (H 1.27, lacunarity 2.04, octaves 8.36), made on first use.
    static const FractalNoise& Noise();
    // The vector of one noise time t (a pure function of t). Vectors of recent times are kept, so
    // the earlier half of GetVector3Centered, asked a second after a past frame's later half at the
    // same t, is read back rather than worked out again.
    static Engine::Vec3 VectorAt(float t);
    // The last vectors computed (at t, and at the earlier time of GetVector3Centered).
    static Engine::Vec3 LastResult1();
    static Engine::Vec3 LastResult2();
};

} // namespace Controller::Utils
