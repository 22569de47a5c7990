/*
 * Checks sound playback from an AudioSource down to the voices of the Audio system, and the WAV
 * decoder on its own. Playback is tried with no audio system, with a silent one and with a null
 * OpenAL device, where the count of playing voices shows what each call started or stopped. The
 * decoder tests need no sound files: MakeWav turns a WavSpec into bytes, and DecodeWav must give
 * back the expected samples or an error naming the problem. An Audio object is declared before the
 * World that uses it, so that it is destroyed after it.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Engine {
namespace {

// The game's clips, as the build's synthesizer writes them.
const char* const GameSounds[] = {"Shot", "DryFire", "Reload", "Footstep", "Land", "Hurt", "Death", "UIClick", "ShotgunShot", "ShellInsert", "Footstep2", "Footstep3", "Land2"};

// Stop comes last, so callers can expect IsPlaying to be false afterwards. The null clip stands
// for a lookup that found nothing and must be accepted quietly.
void PlayEverything(AudioSource& source)
{
    source.Play();
    source.PlayOneShot(AudioClips::Find("Shot"));
    source.PlayOneShot(nullptr);
    source.SetVolume(0.3f);
    source.Stop();
}

TEST(AudioHeadless, SourcesWithoutADeviceAreSilentAndSafe)
{
    // The capture spans both halves of the test, so a message from either one fails the final
    // check.
    Log::ScopedCapture log;
    {
        // No audio system at all: tools and tests that never made one.
        World world;
        AudioSource& s = world.CreateObject("Speaker").AddComponent<AudioSource>();
        s.m_Clip.m_Name = "Shot";
        PlayEverything(s);
        EXPECT_FALSE(s.IsPlaying());
    }
    Audio audio(Audio::Mode::Silent);   // systems outlive the world they are added to
    World world;
    world.AddSystem(audio);
    EXPECT_FALSE(audio.HasDevice());
    world.CreateObject("Camera").AddComponent<AudioListener>();
    SceneObject& o = world.CreateObject("Speaker");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.m_Clip.m_Name = "NoSuchClip";
    s.m_PlayOnStart = true;
    world.Step(1.0f / 60.0f);
    PlayEverything(s);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(audio.PlayingVoiceCount(), 0u);
    // The step after the destruction makes the system update once more with the source gone.
    world.DestroyImmediate(o);
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;   // silent mode reads no file
}

TEST(AudioClips, EveryGameSoundIsSynthesizedAndDecodes)
{
    for (const char* name : GameSounds) {
        const AudioClip* clip = AudioClips::Find(name);
        ASSERT_NE(clip, nullptr) << name << " (the fivefold-sounds target writes it)";
        EXPECT_EQ(clip->channels, 1) << name;   // mono: only mono clips can be placed in 3D
        EXPECT_GT(clip->Length(), 0.02f) << name;
        EXPECT_LT(clip->Length(), 2.0f) << name;
    }
    Log::ScopedCapture log;
    EXPECT_EQ(AudioClips::Find("NoSuchClip"), nullptr);
    // The second lookup must miss as well, yet add no second line to the log.
    EXPECT_EQ(AudioClips::Find("NoSuchClip"), nullptr);
    EXPECT_EQ(log.Count("'NoSuchClip' not found"), 1u);   // reported once
}

TEST(AudioDevice, OneShotsOverlapAndStopWithTheirSource)
{
    // The last argument, 0, keeps a driver already chosen in the environment. The variable must be
    // set before the device is opened, because OpenAL Soft reads it while starting up.
    setenv("ALSOFT_DRIVERS", "null", 0);   // a device that plays into nothing
    Audio audio(Audio::Mode::Device);
    World world;
    if (!audio.HasDevice()) GTEST_SKIP() << "OpenAL has no null device here";
    world.AddSystem(audio);
    world.CreateObject("Camera").AddComponent<AudioListener>();
    SceneObject& o = world.CreateObject("Gun");
    AudioSource& gun = o.AddComponent<AudioSource>();
    gun.m_MaxDistance = 50.0f;
    AudioSource& other = world.CreateObject("Other").AddComponent<AudioSource>();

    const AudioClip* shot = AudioClips::Find("Shot");
    ASSERT_NE(shot, nullptr);
    gun.PlayOneShot(shot);
    gun.PlayOneShot(shot, 0.5f);
    other.PlayOneShot(AudioClips::Find("Reload"));
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(gun.IsPlaying());
    // Two overlapping shots from one source take a voice each, and the reload from the other
    // source makes three.
    EXPECT_EQ(audio.PlayingVoiceCount(), 3u);

    gun.Stop();
    EXPECT_FALSE(gun.IsPlaying());
    EXPECT_TRUE(other.IsPlaying());

    // More sounds than voices: the oldest give way, nothing fails.
    for (std::size_t i = 0; i < Audio::VoiceCount + 5; ++i) gun.PlayOneShot(shot);
    EXPECT_EQ(audio.PlayingVoiceCount(), Audio::VoiceCount);
    // Only the reload was playing when the loop began. The first VoiceCount - 1 shots fill the
    // free voices, the next one takes the reload's voice as the oldest, and the last five replace
    // the earliest shots.
    EXPECT_FALSE(other.IsPlaying());

    o.SetActive(false);   // disabling a source silences it
    EXPECT_EQ(audio.PlayingVoiceCount(), 0u);
}

// --- WAV decoding ----------------------------------------------------------------------------

struct WavSpec {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::vector<std::uint8_t> data = {};
    bool withFmt = true;
    bool withData = true;
    // Changes only the size written in the chunk header; the bytes that follow stay as they are in
    // `data`.
    std::uint32_t dataSizeOverride = 0;   // 0: the real size
};

// Writes the low byte first, as RIFF requires: 22050 is 0x5622, so four bytes come out as 22 56 00
// 00. `bytes` may be at most 4, since a 32-bit value cannot be shifted further.
void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The RIFF size field stays 0, so a decoder has to go by the buffer's real length. With both
// chunks present the samples begin at byte 56: 12 for the header, 12 for the unknown chunk, 24 for
// the format and 8 for the data header.
std::vector<std::uint8_t> MakeWav(const WavSpec& s)
{
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // An unknown chunk of odd size first: readers must skip it and its pad byte.
    for (char c : std::string("LIST")) out.push_back(static_cast<std::uint8_t>(c));
    Put(out, 3, 4);
    out.insert(out.end(), {1, 2, 3, 0});
    if (s.withFmt) {
        for (char c : std::string("fmt ")) out.push_back(static_cast<std::uint8_t>(c));
        Put(out, 16, 4);
        Put(out, s.format, 2);
        Put(out, s.channels, 2);
        Put(out, s.rate, 4);
        Put(out, s.rate * s.channels * s.bits / 8, 4);
        Put(out, s.channels * s.bits / 8, 2);
        Put(out, s.bits, 2);
    }
    if (s.withData) {
        for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
        Put(out, s.dataSizeOverride ? s.dataSizeOverride : static_cast<std::uint32_t>(s.data.size()), 4);
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
    return out;
}

// GCC 12 at -O2 reports the vectors inside this designated-initialiser table as maybe
// uninitialised (a known false positive); every row sets them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(Wav, DecodesSampleFormatsAndRefusesTheRest)
{
    struct Good {
        const char* name;
        WavSpec spec;
        std::vector<std::int16_t> samples;
    };
    float half = 0.5f;
    std::uint8_t halfBytes[4];
    std::memcpy(halfBytes, &half, 4);
    // Everything is converted to 16 bits. 8-bit samples are unsigned around 0x80, so 0xFF becomes
    // 127 << 8; 24-bit samples lose their low byte, so 0x400011 becomes 0x4000; 0.5 as a float is
    // scaled by 32767 and cut to 16383. The stereo row holds three samples, and the third has no
    // partner.
    const Good goods[] = {
        {"16-bit", {.data = {0x00, 0x40, 0x00, 0xC0}}, {16384, -16384}},
        {"8-bit", {.bits = 8, .data = {0x80, 0xFF, 0x00}}, {0, 127 << 8, -32768}},
        {"24-bit", {.bits = 24, .data = {0x11, 0x00, 0x40}}, {16384}},
        {"float", {.format = 3, .bits = 32, .data = {halfBytes[0], halfBytes[1], halfBytes[2], halfBytes[3]}}, {16383}},
        {"stereo drops a half frame", {.channels = 2, .data = {1, 0, 2, 0, 3, 0}}, {1, 2}},
        {"data size past the end", {.data = {5, 0}, .dataSizeOverride = 1000}, {5}},
    };
    for (const Good& g : goods) {
        SCOPED_TRACE(g.name);
        const auto bytes = MakeWav(g.spec);
        AudioClip clip;
        std::string error;
        ASSERT_TRUE(DecodeWav(bytes.data(), bytes.size(), clip, error)) << error;
        EXPECT_EQ(clip.samples, g.samples);
        EXPECT_EQ(clip.channels, g.spec.channels);
    }

    struct Bad {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // A part of the expected message, looked up with find, so the decoder's full text may say
        // more.
        const char* problem;
    };
    // The text row is exactly 12 bytes, as long as a RIFF header, so it is refused for its content
    // and not for its length.
    const Bad bads[] = {
        {"empty", {}, "not a RIFF WAVE"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF WAVE"},
        {"no format", MakeWav({.withFmt = false}), "no format chunk"},
        {"no data", MakeWav({.withData = false}), "no data chunk"},
        {"compressed", MakeWav({.format = 0x55}), "only PCM"},
        {"six channels", MakeWav({.channels = 6}), "unsupported"},
        {"12-bit", MakeWav({.bits = 12}), "unsupported"},
        {"zero rate", MakeWav({.rate = 0}), "unsupported"},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.name);
        AudioClip clip;
        std::string error;
        EXPECT_FALSE(DecodeWav(b.bytes.data(), b.bytes.size(), clip, error));
        EXPECT_NE(error.find(b.problem), std::string::npos) << error;
    }
    // Every truncation of a good file is refused or decoded, never read past its end.
    const auto whole = MakeWav({.data = {1, 0, 2, 0, 3, 0}});
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // Each cut gets a vector of its own size, so a memory checker can notice a read beyond it.
        // The result is ignored because both outcomes are allowed.
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        AudioClip clip;
        std::string error;
        DecodeWav(cut.data(), cut.size(), clip, error);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace
} // namespace Engine
