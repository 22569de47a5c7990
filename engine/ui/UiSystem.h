#pragma once
// UiSystem: runs the canvases — layout after changes (headless too), pointer events, and the
// overlay the renderer draws.
//
//   UiSystem ui;
//   world.AddSystem(ui);                 // before the renderer, so layout precedes drawing
//   renderer.SetOverlay(&ui);
//   ...
//   SDL_Event e;
//   while (window.PollEvent(e)) {
//       if (ui.HandleEvent(e)) continue;   // the UI took it (a press on a widget, a drag it holds)
//       input.HandleEvent(e);              // the game's input and touch controls get the rest
//   }
//
// Touch controls that see SDL events themselves can ask ClaimsPointer(point) (or reach the
// instance through UiSystem::Active()). A point is claimed when a press there would reach a
// UI handler (button, toggle, scroll view, or any PointerHandler); graphics without a handler
// (labels, decorations, a crosshair) do not block touches. Higher m_SortOrder canvases are
// asked first. Listeners run inside HandleEvent, between frames.
#include "engine/core/EngineSystem.h"
#include "engine/render/Overlay.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>
#include <vector>

union SDL_Event;

namespace Engine {

class Canvas;

class UiSystem final : public EngineSystem, public OverlaySource {
public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The newest live UI system (null when none).
    static UiSystem* Active();

    // Mouse, wheel and touch events become pointer events; true when the UI took the event.
    bool HandleEvent(const SDL_Event& event);
    bool HandlePointer(const PointerEvent& event);
    bool ClaimsPointer(const Vec2& screen);
    // Ends every press and drag (focus lost).
    void CancelPointers();
    void UpdateLayout();

    // EngineSystem: lays the canvases out after the frame's late updates.
    void Render(World& world) override;
    // OverlaySource
    void BuildCanvases(DrawList2D& list) override;
    void BuildSceneLabels(DrawList2D& list) override;
    void BuildLabels(DrawList2D& list) override;

private:
    const std::vector<Canvas*>& SortedCanvases();
    int FingerSlot(std::int64_t fingerId, bool create);

    std::vector<Canvas*> m_sorted;
    std::int64_t m_fingers[10];
    bool m_fingerUsed[10] = {};
    Vec2 m_fingerPosition[10];
    Vec2 m_mouse{0.0f};
    UiSystem* m_previous = nullptr;
};

} // namespace Engine
