#pragma once
// ScrollRect: moves a content rectangle inside a viewport by dragging and with the wheel.
//
//   {"name": "Maps", "transform": {...}, "components": [
//      {"type": "Image", "m_Color": "#00000040"}, {"type": "RectMask"},
//      {"type": "ScrollRect", "m_Content": {"ref": "mapsContent", "component": "RectTransform"},
//       "m_Horizontal": false, "m_Vertical": true}],
//    "children": [{"id": "mapsContent", ..., "components": [{"type": "VerticalLayoutGroup"},
//                                                      {"type": "ContentSizeFitter", "m_VerticalFit": "PreferredSize"}]}]}
//
// Normalised positions run 0..1 over the scrollable range: horizontal 0 shows the left edge,
// vertical 0 the bottom edge (1 the top). Elastic movement lets the content overshoot while
// dragged and springs it back; Clamped never overshoots; after a release the content glides
// (m_Inertia) and slows by m_DecelerationRate per second. The viewport is the scroll view's own
// rectangle unless m_Viewport names another. Runs in unscaled time.
#include "engine/core/Component.h"
#include "engine/core/Listeners.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"

namespace Engine {

class RectTransform;

enum class ScrollMovement : std::uint8_t { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public PointerHandler {
public:
    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    ScrollMovement m_MovementType = ScrollMovement::Elastic;
    float m_Elasticity = 0.1f;          // seconds to spring back
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;  // velocity kept after one second
    float m_ScrollSensitivity = 30.0f;  // canvas units per wheel step

    Vec2 GetNormalizedPosition() const;
    void SetNormalizedPosition(const Vec2& position);
    float GetHorizontalNormalizedPosition() const { return GetNormalizedPosition().x; }
    float GetVerticalNormalizedPosition() const { return GetNormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    Vec2 GetVelocity() const { return m_velocity; }
    void StopMovement() { m_velocity = Vec2(0.0f); }
    Listeners<Vec2>& OnValueChanged() { return m_onValueChanged; }

    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;
    void OnLateUpdate() override;
    void OnDisable() override;

private:
    RectTransform* GetViewportRect() const;
    // Content and viewport rectangles in the viewport's space.
    bool GetBounds(Rect& content, Rect& view) const;
    // How far the content is out of bounds (zero when inside), per axis.
    Vec2 OutOfBounds(const Vec2& delta) const;
    Vec2 ToContentParent(const Vec2& screenDelta) const;
    void MoveContent(const Vec2& delta);   // in the content parent's units
    void SetContentPosition(const Vec2& anchored);

    Listeners<Vec2> m_onValueChanged;
    Vec2 m_velocity{0.0f};
    Vec2 m_previousPosition{0.0f};
    Vec2 m_dragStartContent{0.0f};
    Vec2 m_dragStartPointer{0.0f};
    bool m_dragging = false;
    bool m_hasPrevious = false;
};

// Clips the graphics (and hits) of its object's descendants to its rectangle.
class RectMask : public Component {};

} // namespace Engine
