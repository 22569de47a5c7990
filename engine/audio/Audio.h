#pragma once
// Audio: the engine system that owns the sound device (OpenAL Soft) and a fixed pool of voices.
// AudioSource components play through it; the enabled AudioListener (on the main camera) hears.
//
//   Audio audio(headless ? Audio::Mode::Silent : Audio::Mode::Device);
//   world.AddSystem(audio);
//
// Silent mode opens no device; a device that cannot be opened leaves the game silent with one
// warning. Either way every call stays valid and simply plays nothing. When all voices are busy
// a new sound takes the voice that started longest ago.
//
// Space: 3D voices attenuate linearly from full volume at the source's minimum distance to
// silence at its maximum distance; 2D voices play at their volume wherever they are.
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"

#include <cstdint>
#include <vector>

namespace Engine {

struct AudioClip;
class AudioSource;

class Audio final : public EngineSystem {
public:
    enum class Mode { Device, Silent };
    static constexpr std::size_t VoiceCount = 32;

    explicit Audio(Mode mode = Mode::Device);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The newest live instance, or null (then sources play nothing).
    static Audio* Current();

    bool HasDevice() const { return m_device != nullptr; }
    void SetMasterVolume(float volume);   // 0..1
    float GetMasterVolume() const { return m_masterVolume; }
    std::size_t PlayingVoiceCount() const;

    // --- used by AudioSource -----------------------------------------------------------------
    struct PlayRequest {
        const AudioClip* clip = nullptr;
        float volumeScale = 1.0f;   // on top of the source's volume
        bool spatial = false;
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
        bool loop = false;
        bool main = false;          // the source's own clip (Play), as opposed to a one-shot
        Vec3 position{0.0f};
    };
    // Returns false when nothing could play (no device, no clip).
    bool Play(const AudioSource& owner, const PlayRequest& request);
    void StopVoicesOf(const AudioSource& owner, bool mainOnly);
    bool IsPlaying(const AudioSource& owner) const;
    void SetVolumeOf(const AudioSource& owner, float volume);

    // EngineSystem: listener pose and moving 3D voices, after the late-frame hooks.
    void Render(World& world) override;

private:
    struct Voice {
        std::uint32_t source = 0;   // ALuint
        Handle owner;
        std::uint64_t started = 0;
        float volumeScale = 1.0f;   // one-shot scale on top of the owner's volume
        bool spatial = false;
        bool main = false;
    };

    bool OpenDevice();
    void CloseDevice();
    std::uint32_t BufferFor(const AudioClip& clip);
    bool VoicePlaying(const Voice& voice) const;
    Voice* FreeVoice();

    void* m_device = nullptr;     // ALCdevice*
    void* m_context = nullptr;    // ALCcontext*
    std::vector<Voice> m_voices;
    std::vector<std::uint32_t> m_buffers;   // by clip id, 0 = not uploaded
    std::uint64_t m_playCount = 0;
    float m_masterVolume = 1.0f;
    Audio* m_previousCurrent = nullptr;
};

} // namespace Engine
