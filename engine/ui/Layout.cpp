#include "engine/ui/Layout.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

template <typename T>
T* Enabled(const SceneObject& o)
{
    T* c = o.GetComponent<T>();
    return c && c->IsEnabled() ? c : nullptr;
}

template <typename Fn>
void ForEachLayoutChild(const RectTransform& self, Fn&& fn)
{
    for (Transform* t : self.GetChildren()) {
        auto* child = dynamic_cast<RectTransform*>(t);
        if (!child || !child->GetSceneObject().IsActiveSelf()) {
            continue;
        }
        const LayoutElement* element = Enabled<LayoutElement>(child->GetSceneObject());
        if (element && element->m_IgnoreLayout) {
            continue;
        }
        fn(*child);
    }
}

int CountLayoutChildren(const RectTransform& self)
{
    int n = 0;
    ForEachLayoutChild(self, [&](RectTransform&) { ++n; });
    return n;
}

// Puts a child at (x, y) from the parent rectangle's top-left corner (y downwards), size `size`.
void Place(RectTransform& child, const Vec2& topLeft, const Vec2& size)
{
    const Vec2 anchored(topLeft.x + child.m_Pivot.x * size.x, -(topLeft.y + (1.0f - child.m_Pivot.y) * size.y));
    child.SetDriven(Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f), anchored, size);
}

struct AxisSizes {
    float min;
    float preferred;
    float flexible;
};

float PaddingStart(const Vec4& padding, int axis) { return axis == 0 ? padding.x : padding.z; }
float PaddingTotal(const Vec4& padding, int axis) { return axis == 0 ? padding.x + padding.y : padding.z + padding.w; }

} // namespace

namespace Layout {

LayoutSizes GetSizes(const RectTransform& element)
{
    LayoutSizes s;
    const SceneObject& o = element.GetSceneObject();
    if (const LayoutGroup* group = Enabled<LayoutGroup>(o)) {
        s = group->CalculateSizes(element);
    } else if (const Graphic* graphic = Enabled<Graphic>(o)) {
        Vec2 preferred(0.0f);
        if (graphic->GetPreferredSize(preferred)) {
            s.preferred = preferred;
        }
    }
    if (const LayoutElement* e = Enabled<LayoutElement>(o)) {
        auto over = [](float value, float& out) {
            if (value >= 0.0f) {
                out = value;
            }
        };
        over(e->m_MinWidth, s.min.x);
        over(e->m_MinHeight, s.min.y);
        over(e->m_PreferredWidth, s.preferred.x);
        over(e->m_PreferredHeight, s.preferred.y);
        over(e->m_FlexibleWidth, s.flexible.x);
        over(e->m_FlexibleHeight, s.flexible.y);
    }
    s.preferred = glm::max(s.preferred, s.min);
    return s;
}

void Apply(RectTransform& element, const Rect& parentRect)
{
    SceneObject& o = element.GetSceneObject();
    if (!o.IsActiveSelf()) {
        return;
    }
    if (const ContentSizeFitter* fitter = Enabled<ContentSizeFitter>(o)) {
        const FitMode fits[2] = {fitter->m_HorizontalFit, fitter->m_VerticalFit};
        if (fits[0] != FitMode::Unconstrained || fits[1] != FitMode::Unconstrained) {
            const LayoutSizes sizes = GetSizes(element);
            Vec2 delta = element.m_SizeDelta;
            for (int axis = 0; axis < 2; ++axis) {
                if (fits[axis] == FitMode::Unconstrained) {
                    continue;
                }
                const float wanted = fits[axis] == FitMode::MinSize ? sizes.min[axis] : sizes.preferred[axis];
                const float span = (element.m_AnchorMax[axis] - element.m_AnchorMin[axis]) * parentRect.Size()[axis];
                delta[axis] = wanted - span;
            }
            element.m_SizeDelta = delta;
        }
    }
    element.ApplyPosition(parentRect);
    const Rect rect = element.ComputeRect(parentRect);
    if (const LayoutGroup* group = Enabled<LayoutGroup>(o)) {
        group->Arrange(element, rect);
    }
    for (Transform* t : element.GetChildren()) {
        if (auto* child = dynamic_cast<RectTransform*>(t)) {
            Apply(*child, rect);
        } else {
            // A plain transform in the middle: its UI descendants hang on a zero-sized rectangle.
            for (Transform* grandChild : t->GetChildren()) {
                if (auto* rt = dynamic_cast<RectTransform*>(grandChild)) {
                    Apply(*rt, Rect{});
                }
            }
        }
    }
}

void RebuildImmediate(RectTransform& element) { Apply(element, element.GetParentRect()); }

} // namespace Layout

