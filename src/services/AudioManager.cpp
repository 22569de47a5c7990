/*
 * Plays clip sets on a given source or on one shared default source, which is looked up or added
 * on first use and then cached.
 */
#include "src/services/AudioManager.h"

#include "engine/core/SceneObject.h"

namespace Services {

Engine::AudioSource& AudioManager::DefaultAudioSource()
{
    if (Engine::AudioSource* cached = m_DefaultAudioSource.Get()) {
        return *cached;
    }
    Engine::AudioSource* source = GetComponent<Engine::AudioSource>();
    if (!source) {
        source = &GetSceneObject().AddComponent<Engine::AudioSource>();
        // Only a source added here is made non-spatial; one already on the object keeps its own
        // setting.
        source->m_Spatial = false;
    }
    m_DefaultAudioSource = source;
    return *source;
}

void AudioManager::Stop()
{
    DefaultAudioSource().Stop();
}

void AudioManager::PlayAudioClipSet(Engine::AudioSource& source, const Engine::IAudioClipSet& clipSet)
{
    Engine::PlayClipSet(source, clipSet);
}

void AudioManager::PlayAudioClipSet(const Engine::IAudioClipSet& clipSet, float volume)
{
    Engine::AudioSource& source = DefaultAudioSource();
    // The volume stays on the shared source after the call.
    source.SetVolume(volume);
    Engine::PlayClipSet(source, clipSet);
}

} // namespace Services
