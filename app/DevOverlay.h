#pragma once
// Developer overlay (F3): frame time, physics steps and heap allocations of the last frame,
// drawn as immediate labels in the corner. Costs nothing while hidden.
#include "engine/core/EngineSystem.h"

#include <array>
#include <cstdint>

namespace App {

class DevOverlay final : public Engine::EngineSystem {
public:
    void Toggle() { m_visible = !m_visible; }
    bool IsVisible() const { return m_visible; }

    // The app reports the real duration of each frame (seconds) after it ran.
    void EndOfFrame(float frameSeconds);

    void AfterUpdate(Engine::World& world) override;

private:
    bool m_visible = false;
    float m_frameSeconds = 0.0f;
    float m_smoothedSeconds = 0.0f;
    std::uint64_t m_allocationsAtFrameStart = 0;
    std::uint64_t m_lastFrameAllocations = 0;
    std::array<char, 160> m_text{};
};

} // namespace App