// --- rows and columns ------------------------------------------------------------------------

namespace {
AxisSizes ChildSizes(const RectTransform& child, int axis, bool control, bool forceExpand)
{
    AxisSizes a{};
    if (control) {
        const LayoutSizes s = Layout::GetSizes(child);
        a = {s.min[axis], s.preferred[axis], s.flexible[axis]};
    } else {
        const float size = child.GetRect().Size()[axis];
        a = {size, size, 0.0f};
    }
    if (forceExpand) {
        a.flexible = std::max(a.flexible, 1.0f);
    }
    return a;
}
} // namespace

LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateSizes(const RectTransform& self) const
{
    LayoutSizes result;
    const bool control[2] = {m_ChildControlWidth, m_ChildControlHeight};
    const bool expand[2] = {m_ChildForceExpandWidth, m_ChildForceExpandHeight};
    const int along = m_axis;
    const int across = 1 - m_axis;
    int count = 0;
    ForEachLayoutChild(self, [&](RectTransform& child) {
        const AxisSizes a = ChildSizes(child, along, control[along], expand[along]);
        const AxisSizes c = ChildSizes(child, across, control[across], expand[across]);
        result.min[along] += a.min;
        result.preferred[along] += a.preferred;
        result.flexible[along] += a.flexible;
        result.min[across] = std::max(result.min[across], c.min);
        result.preferred[across] = std::max(result.preferred[across], c.preferred);
        result.flexible[across] = std::max(result.flexible[across], c.flexible);
        ++count;
    });
    const float spacing = count > 1 ? m_Spacing * static_cast<float>(count - 1) : 0.0f;
    for (int axis = 0; axis < 2; ++axis) {
        const float extra = PaddingTotal(m_Padding, axis) + (axis == along ? spacing : 0.0f);
        result.min[axis] += extra;
        result.preferred[axis] += extra;
    }
    return result;
}

void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self, const Rect& rect) const
{
    const bool control[2] = {m_ChildControlWidth, m_ChildControlHeight};
    const bool expand[2] = {m_ChildForceExpandWidth, m_ChildForceExpandHeight};
    const int along = m_axis;
    const int across = 1 - m_axis;
    const Vec2 align = AlignmentFactors(m_ChildAlignment);   // x from the left, y from the top
    const int count = CountLayoutChildren(self);
    if (count == 0) {
        return;
    }

    float sumMin = 0.0f, sumPreferred = 0.0f, sumFlexible = 0.0f;
    ForEachLayoutChild(self, [&](RectTransform& child) {
        const AxisSizes a = ChildSizes(child, along, control[along], expand[along]);
        sumMin += a.min;
        sumPreferred += a.preferred;
        sumFlexible += a.flexible;
    });
    const float spacing = m_Spacing * static_cast<float>(count - 1);
    const float inner = rect.Size()[along] - PaddingTotal(m_Padding, along);
    const float innerAcross = rect.Size()[across] - PaddingTotal(m_Padding, across);
    // Below the preferred total, children shrink from preferred towards minimum; above it, the
    // rest goes to the flexible ones; with nothing flexible the row is aligned as a block.
    const float available = inner - spacing;
    const float minToPreferred =
        sumPreferred > sumMin ? Math::Clamp01((available - sumMin) / (sumPreferred - sumMin)) : 1.0f;
    const float surplus = available - sumPreferred;
    const float perFlexible = surplus > 0.0f && sumFlexible > 0.0f ? surplus / sumFlexible : 0.0f;
    float position = PaddingStart(m_Padding, along);
    if (surplus > 0.0f && sumFlexible <= 0.0f) {
        position += surplus * align[along];
    }

    auto placeOne = [&](RectTransform& child) {
        const AxisSizes a = ChildSizes(child, along, control[along], expand[along]);
        const float slot = Math::LerpUnclamped(a.min, a.preferred, minToPreferred) + a.flexible * perFlexible;
        const Vec2 current = child.GetRect().Size();
        Vec2 size = current;
        Vec2 topLeft(0.0f);
        if (control[along]) {
            size[along] = slot;
            topLeft[along] = position;
        } else {
            topLeft[along] = position + (slot - current[along]) * align[along];
        }
        if (control[across]) {
            const LayoutSizes s = Layout::GetSizes(child);
            const float flexibleAcross = expand[across] ? std::max(s.flexible[across], 1.0f) : s.flexible[across];
            const float upper = flexibleAcross > 0.0f ? std::max(innerAcross, s.min[across]) : s.preferred[across];
            size[across] = std::clamp(innerAcross, s.min[across], std::max(upper, s.min[across]));
        }
        topLeft[across] = PaddingStart(m_Padding, across) + (innerAcross - size[across]) * align[across];
        Place(child, topLeft, size);
        position += slot + m_Spacing;
    };

    if (!m_ReverseArrangement) {
        ForEachLayoutChild(self, placeOne);
    } else {
        const auto& children = self.GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto* child = dynamic_cast<RectTransform*>(*it);
            if (!child || !child->GetSceneObject().IsActiveSelf()) {
                continue;
            }
            const LayoutElement* element = Enabled<LayoutElement>(child->GetSceneObject());
            if (!element || !element->m_IgnoreLayout) {
                placeOne(*child);
            }
        }
    }
}

