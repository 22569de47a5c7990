/*
 * Draws a random take from a clip set and hands it to a source as a one-shot.
 */
#include "engine/audio/AudioClipSet.h"

#include "engine/audio/AudioSource.h"

#include <random>

namespace Engine {

namespace {

std::minstd_rand& Generator()
{
    // The constant seed makes the sequence of draws repeat from run to run.
    static std::minstd_rand generator(0x5eed);
    return generator;
}

} // namespace

const AudioClip* IAudioClipSet::GetRandomClip() const
{
    const std::span<const AudioClipRef> clips = Clips();
    if (clips.empty()) {
        return nullptr;
    }
    // Both bounds are inclusive: three clips give 0 to 2. Size 0 would wrap, hence the early
    // return.
    std::uniform_int_distribution<std::size_t> pick(0, clips.size() - 1);
    return clips[pick(Generator())].Get();
}

bool PlayClipSet(AudioSource& source, const IAudioClipSet& set, float volumeScale)
{
    const AudioClip* clip = set.GetRandomClip();
    if (!clip) {
        return false;
    }
    source.PlayOneShot(clip, volumeScale);
    return true;
}

} // namespace Engine
