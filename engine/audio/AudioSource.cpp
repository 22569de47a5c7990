/*
 * Turns a source's authored fields into play requests for the current Audio, which is then asked
 * to stop or adjust voices by source. Play and PlayOneShot share RequestFor, and both disabling
 * and destroying end in Stop. Audio::Current() is looked up on each call and may be null.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace Engine {

namespace {
Audio::PlayRequest RequestFor(const AudioSource& s, const AudioClip* clip)
{
    Audio::PlayRequest r;
    r.clip = clip;
    r.spatial = s.m_Spatial;
    r.minDistance = s.m_MinDistance;
    r.maxDistance = s.m_MaxDistance;
    r.position = s.GetTransform().GetPosition();
    return r;
}
} // namespace

void AudioSource::Play()
{
    Audio* audio = Audio::Current();
    if (!audio || !audio->HasDevice() || !IsActiveAndEnabled()) return;   // silent: not even a file read
    // Stopping first lets a second Play restart the clip instead of doubling it.
    audio->StopVoicesOf(*this, true);
    Audio::PlayRequest r = RequestFor(*this, m_Clip.Get());
    r.loop = m_Loop;
    r.main = true;
    audio->Play(*this, r);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale)
{
    Audio* audio = Audio::Current();
    if (!audio || !audio->HasDevice() || !clip || !IsActiveAndEnabled()) return;
    Audio::PlayRequest r = RequestFor(*this, clip);
    // A negative scale becomes 0, but there is no upper limit: 1.5 passes through.
    r.volumeScale = std::max(volumeScale, 0.0f);
    audio->Play(*this, r);
}

void AudioSource::Stop()
{
    if (Audio* audio = Audio::Current()) audio->StopVoicesOf(*this, false);
}

bool AudioSource::IsPlaying() const
{
    const Audio* audio = Audio::Current();
    return audio && audio->IsPlaying(*this);
}

void AudioSource::SetVolume(float volume)
{
    // The clamped value is kept even without an Audio; 1.7 is stored as 1.
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    if (Audio* audio = Audio::Current()) audio->SetVolumeOf(*this, m_Volume);
}

void AudioSource::OnStart()
{
    // Runs whether or not the source plays on start, and before Play resolves m_Clip.
    AudioClips::LoadAll();
    if (m_PlayOnStart) Play();
}

void AudioSource::OnDisable()
{
    Stop();
}

void AudioSource::OnDestroy()
{
    Stop();
}

} // namespace Engine
