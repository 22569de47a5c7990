/*
 * Turns SDL mouse, wheel and finger events into pointer events for the enabled canvases, lays
 * those canvases out and fills the overlay's draw lists. Walks over the canvases share one vector,
 * rebuilt each time with the lowest m_SortOrder first: layout and drawing go up through it,
 * pointer events come down from the top. Mouse position and ten finger slots are kept between
 * events, because deltas and wheel positions are worked out from them.
 */
#include "engine/ui/UiSystem.h"

#include "engine/render/EnabledList.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DebugLabel.h"

#include <SDL.h>

#include <algorithm>

namespace Engine {

namespace {
UiSystem* g_active = nullptr;
}

// Live systems form a chain: the one active until now is kept in m_previous, and the destructor
// gives it the role back if this one still holds it.
UiSystem::UiSystem() : m_previous(g_active)
{
    g_active = this;
    m_sorted.reserve(8);
    // Zero is just a filler; m_fingerUsed tells whether a slot is live, so a real finger id of 0
    // still works.
    std::fill(std::begin(m_fingers), std::end(m_fingers), 0);
    std::fill(std::begin(m_fingerPosition), std::end(m_fingerPosition), Vec2(0.0f));
}

UiSystem::~UiSystem()
{
    if (g_active == this) {
        g_active = m_previous;
    }
}

UiSystem* UiSystem::Active() { return g_active; }

// Returns the shared vector, which the next call clears and refills; don't hold the reference
// across another walk.
const std::vector<Canvas*>& UiSystem::SortedCanvases()
{
    m_sorted.clear();
    for (Canvas* c : EnabledList<Canvas>::Items()) {
        m_sorted.push_back(c);
    }
    SortSmall(m_sorted, [](const Canvas* a, const Canvas* b) { return a->m_SortOrder < b->m_SortOrder; });
    return m_sorted;
}

void UiSystem::UpdateLayout()
{
    for (Canvas* c : SortedCanvases()) {
        c->UpdateLayout();
    }
}

void UiSystem::Render(World&) { UpdateLayout(); }

void UiSystem::BuildCanvases(DrawList2D& list)
{
    for (Canvas* c : SortedCanvases()) {
        c->BuildDrawList(list);
    }
}

void UiSystem::BuildSceneLabels(DrawList2D& list) { DebugLabel::Flush(list, Screen::Height(), LabelLayer::Scene); }

void UiSystem::BuildLabels(DrawList2D& list) { DebugLabel::Flush(list, Screen::Height(), LabelLayer::Screen); }

// Down and Scroll stop at the first canvas that takes them, while Move and Up go to every canvas,
// so one holding a press hears its end wherever the pointer is.
bool UiSystem::HandlePointer(const PointerEvent& event)
{
    const std::vector<Canvas*>& canvases = SortedCanvases();
    const bool offer = event.phase == PointerPhase::Down || event.phase == PointerPhase::Scroll;
    bool taken = false;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (offer && taken) {
            break;   // the topmost canvas that takes a press keeps it
        }
        // The call stands left of ||; swapped, a true `taken` would skip it and lower canvases
        // would miss Move and Up.
        taken = (*it)->HandlePointer(event) || taken;
    }
    return taken;
}

bool UiSystem::ClaimsPointer(const Vec2& screen)
{
    for (Canvas* c : SortedCanvases()) {
        if (c->ClaimsPoint(screen)) {
            return true;
        }
    }
    return false;
}

void UiSystem::CancelPointers()
{
    for (Canvas* c : SortedCanvases()) {
        c->CancelPointers();
    }
    // A finger still down has no slot after this, so its later motion and lift return false until
    // it presses again.
    std::fill(std::begin(m_fingerUsed), std::end(m_fingerUsed), false);
}

// Maps SDL's finger id to a slot 0..9, used as pointerId. With ids 70 and 71 down in slots 0 and
// 1, lifting 70 gives slot 0 to the next new finger. Returns -1 for an unknown id without
// `create`, or an eleventh finger.
int UiSystem::FingerSlot(std::int64_t fingerId, bool create)
{
    for (int i = 0; i < 10; ++i) {
        if (m_fingerUsed[i] && m_fingers[i] == fingerId) {
            return i;
        }
    }
    if (!create) {
        return -1;
    }
    for (int i = 0; i < 10; ++i) {
        if (!m_fingerUsed[i]) {
            m_fingerUsed[i] = true;
            m_fingers[i] = fingerId;
            return i;
        }
    }
    return -1;
}

bool UiSystem::HandleEvent(const SDL_Event& e)
{
    PointerEvent p;
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) {
            return false;   // SDL's copy of a touch; the finger events carry it
        }
        const Vec2 position = Screen::FromWindowPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        p.phase = PointerPhase::Move;
        p.position = position;
        p.delta = position - m_mouse;
        m_mouse = position;
        return HandlePointer(p);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        m_mouse = Screen::FromWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        p.phase = e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up;
        p.position = m_mouse;
        return HandlePointer(p);
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        p.phase = PointerPhase::Scroll;
        p.position = m_mouse;
        p.scroll = Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip;
        return HandlePointer(p);
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0) {
            return false;
        }
        const Vec2 position = Screen::FromNormalizedPoint(e.tfinger.x, e.tfinger.y);
        p.pointerId = slot;
        p.position = position;
        p.delta = position - m_fingerPosition[slot];
        m_fingerPosition[slot] = position;
        p.phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                  : e.type == SDL_FINGERUP ? PointerPhase::Up
                                           : PointerPhase::Move;
        // The slot still holds the last position of the finger that used it before, so a press
        // must not report that jump as a drag.
        if (e.type == SDL_FINGERDOWN) {
            p.delta = Vec2(0.0f);
        }
        const bool taken = HandlePointer(p);
        if (e.type == SDL_FINGERUP) {
            m_fingerUsed[slot] = false;
        }
        return taken;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            CancelPointers();
        }
        return false;
    default:
        return false;
    }
}

} // namespace Engine