// --- grid ------------------------------------------------------------------------------------

void GridLayoutGroup::GridShape(int count, float width, int& columns, int& rows) const
{
    const int n = std::max(count, 1);
    switch (m_Constraint) {
    case GridConstraint::FixedColumnCount:
        columns = std::max(m_ConstraintCount, 1);
        rows = (n + columns - 1) / columns;
        break;
    case GridConstraint::FixedRowCount:
        rows = std::max(m_ConstraintCount, 1);
        columns = (n + rows - 1) / rows;
        break;
    case GridConstraint::Flexible: {
        const float inner = width - m_Padding.x - m_Padding.y;
        const float step = m_CellSize.x + m_Spacing.x;
        columns = step > 0.0f ? static_cast<int>(std::floor((inner + m_Spacing.x + 1e-3f) / step)) : n;
        columns = std::clamp(columns, 1, n);
        rows = (n + columns - 1) / columns;
        break;
    }
    }
}

LayoutSizes GridLayoutGroup::CalculateSizes(const RectTransform& self) const
{
    const int count = CountLayoutChildren(self);
    LayoutSizes s;
    int columns = 1;
    int rows = 1;
    if (m_Constraint == GridConstraint::Flexible) {
        // As wide as a square block would be; as tall as the current width needs.
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
        int ignored = 0;
        GridShape(count, self.GetRect().width, ignored, rows);
    } else {
        GridShape(count, self.GetRect().width, columns, rows);
    }
    if (count == 0) {
        columns = rows = 0;
    }
    auto extent = [](int cells, float cell, float spacing) {
        return cells > 0 ? static_cast<float>(cells) * cell + static_cast<float>(cells - 1) * spacing : 0.0f;
    };
    s.preferred = Vec2(extent(columns, m_CellSize.x, m_Spacing.x) + m_Padding.x + m_Padding.y,
                       extent(rows, m_CellSize.y, m_Spacing.y) + m_Padding.z + m_Padding.w);
    s.min = Vec2(extent(std::min(count, 1), m_CellSize.x, m_Spacing.x) + m_Padding.x + m_Padding.y, s.preferred.y);
    return s;
}

void GridLayoutGroup::Arrange(RectTransform& self, const Rect& rect) const
{
    const int count = CountLayoutChildren(self);
    if (count == 0) {
        return;
    }
    int columns = 1;
    int rows = 1;
    GridShape(count, rect.width, columns, rows);
    const int usedColumns = std::min(columns, m_StartAxis == GridAxis::Horizontal ? count : columns);
    const int usedRows = std::min(rows, m_StartAxis == GridAxis::Vertical ? count : rows);
    const Vec2 block(static_cast<float>(usedColumns) * m_CellSize.x + static_cast<float>(usedColumns - 1) * m_Spacing.x,
                     static_cast<float>(usedRows) * m_CellSize.y + static_cast<float>(usedRows - 1) * m_Spacing.y);
    const Vec2 inner(rect.width - m_Padding.x - m_Padding.y, rect.height - m_Padding.z - m_Padding.w);
    const Vec2 align = AlignmentFactors(m_ChildAlignment);
    const Vec2 origin(m_Padding.x + (inner.x - block.x) * align.x, m_Padding.z + (inner.y - block.y) * align.y);
    int index = 0;
    ForEachLayoutChild(self, [&](RectTransform& child) {
        const int column = m_StartAxis == GridAxis::Horizontal ? index % columns : index / rows;
        const int row = m_StartAxis == GridAxis::Horizontal ? index / columns : index % rows;
        const Vec2 topLeft = origin + Vec2(static_cast<float>(column) * (m_CellSize.x + m_Spacing.x),
                                           static_cast<float>(row) * (m_CellSize.y + m_Spacing.y));
        Place(child, topLeft, m_CellSize);
        ++index;
    });
}

} // namespace Engine
