/*
 * Renders sound as mono float samples and stores it as 16-bit PCM. Noise and the two filters keep
 * state between calls, so each sample depends on the ones before it and must be produced in time
 * order. Buffer operations work in place on the finished samples, and levels beyond ±1 survive
 * until the WAV writer clamps them.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Synth {

namespace {
constexpr float Pi = 3.14159265358979f;

// Shifts put the low byte first, as WAV requires, whatever the host's byte order.
void PutU32(std::FILE* f, std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutU16(std::FILE* f, std::uint16_t v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
} // namespace

float Noise::Next()
{
    // A nonzero state never becomes zero here; zero would repeat forever, hence the constructor's
    // replacement seed.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
}

float LowPass::Process(float x, float cutoff)
{
    // The 1 Hz floor keeps k above zero; at 1000 Hz k is about 0.133, so the output closes 13% of
    // the gap per sample.
    const float k = 1.0f - std::exp(-2.0f * Pi * std::max(cutoff, 1.0f) / SampleRate);
    m_y += k * (x - m_y);
    return m_y;
}

void StateVariable::Process(float x, float cutoff, float resonance)
{
    // Stable for cutoffs well below a sixth of the sample rate, which is all the recipes use.
    const float f = 2.0f * std::sin(Pi * std::min(cutoff, SampleRate / 6.0f) / SampleRate);
    const float q = 1.0f / std::max(resonance, 0.5f);
    // Order matters: low uses the previous band, high the new low, and band the new high.
    low += f * band;
    high = x - low - q * band;
    band += f * high;
}

Buffer::Buffer(float seconds) : m_samples(static_cast<std::size_t>(seconds * SampleRate), 0.0f) {}

void Buffer::Mix(const Buffer& other, float atSeconds, float gain)
{
    const std::size_t offset = static_cast<std::size_t>(std::max(atSeconds, 0.0f) * SampleRate);
    for (std::size_t i = 0; i < other.Size() && offset + i < Size(); ++i) {
        m_samples[offset + i] += other.At(i) * gain;
    }
}

void Buffer::Saturate(float drive)
{
    const float norm = std::tanh(drive);
    for (float& s : m_samples) s = std::tanh(drive * s) / norm;
}

void Buffer::FadeEdges(float seconds)
{
    // Half the length is the limit, so the two fades never overlap.
    const std::size_t n = std::min(Size() / 2, static_cast<std::size_t>(seconds * SampleRate));
    for (std::size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        m_samples[i] *= k;
        m_samples[Size() - 1 - i] *= k;
    }
}

void Buffer::Normalize(float peak)
{
    float max = 0.0f;
    for (float s : m_samples) max = std::max(max, std::fabs(s));
    // Silence stays as it is, avoiding a division by zero.
    if (max <= 0.0f) return;
    for (float& s : m_samples) s *= peak / max;
}

bool Buffer::WriteWav(const std::string& path) const
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(Size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // 36 counts the header bytes after this field: one second gives 88200 data bytes and 88236
    // here.
    PutU32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutU32(f, 16);
    PutU16(f, 1);                  // PCM
    PutU16(f, 1);                  // mono
    PutU32(f, SampleRate);
    PutU32(f, SampleRate * 2);     // bytes per second
    PutU16(f, 2);                  // block align
    PutU16(f, 16);                 // bits
    std::fwrite("data", 1, 4, f);
    PutU32(f, dataBytes);
    for (float s : m_samples) {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutU16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return std::fclose(f) == 0;
}

float Decay(float t, float tau)
{
    return std::exp(-t / tau);
}

float AttackDecay(float t, float attack, float tau)
{
    // An attack of 0 skips this division for t >= 0; both branches meet at 1 when t equals attack.
    if (t < attack) return t / attack;
    return Decay(t - attack, tau);
}

} // namespace Synth
