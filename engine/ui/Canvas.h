#pragma once
// Canvas: the root of a screen of UI, scaled to the screen.
//
// Put a Canvas on a root object with a RectTransform. Its rectangle is the screen divided by the
// scale factor; with m_ScaleWithScreenSize the factor blends (geometrically) between
// width / reference width and height / reference height by m_MatchWidthOrHeight (0 follows the
// width, 1 the height), so a layout authored for the reference resolution keeps its proportions
// on any phone. Canvases draw in ascending m_SortOrder, each over the 3D view.
//
//   {"name": "Canvas", "transform": {"type": "RectTransform"},
//    "components": [{"type": "Canvas", "m_ReferenceResolution": [1280, 600], "m_MatchWidthOrHeight": 1}]}
//
// Every frame the UI system lays the canvas out (rectangles, layout groups, fitters) when
// something the layout reads changed since the last time: the elements tell their canvas (see
// RectTransform), layout components' settings and the screen's size are looked at each frame.
// With a renderer the canvas is drawn every frame. Pointer events reach it through HandlePointer
// (see UiSystem).
#include "engine/core/Component.h"
#include "engine/render/EnabledList.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"

#include <array>
#include <cstdint>

namespace Engine {

class DrawList2D;
class Graphic;
class RectTransform;

class Canvas : public Component {
public:
    Vec2 m_ReferenceResolution{1280.0f, 600.0f};
    float m_MatchWidthOrHeight = 0.5f;
    bool m_ScaleWithScreenSize = true;
    float m_ScaleFactor = 1.0f;   // used when not scaling with the screen
    int m_SortOrder = 0;

    float GetScaleFactor() const;
    Vec2 GetSize() const;   // in canvas units
    RectTransform* GetRectTransform() const;

    // Places the canvas on the screen and, when anything it reads changed since the last layout,
    // lays out every element under it.
    void UpdateLayout();
    // The next UpdateLayout lays out, changed or not.
    void MarkLayoutDirty() { m_layoutDirty = true; }
    // How many layouts the canvas has run (code that keeps something derived from the layout can
    // tell whether it moved).
    std::uint32_t GetLayoutCount() const { return m_layoutCount; }
    // Appends the canvas's graphics, back to front.
    void BuildDrawList(DrawList2D& list);

    // The topmost raycast-target graphic under a screen point (null: none). Inactive objects,
    // disabled graphics and the parts of elements clipped away by a RectMask are not hit.
    Graphic* Raycast(const Vec2& screen);
    // Whether a press at `screen` would reach a pointer handler of this canvas.
    bool ClaimsPoint(const Vec2& screen);
    // Routes one pointer event; true when the canvas took it (a press on one of its handlers, or
    // any later event of a pointer it holds).
    bool HandlePointer(const PointerEvent& event);
    // Ends every press and drag (focus lost, canvas disabled).
    void CancelPointers();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EnabledList<Canvas>;
    struct PointerState {
        int id = 0;
        bool active = false;
        bool dragging = false;
        bool eligibleForClick = false;
        Vec2 pressPosition{0.0f};
        Vec2 lastPosition{0.0f};
        Handle press;   // components, held as handles: they may go away mid-press
        Handle drag;
    };

    PointerState* FindPointer(int id);
    PointerState* AcquirePointer(int id);
    void UpdateHover(const PointerEvent& event);
    void PlaceRoot();

    int m_listSlot = -1;
    // The scale factor for the screen and settings it was worked out for.
    mutable Vec4 m_scaleKey{-1.0f};
    mutable float m_scaleKeyMatch = -1.0f;
    mutable float m_scale = 1.0f;
    std::array<PointerState, 11> m_pointers{};
    Handle m_hover;
    bool m_layoutDirty = true;
    Vec3 m_laidOutScreen{-1.0f};   // screen width, height and scale factor at the last layout
    std::uint32_t m_layoutCount = 0;
};

} // namespace Engine
