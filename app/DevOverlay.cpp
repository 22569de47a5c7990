/*
 * Tracks how long frames take and how many heap allocations each one makes, and draws both as one
 * line of text while the overlay is visible. The drawing happens during a frame and the figures
 * arrive at its end, so the text describes the frames before the one on screen.
 */
#include "DevOverlay.h"

#include "engine/core/World.h"
#include "engine/diagnostics/AllocCounter.h"
#include "engine/ui/DebugLabel.h"

#include <fmt/format.h>

namespace App {

void DevOverlay::EndOfFrame(float frameSeconds)
{
    const std::uint64_t now = AllocCounter::Count();
    m_lastFrameAllocations = now - m_allocationsAtFrameStart;
    m_allocationsAtFrameStart = now;
    m_frameSeconds = frameSeconds;
    // Zero means no sample yet, so the first frame seeds the average; after that it moves a tenth
    // of the gap, as from 0.016 to 0.017 on a 0.026 frame.
    m_smoothedSeconds = m_smoothedSeconds == 0.0f ? frameSeconds : m_smoothedSeconds + (frameSeconds - m_smoothedSeconds) * 0.1f;
}

void DevOverlay::AfterUpdate(Engine::World& world)
{
    if (!m_visible) {
        return;
    }
    const Engine::TimeState& t = world.GetTime();
    const auto end = fmt::format_to_n(m_text.data(), m_text.size() - 1,
                                      "frame {:.2f} ms ({:.0f} fps)   physics steps {}   allocations {}",
                                      m_smoothedSeconds * 1000.0f, m_smoothedSeconds > 0 ? 1.0f / m_smoothedSeconds : 0.0f,
                                      t.physicsStepsThisFrame, m_lastFrameAllocations);
    Engine::DebugLabel::Draw(Engine::Rect{8, 8, 900, 24}, std::string_view(m_text.data(), end.size), Engine::Color::Yellow, 16.0f);
}

} // namespace App
