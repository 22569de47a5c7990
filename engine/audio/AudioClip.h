#pragma once
// Audio clips: decoded PCM sounds, found by name in the sound folders (the WAV files the build's
// synthesizer writes into <build>/sounds, see tools/sounds).
//
//   const AudioClip* shot = AudioClips::Find("Shot");   // loads Shot.wav once; null if missing
//
//   AudioClipRef m_Clip;                                 // authored: {"m_Name": "Shot"}
//   source.PlayOneShot(m_Clip.Get());
//
// Clips live for the whole process and never move, so pointers to them stay valid. A clip that
// cannot be found or decoded is reported once and reads as null from then on.
#include "engine/core/Reflected.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct AudioClip {
    std::string name;
    std::uint32_t id = 0;            // dense, for per-clip tables of the audio device
    int sampleRate = 0;
    int channels = 0;                // 1 or 2 (only mono clips are placed in 3D)
    std::vector<std::int16_t> samples;   // interleaved

    float Length() const;            // seconds
};

// Decodes a RIFF WAVE file held in memory: PCM with 8, 16, 24 or 32 bits or 32-bit float, one or
// two channels. False with `error` set for anything else or anything malformed.
bool DecodeWav(const std::uint8_t* data, std::size_t size, AudioClip& out, std::string& error);

class AudioClips {
public:
    // Thread-safe. The name has no folder and no extension.
    static const AudioClip* Find(std::string_view name);
    // Loads every clip of the search folders now, so that no first play reads a file mid-game
    // (again only after a folder was added). Sources call it when they start.
    static void LoadAll();
    // Folders searched, first match wins. By default: $FIVEFOLD_SOUNDS_DIR, then "sounds" next to
    // and one level above the executable's folder (the build tree keeps them in <build>/sounds).
    static void AddSearchPath(std::string folder);   // searched before the defaults
    static std::vector<std::string> SearchPaths();
};

// An authored reference to a clip by name.
struct AudioClipRef : Reflected {
    std::string m_Name;

    const AudioClip* Get() const;     // null when empty or missing
    explicit operator bool() const { return Get() != nullptr; }

private:
    mutable const AudioClip* m_cached = nullptr;
    mutable std::string m_cachedName;
};

} // namespace Engine
