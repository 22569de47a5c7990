#include "Recipes.h"

#include <cmath>

namespace Synth {

namespace {

constexpr float TwoPi = 6.28318530717959f;

// A falling tone: frequency glides from `from` to `to` with time constant `glide`.
Buffer Thump(float seconds, float from, float to, float glide, float tau)
{
    Buffer b(seconds);
    float phase = 0.0f;
    for (std::size_t i = 0; i < b.Size(); ++i) {
        const float t = Buffer::Time(i);
        const float f = to + (from - to) * Decay(t, glide);
        phase += TwoPi * f / SampleRate;
        b[i] = std::sin(phase) * AttackDecay(t, 0.002f, tau);
    }
    return b;
}

// Noise through a low-pass whose cutoff falls from `from` to `to` Hz.
Buffer NoiseBurst(float seconds, std::uint32_t seed, float from, float to, float sweep, float attack, float tau)
{
    Buffer b(seconds);
    Noise noise(seed);
    LowPass lp1, lp2;
    for (std::size_t i = 0; i < b.Size(); ++i) {
        const float t = Buffer::Time(i);
        const float cutoff = to + (from - to) * Decay(t, sweep);
        b[i] = lp2.Process(lp1.Process(noise.Next(), cutoff), cutoff) * AttackDecay(t, attack, tau);
    }
    return b;
}

// A short metallic click: band-passed noise with a ringing partial.
Buffer Click(float seconds, std::uint32_t seed, float ring, float tau)
{
    Buffer b(seconds);
    Noise noise(seed);
    StateVariable svf;
    for (std::size_t i = 0; i < b.Size(); ++i) {
        const float t = Buffer::Time(i);
        svf.Process(noise.Next() * Decay(t, tau * 0.3f), ring, 8.0f);
        b[i] = (svf.band * 2.0f + std::sin(TwoPi * ring * 1.5f * t) * 0.3f) * Decay(t, tau);
    }
    return b;
}

// A voiced grunt: a sawtooth through two formant filters, pitch gliding from `from` to `to`.
Buffer Voice(float seconds, std::uint32_t seed, float from, float to, float attack, float tau)
{
    Buffer b(seconds);
    Noise noise(seed);
    StateVariable f1, f2;
    LowPass breath;
    float phase = 0.0f;
    for (std::size_t i = 0; i < b.Size(); ++i) {
        const float t = Buffer::Time(i);
        const float glide = t / seconds;
        const float pitch = (from + (to - from) * glide) * (1.0f + 0.02f * std::sin(TwoPi * 6.0f * t));
        phase += pitch / SampleRate;
        phase -= std::floor(phase);
        const float saw = 2.0f * phase - 1.0f + 0.25f * breath.Process(noise.Next(), 3000.0f);
        f1.Process(saw, 650.0f - 150.0f * glide, 4.0f);
        f2.Process(saw, 1100.0f - 200.0f * glide, 5.0f);
        b[i] = (f1.band + 0.6f * f2.band) * AttackDecay(t, attack, tau);
    }
    return b;
}

Buffer Shot()
{
    Buffer b(0.45f);
    b.Mix(NoiseBurst(0.45f, 0x5107u, 9000.0f, 600.0f, 0.05f, 0.0008f, 0.07f), 0.0f, 1.0f);
    b.Mix(Thump(0.3f, 160.0f, 55.0f, 0.03f, 0.08f), 0.0f, 0.9f);
    b.Mix(Click(0.03f, 0x99u, 3200.0f, 0.006f), 0.0f, 0.4f);
    // The tail: the report echoing off the map, quiet and dark.
    b.Mix(NoiseBurst(0.3f, 0x5108u, 1500.0f, 300.0f, 0.1f, 0.01f, 0.09f), 0.08f, 0.25f);
    b.Saturate(2.5f);
    b.FadeEdges(0.002f);
    b.Normalize(0.9f);
    return b;
}

// Heavier and longer than the rifle's report: a wider, darker burst with a deep boom.
Buffer ShotgunShot()
{
    Buffer b(0.7f);
    b.Mix(NoiseBurst(0.7f, 0x5A07u, 6000.0f, 350.0f, 0.08f, 0.001f, 0.12f), 0.0f, 1.0f);
    b.Mix(Thump(0.45f, 120.0f, 40.0f, 0.05f, 0.14f), 0.0f, 1.0f);
    b.Mix(NoiseBurst(0.4f, 0x5A08u, 1200.0f, 250.0f, 0.15f, 0.01f, 0.15f), 0.1f, 0.3f);   // echo
    b.Saturate(3.0f);
    b.FadeEdges(0.002f);
    b.Normalize(0.9f);
    return b;
}

// One shell pushed into a tube magazine: a soft slide and a click.
Buffer ShellInsert()
{
    Buffer b(0.3f);
    b.Mix(NoiseBurst(0.1f, 0x5E11u, 2200.0f, 900.0f, 0.05f, 0.02f, 0.03f), 0.0f, 0.3f);
    b.Mix(Click(0.06f, 0x5E12u, 1600.0f, 0.015f), 0.1f, 1.0f);
    b.Mix(Thump(0.05f, 260.0f, 180.0f, 0.01f, 0.015f), 0.1f, 0.3f);
    b.FadeEdges(0.002f);
    b.Normalize(0.6f);
    return b;
}

Buffer DryFire()
{
    Buffer b(0.12f);
    b.Mix(Click(0.05f, 0xD12Eu, 2600.0f, 0.01f), 0.0f, 1.0f);
    b.Mix(Click(0.05f, 0xD12Fu, 1800.0f, 0.012f), 0.035f, 0.6f);
    b.FadeEdges(0.001f);
    b.Normalize(0.6f);
    return b;
}

Buffer Reload()
{
    Buffer b(0.95f);
    b.Mix(Click(0.06f, 0xA1u, 1500.0f, 0.015f), 0.0f, 0.8f);                             // magazine out
    b.Mix(NoiseBurst(0.18f, 0xA2u, 2500.0f, 1200.0f, 0.2f, 0.04f, 0.06f), 0.12f, 0.25f);  // it slides
    b.Mix(Click(0.08f, 0xA3u, 1200.0f, 0.02f), 0.42f, 1.0f);                              // magazine in
    b.Mix(Thump(0.08f, 220.0f, 140.0f, 0.02f, 0.02f), 0.42f, 0.4f);
    b.Mix(Click(0.05f, 0xA4u, 2800.0f, 0.012f), 0.68f, 0.8f);                             // bolt back
    b.Mix(Click(0.06f, 0xA5u, 2200.0f, 0.015f), 0.78f, 1.0f);                             // bolt home
    b.FadeEdges(0.002f);
    b.Normalize(0.7f);
    return b;
}

// A footfall: a soft scuff and a low knock. The variants differ in grit and weight, so a run
// of steps does not sound like one sample repeated.
Buffer FootstepWith(std::uint32_t seed, float scuff, float knock, float knockEnd)
{
    Buffer b(0.16f);
    b.Mix(NoiseBurst(0.16f, seed, scuff, 400.0f, 0.02f, 0.003f, 0.03f), 0.0f, 1.0f);
    b.Mix(Thump(0.1f, knock, knockEnd, 0.02f, 0.025f), 0.0f, 0.6f);
    b.FadeEdges(0.002f);
    b.Normalize(0.5f);
    return b;
}

Buffer Footstep() { return FootstepWith(0xF007u, 1800.0f, 110.0f, 70.0f); }
Buffer Footstep2() { return FootstepWith(0xF008u, 2200.0f, 100.0f, 64.0f); }
Buffer Footstep3() { return FootstepWith(0xF009u, 1500.0f, 122.0f, 78.0f); }

// Both feet coming down after a fall: a heavier thump with grit on top.
Buffer LandWith(std::uint32_t seed, float thump, float thumpEnd)
{
    Buffer b(0.35f);
    b.Mix(NoiseBurst(0.35f, seed, 1400.0f, 200.0f, 0.04f, 0.004f, 0.07f), 0.0f, 1.0f);
    b.Mix(Thump(0.3f, thump, thumpEnd, 0.05f, 0.08f), 0.0f, 1.0f);
    b.Mix(NoiseBurst(0.1f, seed + 1u, 3000.0f, 1500.0f, 0.02f, 0.002f, 0.015f), 0.02f, 0.2f);  // grit
    b.Saturate(1.5f);
    b.FadeEdges(0.002f);
    b.Normalize(0.7f);
    return b;
}

Buffer Land() { return LandWith(0x1A4Du, 95.0f, 40.0f); }
Buffer Land2() { return LandWith(0x1B5Du, 85.0f, 36.0f); }

Buffer Hurt()
{
    Buffer b(0.32f);
    b.Mix(Voice(0.32f, 0x4A27u, 210.0f, 150.0f, 0.015f, 0.1f), 0.0f, 1.0f);
    b.Mix(Thump(0.08f, 140.0f, 90.0f, 0.02f, 0.02f), 0.0f, 0.3f);   // the hit itself
    b.FadeEdges(0.004f);
    b.Normalize(0.75f);
    return b;
}

Buffer Death()
{
    Buffer b(0.9f);
    b.Mix(Voice(0.9f, 0xDEADu, 180.0f, 75.0f, 0.03f, 0.35f), 0.0f, 1.0f);
    b.Mix(NoiseBurst(0.5f, 0xDEAEu, 900.0f, 200.0f, 0.2f, 0.05f, 0.2f), 0.1f, 0.15f);   // last breath
    b.FadeEdges(0.01f);
    b.Normalize(0.75f);
    return b;
}

Buffer UiClick()
{
    Buffer b(0.05f);
    for (std::size_t i = 0; i < b.Size(); ++i) {
        const float t = Buffer::Time(i);
        b[i] = std::sin(TwoPi * 1800.0f * t) * Decay(t, 0.008f) + 0.3f * std::sin(TwoPi * 3600.0f * t) * Decay(t, 0.004f);
    }
    b.Mix(Click(0.01f, 0xC11Cu, 4000.0f, 0.002f), 0.0f, 0.3f);
    b.FadeEdges(0.001f);
    b.Normalize(0.5f);
    return b;
}

} // namespace

const std::vector<Recipe>& Recipes()
{
    static const std::vector<Recipe> recipes = {
        {"Shot", Shot},         {"DryFire", DryFire}, {"Reload", Reload}, {"Footstep", Footstep},
        {"Land", Land},         {"Hurt", Hurt},       {"Death", Death},   {"UIClick", UiClick},
        {"ShotgunShot", ShotgunShot}, {"ShellInsert", ShellInsert}, {"Footstep2", Footstep2},
        {"Footstep3", Footstep3},     {"Land2", Land2},
    };
    return recipes;
}

} // namespace Synth
