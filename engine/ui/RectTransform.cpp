/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle and a local position,
 * and takes moves made through the plain transform back into the anchored position. The setters
 * adopt such a move first, then write their field, then place the element against its parent's
 * current rectangle. Rectangles are not stored: each request recurses up the chain of UI parents.
 * The parent pointer and the component roles are cached, as looking them up needs dynamic casts.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace Engine {

void RectTransform::AdoptExternalMove()
{
    // Until ApplyPosition has run once there is no written position to compare with, so a
    // difference would not mean a move.
    if (!m_applied) {
        return;
    }
    const Vec3 local = GetLocalPosition();
    const Vec2 moved = Vec2(local.x, local.y) - m_appliedLocal;
    if (moved.x != 0.0f || moved.y != 0.0f) {
        // If x was written as 50 and a tween set it to 65, the anchored x grows by 15. Recording
        // 65 as applied keeps the next call from adding the 15 again.
        m_AnchoredPosition += moved;
        m_appliedLocal = Vec2(local.x, local.y);
    }
}

Vec2 RectTransform::GetAnchoredPosition() const
{
    // A move made through the plain transform is folded in lazily.
    const_cast<RectTransform*>(this)->AdoptExternalMove();
    return m_AnchoredPosition;
}

void RectTransform::Change(Vec2& field, const Vec2& value)
{
    if (field != value) {
        field = value;
        if (!PlacedAlone()) {
            MarkLayoutDirty();
        }
    }
}

bool RectTransform::PlacedAlone() const
{
    // Its own rectangle is read by its children, its group or fitter, and a group it is in.
    if (m_canvas || GetChildCount() > 0) {
        return false;
    }
    const UiRoles& roles = GetRoles();
    if (roles.layoutGroup || roles.fitter) {
        return false;
    }
    const RectTransform* parent = ParentRectTransform();
    return !parent || !parent->GetRoles().layoutGroup;
}

void RectTransform::SetAnchoredPosition(const Vec2& position)
{
    // Must come before the write: ApplyPosition adopts too, and would add a pending outside move
    // on top of the new position.
    AdoptExternalMove();
    Change(m_AnchoredPosition, position);
    ApplyPosition(GetParentRect());
}

void RectTransform::SetSizeDelta(const Vec2& size)
{
    AdoptExternalMove();
    Change(m_SizeDelta, size);
    ApplyPosition(GetParentRect());
}

void RectTransform::SetAnchors(const Vec2& min, const Vec2& max)
{
    AdoptExternalMove();
    Change(m_AnchorMin, min);
    Change(m_AnchorMax, max);
    ApplyPosition(GetParentRect());
}

void RectTransform::SetPivot(const Vec2& pivot)
{
    AdoptExternalMove();
    Change(m_Pivot, pivot);
    ApplyPosition(GetParentRect());
}

void RectTransform::MarkLayoutDirty() const
{
    // Every canvas up the chain: an outer canvas lays out a nested one's elements too.
    for (const Transform* t = this; t; t = t->GetParent()) {
        const auto* rt = dynamic_cast<const RectTransform*>(t);
        if (rt && rt->m_canvas) {
            rt->m_canvas->MarkLayoutDirty();
        }
    }
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size)
{
    const Rect parent = GetParentRect();
    const int a = axis == 0 ? 0 : 1;
    // With anchors 0 and 1 in a parent 400 wide the span is 400, so a size of 300 needs a delta of
    // -100.
    const float span = (m_AnchorMax[a] - m_AnchorMin[a]) * parent.Size()[a];
    Vec2 delta = m_SizeDelta;
    delta[a] = size - span;
    SetSizeDelta(delta);
}

Rect RectTransform::ComputeRect(const Rect& parentRect) const
{
    // A canvas root ignores its anchors and pivot: its rectangle is the canvas size centred on the
    // origin.
    if (m_canvas) {
        const Vec2 size = m_canvas->GetSize();
        return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    const Vec2 anchorMin = parentRect.Min() + parentRect.Size() * m_AnchorMin;
    const Vec2 anchorMax = parentRect.Min() + parentRect.Size() * m_AnchorMax;
    // Parent 200 wide, anchors 0.25 and 0.75, delta 20: the width is 100 + 20 = 120, and a pivot
    // of 0.5 puts x at -60.
    const Vec2 size = anchorMax - anchorMin + m_SizeDelta;
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

const RectTransform* RectTransform::ParentRectTransform() const
{
    const Transform* parent = GetParent();
    const Handle handle = parent ? parent->GetHandle() : Handle{};
    // The cast is repeated only when the parent's handle differs from the one last seen.
    if (!(handle == m_parentHandle)) {
        m_parentHandle = handle;
        m_parentRect = dynamic_cast<const RectTransform*>(parent);
    }
    return m_parentRect;
}

Rect RectTransform::GetParentRect() const
{
    const RectTransform* parent = ParentRectTransform();
    return parent ? parent->GetRect() : Rect{};
}

Rect RectTransform::GetRect() const { return ComputeRect(GetParentRect()); }

void RectTransform::ApplyPosition(const Rect& parentRect)
{
    if (m_canvas) {
        return;   // the canvas places its own root
    }
    AdoptExternalMove();
    const Vec2 anchorMin = parentRect.Min() + parentRect.Size() * m_AnchorMin;
    const Vec2 anchorMax = parentRect.Min() + parentRect.Size() * m_AnchorMax;
    // The pivot also picks the reference point between the anchors: for anchors at -100 and 100,
    // pivot 0.25 gives -50, and an anchored x of 20 ends at -30.
    const Vec2 pivot = anchorMin + (anchorMax - anchorMin) * m_Pivot + m_AnchoredPosition;
    const Vec3 local = GetLocalPosition();
    if (!m_applied || local.x != pivot.x || local.y != pivot.y) {
        SetLocalPosition(Vec3(pivot, local.z));
    }
    // Recorded even when nothing was written, as later outside moves are measured from here.
    m_appliedLocal = pivot;
    m_applied = true;
}

void RectTransform::SetDriven(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& anchoredPosition,
                              const Vec2& sizeDelta)
{
    // The adopted move is overwritten just below, but adopting also resets the applied position.
    // Otherwise the next ApplyPosition would add the move to the slot given here.
    AdoptExternalMove();
    m_AnchorMin = anchorMin;
    m_AnchorMax = anchorMax;
    m_AnchoredPosition = anchoredPosition;
    m_SizeDelta = sizeDelta;
}

const UiRoles& RectTransform::GetRoles() const
{
    const SceneObject& o = GetSceneObject();
    const int count = o.GetComponentCount();
    // Components are appended and erased, so an unchanged count with an unchanged last
    // component means an unchanged list.
    const Handle last = o.GetComponentAt(count - 1).GetHandle();
    if (count == m_rolesCount && last == m_rolesLast) {
        return m_roles;
    }
    m_roles = UiRoles{};
    for (int i = 1; i < count; ++i) {
        Component& c = o.GetComponentAt(i);
        // The first component of each kind wins; later ones are ignored.
        if (!m_roles.graphic) m_roles.graphic = dynamic_cast<Graphic*>(&c);
        if (!m_roles.layoutGroup) m_roles.layoutGroup = dynamic_cast<LayoutGroup*>(&c);
        if (!m_roles.layoutElement) m_roles.layoutElement = dynamic_cast<LayoutElement*>(&c);
        if (!m_roles.fitter) m_roles.fitter = dynamic_cast<ContentSizeFitter*>(&c);
        if (!m_roles.mask) m_roles.mask = dynamic_cast<RectMask*>(&c);
    }
    m_rolesCount = count;
    m_rolesLast = last;
    return m_roles;
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const
{
    const Rect r = GetRect();
    const Mat4& m = GetLocalToWorld();
    const Vec2 local[4] = {r.Min(), Vec2(r.x, r.y + r.height), r.Max(), Vec2(r.x + r.width, r.y)};
    for (int i = 0; i < 4; ++i) {
        corners[i] = Vec3(m * Vec4(local[i], 0.0f, 1.0f));
    }
}

Vec2 RectTransform::ScreenToLocal(const Vec2& screen) const
{
    const Vec3 p = InverseTransformPoint(Vec3(screen, 0.0f));
    return Vec2(p.x, p.y);
}

// Testing in the element's own space makes the hit follow its rotation and scale.
bool RectTransform::ContainsScreenPoint(const Vec2& screen) const { return GetRect().Contains(ScreenToLocal(screen)); }

} // namespace Engine
