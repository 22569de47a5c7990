/*
 * Shows a smoothed frame rate: each update folds the unscaled frame time into two decaying sums,
 * and the immediate GUI pass draws their ratio as text.
 */
#include "src/services/FPSCounter.h"

#include "src/game/GameManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/DebugLabel.h"

#include <fmt/format.h>

#include <array>

namespace Services {

float FPSCounter::FramesPerSecond() const
{
    return accum > 0.0f ? 1.0f / (accum / accumWt) : 0.0f;
}

void FPSCounter::OnStart()
{
    Engine::StartRoutine(*this, StartGameNextFrame());
}

Engine::Routine FPSCounter::StartGameNextFrame()
{
    Engine::World::Current().KeepAcrossSceneLoads(GetSceneObject());
    co_await Engine::NextFrame{};
    if (Game::GameManager* game = Game::GameManager::Instance()) {
        game->StartGame();
    }
}

void FPSCounter::OnUpdate()
{
    // Both sums decay alike, so their ratio stays a weighted mean. At a steady 0.02 s per frame
    // they approach 3 and 0.06, which reads as 50.
    accumWt = accumWt / decayVal + 1.0f;
    accum = accum / decayVal + Engine::Time::UnscaledDeltaTime();
}

void FPSCounter::OnImmediateGui()
{
    // Formatted into a buffer of its own: the readout allocates nothing per frame.
    std::array<char, 48> text{};
    const auto written = fmt::format_to_n(text.data(), text.size(), "FPS: {}", FramesPerSecond());
    // format_to_n reports the untruncated length, so it is capped at the buffer size.
    Engine::DebugLabel::Draw(Engine::Rect{5, 40, 100, 25}, std::string_view(text.data(), written.size < text.size() ? written.size : text.size()));
}

} // namespace Services
