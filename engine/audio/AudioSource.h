#pragma once
// AudioSource: a component that plays clips at its object's position.
//
//   AudioSource& s = object.AddComponent<AudioSource>();
//   s.PlayOneShot(AudioClips::Find("Shot"));     // plays over whatever is playing
//   s.SetVolume(0.5f);
//   s.Stop();                                    // every sound of this source
//
// Play() starts the authored clip (restarting it if it plays); PlayOneShot layers sounds.
// Disabling or destroying the source stops its sounds. Without an audio device nothing plays and
// nothing fails.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource : public Component {
public:
    AudioClipRef m_Clip;
    float m_Volume = 1.0f;          // 0..1
    bool m_Spatial = true;          // false: 2D (UI and the player's own sounds)
    float m_MinDistance = 1.0f;     // full volume up to here
    float m_MaxDistance = 500.0f;   // silent from here (linear in between)
    bool m_Loop = false;            // applies to Play()
    bool m_PlayOnStart = false;

    void Play();
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
    void Stop();
    bool IsPlaying() const;
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);   // clamped to 0..1; playing sounds follow

    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace Engine
