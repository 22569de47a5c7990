#pragma once
// AudioManager: plays clip sets as one-shot sounds, on a given source or on its own default
// source (2D sounds of the screens).
//
//   AudioManager::PlayAudioClipSet(*m_Source, *m_FireSounds);
//   if (auto* audio = AudioManager::Instance()) audio->PlayAudioClipSet(clickSounds, 0.6f);
//
// The default source is the AudioSource on the manager's object, added on first use.
#include "src/core/Singleton.h"

#include "engine/audio/AudioClipSet.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"

namespace Services {

class AudioManager final : public Corekit::Singleton<AudioManager> {
public:
    Engine::AudioSource& DefaultAudioSource();
    void Stop();

    // A random clip of the set, once; an empty set plays nothing.
    static void PlayAudioClipSet(Engine::AudioSource& source, const Engine::IAudioClipSet& clipSet);
    // The same on the default source, after setting its volume.
    void PlayAudioClipSet(const Engine::IAudioClipSet& clipSet, float volume);

private:
    Engine::Ref<Engine::AudioSource> m_DefaultAudioSource;
};

} // namespace Services
