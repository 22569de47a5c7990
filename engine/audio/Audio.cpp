/*
 * Plays clips through a fixed pool of OpenAL sources and keeps their positions in step with the
 * scene. Play uploads a clip on first use, picks a voice, configures it and records the owner's
 * handle; the stop, volume and query calls then find voices by that handle. Render moves the
 * listener and the spatial voices. Without a device the voice pool stays empty, so the loops over
 * it do nothing and Play returns false.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace Engine {

namespace {
Audio* g_current = nullptr;

// The world is left-handed (+z forward); OpenAL's listener looks down -z by convention.
void ToAl(const Vec3& v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The header holds both as void* so that it need not include the OpenAL headers.
ALCdevice* DeviceOf(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ContextOf(void* p) { return static_cast<ALCcontext*>(p); }

// An ALSA card shows up as a playback node under /dev/snd. Without one, ALSA's library prints a
// dozen error lines while OpenAL asks it for "default", so it is left out of the list.
bool HasAlsaPlayback()
{
    std::error_code ec;
    // With the error_code overload a missing folder gives an empty walk instead of an exception,
    // and the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        const std::string name = entry.path().filename().string();
        // Names look like pcmC0D0p for playback and pcmC0D0c for capture, so the last letter
        // decides.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

// The backends OpenAL may try, in order: the sound servers first (they fail quietly when none
// runs), then ALSA when there is a card. An empty list means there is nothing to open. A list
// the user set in ALSOFT_DRIVERS is kept as it is.
std::string BackendList()
{
    if (const char* chosen = std::getenv("ALSOFT_DRIVERS"); chosen && *chosen) return chosen;
    if (const char* sdl = std::getenv("SDL_AUDIODRIVER"); sdl && (std::strcmp(sdl, "dummy") == 0 || std::strcmp(sdl, "disk") == 0)) {
        return {};   // the run asked for no sound
    }
    std::string list = "pipewire,pulse";
    if (HasAlsaPlayback()) list += ",alsa";
    return list;
}
} // namespace

// Instances form a stack: each remembers the one that was current before it, and the destructor
// puts that one back if this one is still current.
Audio::Audio(Mode mode) : m_previousCurrent(g_current)
{
    g_current = this;
    if (mode == Mode::Device && !OpenDevice()) {
        Log::Info("No sound device: the game runs silent");
    }
}

Audio::~Audio()
{
    CloseDevice();
    if (g_current == this) {
        g_current = m_previousCurrent;
    }
}

Audio* Audio::Current()
{
    return g_current;
}

bool Audio::OpenDevice()
{
    const std::string backends = BackendList();
    if (backends.empty()) return false;
    // This must come before alcOpenDevice, since OpenAL Soft reads the variable when it first
    // initialises. Overwriting loses nothing, as BackendList returns a user's own list unchanged.
    setenv("ALSOFT_DRIVERS", backends.c_str(), 1);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        // The context may exist and still fail to become current; it has to go before the device
        // that it belongs to.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    m_device = device;
    m_context = context;
    // Gain falls in a straight line between the two distances: with 1 and 500, a sound 250.5 away
    // plays at half volume.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, m_masterVolume);
    m_voices.resize(VoiceCount);
    for (Voice& v : m_voices) {
        ALuint source = 0;
        alGenSources(1, &source);
        v.source = source;
    }
    // A source that could not be made keeps the id 0 and its voice is dropped, so the pool can be
    // smaller than VoiceCount, even empty.
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("The audio device gave fewer voices than asked for");
        m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.source == 0; }),
                       m_voices.end());
    }
    return true;
}

void Audio::CloseDevice()
{
    if (!m_device) return;
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source. Both need the context, which is why it is released last, just before the
    // device.
    for (Voice& v : m_voices) {
        ALuint source = v.source;
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    m_voices.clear();
    for (std::uint32_t b : m_buffers) {
        if (b != 0) {
            ALuint buffer = b;
            alDeleteBuffers(1, &buffer);
        }
    }
    m_buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ContextOf(m_context));
    alcCloseDevice(DeviceOf(m_device));
    m_context = nullptr;
    m_device = nullptr;
}

void Audio::SetMasterVolume(float volume)
{
    m_masterVolume = std::clamp(volume, 0.0f, 1.0f);
    // Without a device the volume is still remembered, so GetMasterVolume reports it.
    if (m_device) alListenerf(AL_GAIN, m_masterVolume);
}

// Uploads on first use and afterwards returns the stored buffer, indexed by the clip's dense id.
// Returns 0 for a clip without samples or a failed upload; neither is recorded, so the next play
// tries again.
std::uint32_t Audio::BufferFor(const AudioClip& clip)
{
    if (clip.id >= m_buffers.size()) m_buffers.resize(clip.id + 1, 0);
    if (m_buffers[clip.id] != 0) return m_buffers[clip.id];
    if (clip.samples.empty()) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("Sound {} could not be uploaded to the audio device", clip.name);
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    m_buffers[clip.id] = buffer;
    return buffer;
}

bool Audio::VoicePlaying(const Voice& voice) const
{
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Takes the first voice that is not playing, otherwise stops the one with the lowest start number.
// The voice still carries its former owner, which Play overwrites. Null only when the pool is
// empty.
Audio::Voice* Audio::FreeVoice()
{
    Voice* oldest = nullptr;
    for (Voice& v : m_voices) {
        if (!VoicePlaying(v)) return &v;
        if (!oldest || v.started < oldest->started) oldest = &v;
    }
    if (oldest) alSourceStop(oldest->source);
    return oldest;
}

bool Audio::Play(const AudioSource& owner, const PlayRequest& r)
{
    if (!m_device || !r.clip) return false;
    const ALuint buffer = BufferFor(*r.clip);
    if (buffer == 0) return false;
    Voice* voice = FreeVoice();
    if (!voice) return false;
    const ALuint s = voice->source;
    // OpenAL rejects a new buffer on a source that is playing or paused.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(s, AL_LOOPING, r.loop ? AL_TRUE : AL_FALSE);
    // SetVolumeOf uses the same product, so volume 0.8 with scale 0.5 gives 0.4 in both places.
    alSourcef(s, AL_GAIN, std::clamp(owner.GetVolume() * r.volumeScale, 0.0f, 1.0f));
    // A stereo clip is never positioned by OpenAL; treat it as 2D.
    const bool spatial = r.spatial && r.clip->channels == 1;
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    if (spatial) {
        ToAl(r.position, position);
        const float minDistance = std::max(r.minDistance, 0.0f);
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(s, AL_REFERENCE_DISTANCE, minDistance);
        // Keeps the fade range from being empty: a minimum and maximum of 5 become 5 and 5.001.
        alSourcef(s, AL_MAX_DISTANCE, std::max(r.maxDistance, minDistance + 0.001f));
        alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // Relative to the listener at position zero and without rolloff, the sound stays at its
        // own volume wherever the listener goes.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    }
    alSourcefv(s, AL_POSITION, position);
    alSourcePlay(s);
    // A handle, not a pointer, lets Render notice that the source component is gone.
    voice->owner = owner.GetHandle();
    voice->started = ++m_playCount;
    voice->spatial = spatial;
    voice->main = r.main;
    voice->volumeScale = r.volumeScale;
    return true;
}

// Clearing the owner makes IsPlaying, SetVolumeOf and Render pass the voice by. With mainOnly set,
// one-shots play on.
void Audio::StopVoicesOf(const AudioSource& owner, bool mainOnly)
{
    for (Voice& v : m_voices) {
        if (v.owner == owner.GetHandle() && (!mainOnly || v.main)) {
            alSourceStop(v.source);
            v.owner = Handle{};
        }
    }
}

std::size_t Audio::PlayingVoiceCount() const
{
    std::size_t count = 0;
    for (const Voice& v : m_voices) count += VoicePlaying(v) ? 1 : 0;
    return count;
}

bool Audio::IsPlaying(const AudioSource& owner) const
{
    for (const Voice& v : m_voices) {
        // A voice that ran out keeps its owner until it is reused, so the owner alone does not
        // prove that it still sounds.
        if (v.owner == owner.GetHandle() && VoicePlaying(v)) return true;
    }
    return false;
}

void Audio::SetVolumeOf(const AudioSource& owner, float volume)
{
    for (Voice& v : m_voices) {
        // Takes the owner's new volume and applies each voice's own scale again, so one-shots keep
        // their relative loudness.
        if (v.owner == owner.GetHandle()) alSourcef(v.source, AL_GAIN, std::clamp(volume * v.volumeScale, 0.0f, 1.0f));
    }
}

void Audio::Render(World&)
{
    if (!m_device) return;
    // With no active listener the last pose stays in force.
    if (AudioListener* listener = AudioListener::Active()) {
        const Transform& t = listener->GetTransform();
        ALfloat position[3];
        ALfloat orientation[6];
        ToAl(t.GetPosition(), position);
        // OpenAL expects six floats here: the forward vector, then the up vector.
        ToAl(t.Forward(), orientation);
        ToAl(t.Up(), orientation + 3);
        alListenerfv(AL_POSITION, position);
        alListenerfv(AL_ORIENTATION, orientation);
    }
    for (Voice& v : m_voices) {
        // 2D voices sit at the listener and need no update; a null owner means stopped, never used
        // or already let go.
        if (!v.spatial || v.owner.IsNull()) continue;
        const auto* owner = static_cast<const AudioSource*>(HandleTable::Resolve(v.owner));
        if (!owner) {
            v.owner = Handle{};   // the sound finishes where its source was
            continue;
        }
        ALfloat position[3];
        ToAl(owner->GetTransform().GetPosition(), position);
        alSourcefv(v.source, AL_POSITION, position);
    }
}

} // namespace Engine
