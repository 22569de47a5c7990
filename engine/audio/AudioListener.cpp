/*
 * Keeps one list of enabled listeners, edited by the enable and disable hooks, from which Active
 * picks the newest that still exists.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Object.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
// Enabled listeners, in the order they were enabled.
std::vector<Ref<AudioListener>>& Enabled()
{
    static std::vector<Ref<AudioListener>> listeners;
    return listeners;
}
} // namespace

void AudioListener::OnEnable()
{
    Enabled().push_back(Ref<AudioListener>(this));
}

void AudioListener::OnDisable()
{
    auto& list = Enabled();
    // Expired refs go in the same pass, so they do not pile up.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const Ref<AudioListener>& r) { return r.Get() == this || !r; }),
               list.end());
}

AudioListener* AudioListener::Active()
{
    auto& list = Enabled();
    // The newest is last: with A then B enabled, B wins, or A if B's ref has expired.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (AudioListener* l = it->Get()) return l;
    }
    return nullptr;
}

} // namespace Engine
