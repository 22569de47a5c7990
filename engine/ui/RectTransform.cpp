#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

void RectTransform::AdoptExternalMove()
{
    if (!m_applied) {
        return;
    }
    const Vec3 local = GetLocalPosition();
    const Vec2 moved = Vec2(local.x, local.y) - m_appliedLocal;
    if (moved.x != 0.0f || moved.y != 0.0f) {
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

void RectTransform::SetAnchoredPosition(const Vec2& position)
{
    AdoptExternalMove();
    m_AnchoredPosition = position;
    ApplyPosition(GetParentRect());
}

void RectTransform::SetSizeDelta(const Vec2& size)
{
    AdoptExternalMove();
    m_SizeDelta = size;
    ApplyPosition(GetParentRect());
}

void RectTransform::SetAnchors(const Vec2& min, const Vec2& max)
{
    AdoptExternalMove();
    m_AnchorMin = min;
    m_AnchorMax = max;
    ApplyPosition(GetParentRect());
}

void RectTransform::SetPivot(const Vec2& pivot)
{
    AdoptExternalMove();
    m_Pivot = pivot;
    ApplyPosition(GetParentRect());
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size)
{
    const Rect parent = GetParentRect();
    const int a = axis == 0 ? 0 : 1;
    const float span = (m_AnchorMax[a] - m_AnchorMin[a]) * parent.Size()[a];
    Vec2 delta = m_SizeDelta;
    delta[a] = size - span;
    SetSizeDelta(delta);
}

Rect RectTransform::ComputeRect(const Rect& parentRect) const
{
    if (m_canvasRoot) {
        if (const Canvas* canvas = GetSceneObject().GetComponent<Canvas>()) {
            const Vec2 size = canvas->GetSize();
            return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
        }
    }
    const Vec2 anchorMin = parentRect.Min() + parentRect.Size() * m_AnchorMin;
    const Vec2 anchorMax = parentRect.Min() + parentRect.Size() * m_AnchorMax;
    const Vec2 size = anchorMax - anchorMin + m_SizeDelta;
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::GetParentRect() const
{
    const auto* parent = dynamic_cast<const RectTransform*>(GetParent());
    return parent ? parent->GetRect() : Rect{};
}

Rect RectTransform::GetRect() const { return ComputeRect(GetParentRect()); }

void RectTransform::ApplyPosition(const Rect& parentRect)
{
    if (m_canvasRoot) {
        return;   // the canvas places its own root
    }
    AdoptExternalMove();
    const Vec2 anchorMin = parentRect.Min() + parentRect.Size() * m_AnchorMin;
    const Vec2 anchorMax = parentRect.Min() + parentRect.Size() * m_AnchorMax;
    const Vec2 pivot = anchorMin + (anchorMax - anchorMin) * m_Pivot + m_AnchoredPosition;
    const Vec3 local = GetLocalPosition();
    if (!m_applied || local.x != pivot.x || local.y != pivot.y) {
        SetLocalPosition(Vec3(pivot, local.z));
    }
    m_appliedLocal = pivot;
    m_applied = true;
}

void RectTransform::SetDriven(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& anchoredPosition,
                              const Vec2& sizeDelta)
{
    AdoptExternalMove();
    m_AnchorMin = anchorMin;
    m_AnchorMax = anchorMax;
    m_AnchoredPosition = anchoredPosition;
    m_SizeDelta = sizeDelta;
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

bool RectTransform::ContainsScreenPoint(const Vec2& screen) const { return GetRect().Contains(ScreenToLocal(screen)); }

} // namespace Engine
