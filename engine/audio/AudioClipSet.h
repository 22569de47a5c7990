#pragma once
// Clip sets: a few takes of one sound, of which each play picks one at random, so repeated
// shots, steps and hurts do not sound like one recording.
//
//   AssetRef<AudioClipSet> m_FireSounds;              // authored: {"asset": "Sounds/RifleShot"}
//   AudioClipSetSerializable m_Steps;                  // authored inline: {"m_Clips": [...]}
//   PlayClipSet(source, *m_FireSounds);               // one-shot of a random take
//
// A set with no clips plays nothing. The choice uses the audio module's own generator, so a
// sound never shifts the game's seeded random sequence.
#include "engine/audio/AudioClip.h"
#include "engine/data/DataAsset.h"

#include <span>
#include <vector>

namespace Engine {

class AudioSource;

class IAudioClipSet {
public:
    virtual ~IAudioClipSet() = default;
    virtual std::span<const AudioClipRef> Clips() const = 0;
    // One clip chosen uniformly; null when the set is empty (or the chosen clip is missing).
    const AudioClip* GetRandomClip() const;
};

// A set authored as its own data asset (shared by every weapon or character that names it).
class AudioClipSet : public DataAsset, public IAudioClipSet {
public:
    std::vector<AudioClipRef> clips;
    std::span<const AudioClipRef> Clips() const override { return clips; }
};

// A set authored inline in a component or a record.
struct AudioClipSetSerializable : Reflected, IAudioClipSet {
    std::vector<AudioClipRef> m_Clips;
    std::span<const AudioClipRef> Clips() const override { return m_Clips; }
};

// Plays a random clip of the set once on the source (overlapping earlier plays). False when
// the set gave no clip.
bool PlayClipSet(AudioSource& source, const IAudioClipSet& set, float volumeScale = 1.0f);

} // namespace Engine
