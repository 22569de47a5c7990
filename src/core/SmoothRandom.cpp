/*
 * Turns game time into random vectors that change smoothly. The getters scale the time and pass it
 * to VectorAt, which answers from a table of recent results or evaluates fractal noise at that
 * time against three fixed rows, one per component. FractalNoise sums octaves of Perlin noise, and
 * Perlin blends gradients picked by hashing the corners of a lattice cell. The noise, the rows and
 * the last results are shared by all callers without a lock, so calls must stay on one thread.
 */
#include "src/core/SmoothRandom.h"

#include "engine/core/World.h"
#include "src/core/Random.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Controller::Utils {

namespace {

// One coordinate's place in its cell: the wrapped indices of the two lattice points around it, and
// the signed distances from them. A fraction of 0.73 gives r0 = 0.73 and r1 = -0.27.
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

// Hashes x, adds y and hashes again. The sums can pass the end of a single table, so p must hold
// its repeated second half.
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
    // Folds into 0 to 255 while still a double, so that the conversion fits an int. 2000000128
    // leaves 128, and floor makes its negative leave 128 too.
    const double truncated = std::trunc(static_cast<double>(t));
    return static_cast<int>(truncated - 256.0 * std::floor(truncated / 256.0)) & Perlin::BM;
}

Lattice Setup(float value)
{
    // Truncation rounds towards zero, so adding N keeps the fraction from turning negative for
    // values above -N.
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

// The shake's three rows of noise: y never changes, so its octaves are placed once.
constexpr std::array<float, 3> RowY{15.73f, 63.94f, 0.2f};
constexpr float RowOffset = 0.58f;

// Vectors of recent noise times, a direct-mapped table keyed by the time's bits: the earlier half
// of a centred vector is asked about a second (sixty frames, 120 lookups) after the same time was
// the later half.
struct RecentVector {
    // A time of 0.0 has all bits zero, like an empty entry; without the filled flag it would match
    // one and return a zero vector.
    std::uint32_t timeBits = 0;
    bool filled = false;
    Engine::Vec3 vector{0.0f};
};
constexpr std::size_t RecentCount = 2048;

// The multiplication wraps at 32 bits and spreads nearby times; the top 11 bits of the product
// give a slot from 0 to 2047.
std::size_t RecentSlot(std::uint32_t timeBits) { return (timeBits * 2654435761u) >> 21; }
static_assert(RecentCount == std::size_t{1} << (32 - 21));

struct Shared {
    std::unique_ptr<FractalNoise> noise;
    std::array<std::array<Perlin::Axis, FractalNoise::MaxOctaveCount>, RowY.size()> rows{};
    std::array<RecentVector, RecentCount> recent{};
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
    // Swapping shuffles without losing or repeating a value, so the hash can still reach every
    // gradient.
    for (int i = B - 1; i > 0; --i) {
        const int j = random.RangeInt(0, B);
        std::swap(m_p[i], m_p[j]);
    }
    // Repeats the tables so that sums of a hash and a cell index need no second wrap. The last two
    // steps read entries B and B + 1, written by the first two, so the loop must run upwards.
    for (int i = 0; i < B + 2; ++i) {
        m_p[B + i] = m_p[i];
        m_g1[B + i] = m_g1[i];
        m_g2[B + i] = m_g2[i];
        m_g3[B + i] = m_g3[i];
    }
}

// Each lattice point contributes its gradient times the distance from it, so the noise is 0 at the
// points themselves. Halfway between gradients g0 and g1 it is 0.25 * (g0 - g1).
float Perlin::Noise(float x) const
{
    const Lattice l = Setup(x);
    const float sx = SCurve(l.r0);
    const float u = l.r0 * m_g1[m_p[l.b0]];
    const float v = l.r1 * m_g1[m_p[l.b1]];
    return Lerp(sx, u, v);
}

// Uses none of the random tables, so a placed coordinate can be kept and reused with any Perlin.
Perlin::Axis Perlin::Place(float v)
{
    const Lattice l = Setup(v);
    return {l.b0, l.b1, l.r0, l.r1, SCurve(l.r0)};
}

float Perlin::Noise(float x, float y) const { return Noise(Place(x), Place(y)); }

float Perlin::Noise(const Axis& x, const Axis& y) const
{
    const int i = m_p[x.b0];
    const int j = m_p[x.b1];
    const int b00 = m_p[i + y.b0];
    const int b10 = m_p[j + y.b0];
    const int b01 = m_p[i + y.b1];
    const int b11 = m_p[j + y.b1];
    auto at = [](const Engine::Vec2& g, float rx, float ry) { return g.x * rx + g.y * ry; };
    // Blends along x on the two y edges of the cell, then between those edges along y.
    const float a = Lerp(x.fade, at(m_g2[b00], x.r0, y.r0), at(m_g2[b10], x.r1, y.r0));
    const float b = Lerp(x.fade, at(m_g2[b01], x.r0, y.r1), at(m_g2[b11], x.r1, y.r1));
    return Lerp(y.fade, a, b);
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

    // z is added to the hash without hashing again. The first four corners form the near z face,
    // blended into c; the far face gives d.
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

// Works on a copy of the given Perlin; one built from a fixed seed makes the noise repeatable.
FractalNoise::FractalNoise(float h, float lacunarity, float octaves, const Perlin& noise)
    : m_Noise(std::make_unique<Perlin>(noise))
{
    Init(h, lacunarity, octaves);
}

void FractalNoise::Init(float h, float lacunarity, float octaves)
{
    // Negative, infinite and NaN counts become 0, which keeps the conversion to int below defined.
    m_Octaves = std::isfinite(octaves) ? std::max(octaves, 0.0f) : 0.0f;
    m_Lacunarity = lacunarity;
    m_IntOctaves = static_cast<int>(std::min(m_Octaves, 64.0f));
    // Every octave gets the same factor, about 0.404 for h 1.27 and lacunarity 2.04; later octaves
    // fade through the running weight instead.
    m_Exponent.assign(static_cast<std::size_t>(m_IntOctaves) + 1, std::pow(lacunarity, -h));
}

// The whole octaves plus one for the fractional rest: 8.36 octaves need 9 places. The first is
// evaluated even at 0 octaves, hence at least 2.
std::size_t FractalNoise::OctaveCount() const { return static_cast<std::size_t>(std::max(m_IntOctaves, 1)) + 1; }

void FractalNoise::PlaceOctaves(float v, std::span<Perlin::Axis> out) const
{
    const std::size_t count = std::min(OctaveCount(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = Perlin::Place(v);
        v *= m_Lacunarity;
    }
}

float FractalNoise::HybridMultifractal(float x, float y, float offset) const
{
    std::array<Perlin::Axis, MaxOctaveCount> xs;
    std::array<Perlin::Axis, MaxOctaveCount> ys;
    PlaceOctaves(x, xs);
    PlaceOctaves(y, ys);
    return HybridMultifractal(xs, ys, offset);
}

float FractalNoise::HybridMultifractal(std::span<const Perlin::Axis> xs, std::span<const Perlin::Axis> ys,
                                       float offset) const
{
    if (xs.size() < OctaveCount() || ys.size() < OctaveCount()) {
        return 0.0f;
    }
    // The first octave also sets the weight of the second. With noise 0, offset 0.58 and factor
    // 0.404 it gives about 0.234; the next adds 0.234 * 0.234, about 0.055, which becomes the new
    // weight. Low areas thus stay smooth.
    float result = (m_Noise->Noise(xs[0], ys[0]) + offset) * m_Exponent[0];
    float weight = result;
    std::size_t i = 1;
    for (; i < static_cast<std::size_t>(m_IntOctaves); ++i) {
        // Capped so that strong signals cannot make the later octaves grow without bound.
        weight = std::min(weight, 1.0f);
        const float signal = (m_Noise->Noise(xs[i], ys[i]) + offset) * m_Exponent[i];
        result += weight * signal;
        weight *= signal;
    }
    // With fewer than one whole octave the table has a single entry (all entries are equal).
    const std::size_t last = std::min(i, m_Exponent.size() - 1);
    // For 8.36 octaves i is 8 here, and that octave counts for 0.36, without offset or weight.
    result += (m_Octaves - static_cast<float>(m_IntOctaves)) * m_Noise->Noise(xs[i], ys[i]) * m_Exponent[last];
    return result;
}

// --- SmoothRandom ----------------------------------------------------------------------------------

const FractalNoise& SmoothRandom::Noise()
{
    Shared& s = S();
    // The rows are placed together with the noise, because their spacing depends on its
    // lacunarity. Call this before reading them, as VectorAt does.
    if (!s.noise) {
        s.noise = std::make_unique<FractalNoise>(1.27f, 2.04f, 8.36f);
        for (std::size_t r = 0; r < RowY.size(); ++r) {
            s.noise->PlaceOctaves(RowY[r], s.rows[r]);
        }
    }
    return *s.noise;
}

Engine::Vec3 SmoothRandom::VectorAt(float t)
{
    const FractalNoise& n = Noise();
    Shared& s = S();
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(t);
    RecentVector& recent = s.recent[RecentSlot(bits)];
    // Different times can share a slot, so the full bits are compared; a miss overwrites the older
    // entry.
    if (recent.filled && recent.timeBits == bits) {
        return recent.vector;
    }
    std::array<Perlin::Axis, FractalNoise::MaxOctaveCount> xs;
    n.PlaceOctaves(t, xs);
    const Engine::Vec3 vector{n.HybridMultifractal(xs, s.rows[0], RowOffset), n.HybridMultifractal(xs, s.rows[1], RowOffset),
                              n.HybridMultifractal(xs, s.rows[2], RowOffset)};
    recent = {bits, true, vector};
    return vector;
}

Engine::Vec3 SmoothRandom::GetVector3(float speed)
{
    const float t = GameTime() * 0.01f * speed;
    S().result1 = VectorAt(t);
    return S().result1;
}

// Subtracts the vector of one second earlier, which cancels the bias RowOffset gives both. At time
// 10 and speed 5 the noise times are 0.5 and 0.45; at speed 0 the result is zero.
Engine::Vec3 SmoothRandom::GetVector3Centered(float speed)
{
    const float time = GameTime();
    S().result1 = VectorAt(time * 0.01f * speed);
    S().result2 = VectorAt((time - 1.0f) * 0.01f * speed);
    return S().result1 - S().result2;
}

// Both getters overwrite the first result, but only the centred one writes the second, which may
// therefore stem from an earlier call.
Engine::Vec3 SmoothRandom::LastResult1() { return S().result1; }
Engine::Vec3 SmoothRandom::LastResult2() { return S().result2; }

} // namespace Controller::Utils
