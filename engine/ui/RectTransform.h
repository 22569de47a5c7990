#pragma once
// RectTransform: the transform of a UI element, a rectangle placed relative to its parent's.
//
// Anchors (0..1 of the parent's rectangle) pin the element's corners; m_SizeDelta is the size
// beyond the anchors' span; m_Pivot (0..1 of the element) is the point that m_AnchoredPosition
// places, relative to the anchors' reference point. Anchors together give a fixed-size element;
// anchors apart stretch it with the parent:
//
//   "transform": {"type": "RectTransform", "m_AnchorMin": [0, 1], "m_AnchorMax": [0, 1],
//                 "m_Pivot": [0, 1], "m_AnchoredPosition": [20, -20], "m_SizeDelta": [300, 60]}
//   "transform": {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1],
//                 "m_SizeDelta": [0, 0]}                                       // fills the parent
//
// Units are canvas units (see Canvas); a canvas's world space is screen pixels, so GetPosition()
// of any element is where it is on screen. The transform's local position is kept equal to the
// pivot's place in the parent: the setters below write it at once and each layout refreshes it,
// and a local position set directly (a tween, SetPosition) is taken over as a new
// anchored position. The "position" key of a UI object in JSON is therefore ignored (except z);
// place UI elements with m_AnchoredPosition.
//
// The canvas lays out again only when something it reads changed; the setters below (and the
// element's activation, components, parent and sibling order) tell it. A setter on an element
// that nothing else depends on (no children, no group or fitter of its own, not in a group)
// places it at once and needs no layout. A rectangle field written directly after the element
// went live needs MarkLayoutDirty(). A local position set directly needs no new layout (it only
// becomes the anchored position); a layout group puts such a child back in its slot at its next
// layout.
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Canvas;
class Graphic;
class RectMask;

// The UI components of one element, found once and kept while its component list is unchanged
// (the layout, drawing and hit tests visit every element every frame). One graphic per element.
struct UiRoles {
    Graphic* graphic = nullptr;
    LayoutGroup* layoutGroup = nullptr;
    LayoutElement* layoutElement = nullptr;
    ContentSizeFitter* fitter = nullptr;
    RectMask* mask = nullptr;
};

class RectTransform : public Transform {
public:
    Vec2 m_AnchorMin{0.5f, 0.5f};
    Vec2 m_AnchorMax{0.5f, 0.5f};
    Vec2 m_AnchoredPosition{0.0f, 0.0f};
    Vec2 m_SizeDelta{100.0f, 100.0f};
    Vec2 m_Pivot{0.5f, 0.5f};

    Vec2 GetAnchoredPosition() const;
    void SetAnchoredPosition(const Vec2& position);
    void SetSizeDelta(const Vec2& size);
    void SetAnchors(const Vec2& min, const Vec2& max);
    void SetPivot(const Vec2& pivot);
    // Sets the size along x (axis 0) or y (axis 1), whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Something the layout of this element reads changed: every canvas above lays out again.
    void MarkLayoutDirty() const;

    // The rectangle in this element's own space (the pivot at the origin).
    Rect GetRect() const;
    Vec2 GetSize() const { return GetRect().Size(); }
    // Corners in world space (screen pixels under a canvas): bottom-left, top-left, top-right,
    // bottom-right.
    void GetWorldCorners(Vec3 corners[4]) const;
    // A screen point in this element's space, and whether it falls inside the rectangle.
    Vec2 ScreenToLocal(const Vec2& screen) const;
    bool ContainsScreenPoint(const Vec2& screen) const;

    // --- layout plumbing (Canvas, layout groups) ---------------------------------------------
    // The rectangle this element gets from a parent rectangle (in the parent's space).
    Rect ComputeRect(const Rect& parentRect) const;
    // The parent's rectangle in the parent's space (zero-sized for a non-UI parent).
    Rect GetParentRect() const;
    // Writes the local position for `parentRect` (only when it moved).
    void ApplyPosition(const Rect& parentRect);
    // A layout group taking charge of this element: anchors, position and size in one go (the
    // local position follows at the next ApplyPosition).
    void SetDriven(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& anchoredPosition, const Vec2& sizeDelta);
    bool IsCanvasRoot() const { return m_canvas != nullptr; }
    const UiRoles& GetRoles() const;
    // Sizes memoised for one layout pass (see Layout::GetSizes).
    LayoutSizes* CachedSizes(std::uint32_t pass) const { return m_sizesPass == pass ? &m_sizes : nullptr; }
    void CacheSizes(std::uint32_t pass, const LayoutSizes& sizes) const
    {
        m_sizesPass = pass;
        m_sizes = sizes;
    }

    void OnEnable() override { MarkLayoutDirty(); }
    void OnDisable() override { MarkLayoutDirty(); }

protected:
    void OnPlaceChanged() override { MarkLayoutDirty(); }

private:
    friend class Canvas;
    void AdoptExternalMove();
    // Writes a rectangle field through a setter: a new value makes the layout stale, unless
    // the setter's own ApplyPosition is all a layout would do with it.
    void Change(Vec2& field, const Vec2& value);
    bool PlacedAlone() const;

    const RectTransform* ParentRectTransform() const;

    mutable Handle m_parentHandle;                    // the parent ParentRectTransform() last saw
    mutable const RectTransform* m_parentRect = nullptr;
    mutable UiRoles m_roles;
    mutable int m_rolesCount = -1;   // component count and last component when m_roles was found
    mutable Handle m_rolesLast;
    mutable std::uint32_t m_sizesPass = 0;
    mutable LayoutSizes m_sizes;

    Vec2 m_appliedLocal{0.0f};   // local x, y this class wrote last
    bool m_applied = false;
    Canvas* m_canvas = nullptr;   // the Canvas on the same object that sizes and places it
};

} // namespace Engine
