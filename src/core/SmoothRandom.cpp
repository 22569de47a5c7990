#include "src/core/SmoothRandom.h"

#include "engine/core/World.h"
#include "src/core/Random.h"

#include <algorithm>
#include <cmath>

namespace Controller::Utils {

namespace {

struct Lattice {
    int b0;
    int b1;
    float r0;
    float r1;
};

// The permutation hashes of a cell's four corners in x and y (b10: x + 1, y).
struct Corners {
    int b00, b10, b01, b11;
};

template <typename Table>
Corners HashCorners(const Table& p, const Lattice& lx, const Lattice& ly)
{
    const int i = p[lx.b0];
    const int j = p[lx.b1];
    return {p[i + ly.b0], p[j + ly.b0], p[i + ly.b1], p[j + ly.b1]};
}

// trunc(t) & BM without the undefined int conversion of huge or non-finite values.
int TruncMasked(float t)
{
    if (!std::isfinite(t)) {
        return 0;
    }
    if (std::fabs(t) < 2.0e9f) {
        return static_cast<int>(t) & Perlin::BM;
    }
    const double truncated = std::trunc(static_cast<double>(t));
    return static_cast<int>(truncated - 256.0 * std::floor(truncated / 256.0)) & Perlin::BM;
}

Lattice Setup(float value)
{
    const float t = value + static_cast<float>(Perlin::N);
    Lattice l;
    l.b0 = TruncMasked(t);
    l.b1 = (l.b0 + 1) & Perlin::BM;
    l.r0 = std::isfinite(t) ? t - std::trunc(t) : 0.0f;
    l.r1 = l.r0 - 1.0f;
    return l;
}

float SCurve(float t) { return t * t * (3.0f - 2.0f * t); }
float Lerp(float t, float a, float b) { return a + t * (b - a); }

int Draw(Corekit::RandomGenerator& random) { return random.RangeInt(0, Perlin::B + Perlin::B) - Perlin::B; }

struct Shared {
    std::unique_ptr<FractalNoise> noise;
    Engine::Vec3 result1{0.0f};
    Engine::Vec3 result2{0.0f};
};

Shared& S()
{
    static Shared shared;
    return shared;
}

float GameTime()
{
    Engine::World* world = Engine::World::TryCurrent();
    return world ? static_cast<float>(world->GetTime().time) : 0.0f;
}

Engine::Vec3 VectorAt(float t)
{
    const FractalNoise& n = SmoothRandom::Noise();
    return {n.HybridMultifractal(t, 15.73f, 0.58f), n.HybridMultifractal(t, 63.94f, 0.58f),
            n.HybridMultifractal(t, 0.2f, 0.58f)};
}

} // namespace

// --- Perlin ----------------------------------------------------------------------------------------

Perlin::Perlin() : Perlin(Corekit::Random::NextUInt64()) {}

Perlin::Perlin(std::uint64_t seed)
{
    Corekit::RandomGenerator random(seed);
    for (int i = 0; i < B; ++i) {
        m_p[i] = i;
        m_g1[i] = static_cast<float>(Draw(random)) / B;
        // A zero gradient cannot be normalised: draw again (the classic tables would hold NaN).
        do {
            m_g2[i] = Engine::Vec2(static_cast<float>(Draw(random)) / B, static_cast<float>(Draw(random)) / B);
        } while (m_g2[i].x == 0.0f && m_g2[i].y == 0.0f);
        m_g2[i] /= std::sqrt(m_g2[i].x * m_g2[i].x + m_g2[i].y * m_g2[i].y);
        do {
            m_g3[i] = Engine::Vec3(static_cast<float>(Draw(random)) / B, static_cast<float>(Draw(random)) / B,
                                   static_cast<float>(Draw(random)) / B);
        } while (m_g3[i].x == 0.0f && m_g3[i].y == 0.0f && m_g3[i].z == 0.0f);
        m_g3[i] /= std::sqrt(m_g3[i].x * m_g3[i].x + m_g3[i].y * m_g3[i].y + m_g3[i].z * m_g3[i].z);
    }
    for (int i = B - 1; i > 0; --i) {
        const int j = random.RangeInt(0, B);
        std::swap(m_p[i], m_p[j]);
    }
    for (int i = 0; i < B + 2; ++i) {
        m_p[B + i] = m_p[i];
        m_g1[B + i] = m_g1[i];
        m_g2[B + i] = m_g2[i];
        m_g3[B + i] = m_g3[i];
    }
}

float Perlin::Noise(float x) const
{
    const Lattice l = Setup(x);
    const float sx = SCurve(l.r0);
    const float u = l.r0 * m_g1[m_p[l.b0]];
    const float v = l.r1 * m_g1[m_p[l.b1]];
    return Lerp(sx, u, v);
}

float Perlin::Noise(float x, float y) const
{
    const Lattice lx = Setup(x);
    const Lattice ly = Setup(y);
    const auto [b00, b10, b01, b11] = HashCorners(m_p, lx, ly);
    const float sx = SCurve(lx.r0);
    const float sy = SCurve(ly.r0);
    auto at = [](const Engine::Vec2& g, float rx, float ry) { return g.x * rx + g.y * ry; };
    const float a = Lerp(sx, at(m_g2[b00], lx.r0, ly.r0), at(m_g2[b10], lx.r1, ly.r0));
    const float b = Lerp(sx, at(m_g2[b01], lx.r0, ly.r1), at(m_g2[b11], lx.r1, ly.r1));
    return Lerp(sy, a, b);
}

float Perlin::Noise(float x, float y, float z) const
{
    const Lattice lx = Setup(x);
    const Lattice ly = Setup(y);
    const Lattice lz = Setup(z);
    const auto [b00, b10, b01, b11] = HashCorners(m_p, lx, ly);
    const float t = SCurve(lx.r0);
    const float sy = SCurve(ly.r0);
    const float sz = SCurve(lz.r0);
    auto at = [](const Engine::Vec3& g, float rx, float ry, float rz) { return g.x * rx + g.y * ry + g.z * rz; };

    float u = at(m_g3[b00 + lz.b0], lx.r0, ly.r0, lz.r0);
    float v = at(m_g3[b10 + lz.b0], lx.r1, ly.r0, lz.r0);
    float a = Lerp(t, u, v);
    u = at(m_g3[b01 + lz.b0], lx.r0, ly.r1, lz.r0);
    v = at(m_g3[b11 + lz.b0], lx.r1, ly.r1, lz.r0);
    float b = Lerp(t, u, v);
    const float c = Lerp(sy, a, b);

    u = at(m_g3[b00 + lz.b1], lx.r0, ly.r0, lz.r1);
    v = at(m_g3[b10 + lz.b1], lx.r1, ly.r0, lz.r1);
    a = Lerp(t, u, v);
    u = at(m_g3[b01 + lz.b1], lx.r0, ly.r1, lz.r1);
    v = at(m_g3[b11 + lz.b1], lx.r1, ly.r1, lz.r1);
    b = Lerp(t, u, v);
    const float d = Lerp(sy, a, b);
    return Lerp(sz, c, d);
}

// --- FractalNoise ----------------------------------------------------------------------------------

FractalNoise::FractalNoise(float h, float lacunarity, float octaves) : m_Noise(std::make_unique<Perlin>())
{
    Init(h, lacunarity, octaves);
}

FractalNoise::FractalNoise(float h, float lacunarity, float octaves, const Perlin& noise)
    : m_Noise(std::make_unique<Perlin>(noise))
{
    Init(h, lacunarity, octaves);
}

void FractalNoise::Init(float h, float lacunarity, float octaves)
{
    m_Octaves = std::isfinite(octaves) ? std::max(octaves, 0.0f) : 0.0f;
    m_Lacunarity = lacunarity;
    m_IntOctaves = static_cast<int>(std::min(m_Octaves, 64.0f));
    m_Exponent.assign(static_cast<std::size_t>(m_IntOctaves) + 1, std::pow(lacunarity, -h));
}

float FractalNoise::HybridMultifractal(float x, float y, float offset) const
{
    float result = (m_Noise->Noise(x, y) + offset) * m_Exponent[0];
    float weight = result;
    x *= m_Lacunarity;
    y *= m_Lacunarity;
    int i = 1;
    for (; i < m_IntOctaves; ++i) {
        weight = std::min(weight, 1.0f);
        const float signal = (m_Noise->Noise(x, y) + offset) * m_Exponent[static_cast<std::size_t>(i)];
        result += weight * signal;
        weight *= signal;
        x *= m_Lacunarity;
        y *= m_Lacunarity;
    }
    // With fewer than one whole octave the table has a single entry (all entries are equal).
    const std::size_t last = std::min(static_cast<std::size_t>(i), m_Exponent.size() - 1);
    result += (m_Octaves - static_cast<float>(m_IntOctaves)) * m_Noise->Noise(x, y) * m_Exponent[last];
    return result;
}

// --- SmoothRandom ----------------------------------------------------------------------------------

const FractalNoise& SmoothRandom::Noise()
{
    Shared& s = S();
    if (!s.noise) {
        s.noise = std::make_unique<FractalNoise>(1.27f, 2.04f, 8.36f);
    }
    return *s.noise;
}

Engine::Vec3 SmoothRandom::GetVector3(float speed)
{
    const float t = GameTime() * 0.01f * speed;
    S().result1 = VectorAt(t);
    return S().result1;
}

Engine::Vec3 SmoothRandom::GetVector3Centered(float speed)
{
    const float time = GameTime();
    S().result1 = VectorAt(time * 0.01f * speed);
    S().result2 = VectorAt((time - 1.0f) * 0.01f * speed);
    return S().result1 - S().result2;
}

Engine::Vec3 SmoothRandom::LastResult1() { return S().result1; }
Engine::Vec3 SmoothRandom::LastResult2() { return S().result2; }

} // namespace Controller::Utils
