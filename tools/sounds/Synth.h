#pragma once
// Small building blocks for the sound synthesizer: a mono float buffer with oscillators, noise,
// filters and envelopes, and a 16-bit WAV writer. Deterministic: the same recipe gives the same
// file on every machine.
#include <cstdint>
#include <string>
#include <vector>

namespace Synth {

constexpr int SampleRate = 44100;

// xorshift32: repeatable noise without depending on the standard library's engines.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 1u) {}
    float Next();   // uniform in -1..1

private:
    std::uint32_t m_state;
};

// One-pole low-pass (cutoff in Hz, may change every sample).
class LowPass {
public:
    float Process(float x, float cutoff);

private:
    float m_y = 0.0f;
};

// Chamberlin state-variable filter: low-pass and band-pass outputs.
class StateVariable {
public:
    void Process(float x, float cutoff, float resonance);
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
};

class Buffer {
public:
    explicit Buffer(float seconds);
    std::size_t Size() const { return m_samples.size(); }
    float& operator[](std::size_t i) { return m_samples[i]; }
    float At(std::size_t i) const { return m_samples[i]; }
    static float Time(std::size_t i) { return static_cast<float>(i) / SampleRate; }

    // Mixes `other` in from `atSeconds`, scaled by `gain` (what does not fit is dropped).
    void Mix(const Buffer& other, float atSeconds, float gain = 1.0f);
    // Soft clipping: tanh(drive * x) / tanh(drive).
    void Saturate(float drive);
    // Fades the first and last `seconds` so that nothing clicks.
    void FadeEdges(float seconds);
    // Scales to the given peak (0..1).
    void Normalize(float peak);
    bool WriteWav(const std::string& path) const;

private:
    std::vector<float> m_samples;
};

// exp(-t / tau), 1 at t = 0.
float Decay(float t, float tau);
// Linear attack over `attack` seconds, then exponential decay with `tau`.
float AttackDecay(float t, float attack, float tau);

} // namespace Synth
