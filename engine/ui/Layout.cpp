/*
 * Works out the sizes UI elements want and places them, in rows, columns or grids. Sizes are
 * gathered from the children up by GetSizes, which asks an element's group or graphic and then
 * applies its LayoutElement; positions are set from the parent down by Apply, which fits,
 * positions and arranges an element before going into its children. While a Pass is open, each
 * element's sizes are cached under its id. The components also mark the layout dirty when they are
 * switched on or off or their settings change. The pass id and the child stack are plain globals
 * without locking, so layout must stay on one thread.
 */
#include "engine/ui/Layout.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

namespace {

// Treats a disabled component like an absent one, so callers need a single null test.
template <typename T>
T* Enabled(T* c)
{
    return c && c->IsEnabled() ? c : nullptr;
}

std::uint32_t g_pass = 0;       // id of the open pass (0: none)
// Last id handed out. It goes on counting between passes, so a new pass asks the caches under a
// different id than the one before.
std::uint32_t g_lastPass = 0;

// The children a group lays out, collected once per use onto a shared stack (a nested group
// collects its own above them while the outer one is still using its span). Index access only:
// nested collections may move the storage.
std::vector<RectTransform*>& ChildStack()
{
    static std::vector<RectTransform*> stack;
    return stack;
}

// A span on the shared stack, valid for the life of the object. Spans must end in the reverse
// order of their creation, which local variables ensure.
class LayoutChildren {
public:
    explicit LayoutChildren(const RectTransform& self, bool reverse = false) : m_begin(ChildStack().size())
    {
        std::vector<RectTransform*>& stack = ChildStack();
        const auto& children = self.GetChildren();
        const std::size_t n = children.size();
        for (std::size_t k = 0; k < n; ++k) {
            Transform* t = children[reverse ? n - 1 - k : k];
            auto* child = dynamic_cast<RectTransform*>(t);
            // Plain transforms and inactive objects take no slot, and neither do elements with
            // m_IgnoreLayout below.
            if (!child || !child->GetSceneObject().IsActiveSelf()) {
                continue;
            }
            const LayoutElement* element = Enabled(child->GetRoles().layoutElement);
            if (element && element->m_IgnoreLayout) {
                continue;
            }
            stack.push_back(child);
        }
        m_end = stack.size();
    }
    // Cuts the stack back to where this span began, which would also drop any span still open
    // above it.
    ~LayoutChildren() { ChildStack().resize(m_begin); }
    LayoutChildren(const LayoutChildren&) = delete;
    LayoutChildren& operator=(const LayoutChildren&) = delete;

    int Count() const { return static_cast<int>(m_end - m_begin); }
    // The reference is to the transform itself and not to the stack's slot, so it stays good when
    // a nested collection moves the storage.
    RectTransform& operator[](int i) const { return *ChildStack()[m_begin + static_cast<std::size_t>(i)]; }

private:
    std::size_t m_begin;
    std::size_t m_end;
};

// Puts a child at (x, y) from the parent rectangle's top-left corner (y downwards), size `size`.
void Place(RectTransform& child, const Vec2& topLeft, const Vec2& size)
{
    // The anchored position is that of the pivot, y up. With pivot (0.5, 0.5), a top-left of (10,
    // 20) and size (100, 40) it is (60, -40).
    const Vec2 anchored(topLeft.x + child.m_Pivot.x * size.x, -(topLeft.y + (1.0f - child.m_Pivot.y) * size.y));
    // Both anchors sit on the parent's top-left corner, so they span nothing and the size holds
    // whatever the parent's size is.
    child.SetDriven(Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f), anchored, size);
}

struct AxisSizes {
    float min;
    float preferred;
    float flexible;
};

// Padding is stored as left, right, top, bottom, and vertical positions count from the top.
float PaddingStart(const Vec4& padding, int axis) { return axis == 0 ? padding.x : padding.z; }
float PaddingTotal(const Vec4& padding, int axis) { return axis == 0 ? padding.x + padding.y : padding.z + padding.w; }

} // namespace

// --- change signal -----------------------------------------------------------------------

void LayoutComponent::MarkLayoutDirty() const
{
    if (const auto* rt = dynamic_cast<const RectTransform*>(&GetTransform())) {
        rt->MarkLayoutDirty();
    }
}

void LayoutComponent::OnEnable()
{
    EnabledList<LayoutComponent>::Add(*this);
    SettingsChanged();   // what is enabled now is the baseline
    MarkLayoutDirty();
}

void LayoutComponent::OnDisable()
{
    EnabledList<LayoutComponent>::Remove(*this);
    MarkLayoutDirty();
}

// Settings are public fields that can change without a setter call, so the enabled components are
// polled for differences.
void NoteLayoutSettingChanges()
{
    for (LayoutComponent* c : EnabledList<LayoutComponent>::Items()) {
        if (c->SettingsChanged()) {
            c->MarkLayoutDirty();
        }
    }
}

// A setting that affects layout has to be listed in its class's SettingsChanged, or changing it
// alone will not cause a new layout.
bool LayoutElement::SettingsChanged()
{
    return Remember(m_seen, Settings{m_IgnoreLayout, m_MinWidth, m_MinHeight, m_PreferredWidth, m_PreferredHeight,
                                     m_FlexibleWidth, m_FlexibleHeight});
}

bool HorizontalOrVerticalLayoutGroup::SettingsChanged()
{
    return Remember(m_seen, Settings{m_Padding, m_ChildAlignment, m_Spacing, m_ChildControlWidth, m_ChildControlHeight,
                                     m_ChildForceExpandWidth, m_ChildForceExpandHeight, m_ReverseArrangement});
}

bool GridLayoutGroup::SettingsChanged()
{
    return Remember(m_seen,
                    Settings{m_Padding, m_ChildAlignment, m_CellSize, m_Spacing, m_Constraint, m_ConstraintCount, m_StartAxis});
}

bool ContentSizeFitter::SettingsChanged() { return Remember(m_seen, std::tuple{m_HorizontalFit, m_VerticalFit}); }

namespace Layout {

// Passes may nest: an inner one joins the open pass and shares its cached sizes, and only the
// outermost closes it.
Pass::Pass() : m_outer(g_pass == 0)
{
    if (m_outer) {
        // Zero means no pass, so when the counter wraps round to 0 it is stepped once more to 1.
        g_pass = ++g_lastPass == 0 ? ++g_lastPass : g_lastPass;
    }
}

Pass::~Pass()
{
    if (m_outer) {
        g_pass = 0;
    }
}

// An enabled group decides the sizes and the graphic is asked only without one; an enabled
// LayoutElement then overrides single values. Groups call this for their children, so it recurses
// down the tree.
LayoutSizes GetSizes(const RectTransform& element)
{
    if (g_pass != 0) {
        // Within a pass the first answer stands. This spares groups that ask several times a new
        // walk of the subtree, but a change that affects sizes is not seen until the next pass.
        if (const LayoutSizes* cached = element.CachedSizes(g_pass)) {
            return *cached;
        }
    }
    LayoutSizes s;
    const UiRoles& roles = element.GetRoles();
    if (const LayoutGroup* group = Enabled(roles.layoutGroup)) {
        s = group->CalculateSizes(element);
    } else if (const Graphic* graphic = Enabled(roles.graphic)) {
        Vec2 preferred(0.0f);
        if (graphic->GetPreferredSize(preferred)) {
            s.preferred = preferred;
        }
    }
    if (const LayoutElement* e = Enabled(roles.layoutElement)) {
        auto over = [](float value, float& out) {
            // Negative means not set. Zero is a real value and does override.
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
    // Keeps preferred at or above min, which the groups count on when they shrink children between
    // the two: min 100 with preferred 60 yields 100.
    s.preferred = glm::max(s.preferred, s.min);
    if (g_pass != 0) {
        element.CacheSizes(g_pass, s);
    }
    return s;
}

// Each step needs the one before: the fitter sets the size, the rectangle is computed from it, the
// group drives its children inside that rectangle, and only then are the children applied.
void Apply(RectTransform& element, const Rect& parentRect)
{
    if (!element.GetSceneObject().IsActiveSelf()) {
        return;
    }
    const UiRoles& roles = element.GetRoles();
    if (const ContentSizeFitter* fitter = Enabled(roles.fitter)) {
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
                // The size delta is added to what the anchors span. Anchors at 0.25 and 0.75 in a
                // 400 wide parent span 200, so a wanted width of 300 needs a delta of 100.
                delta[axis] = wanted - span;
            }
            element.m_SizeDelta = delta;
        }
    }
    element.ApplyPosition(parentRect);
    const Rect rect = element.ComputeRect(parentRect);
    if (const LayoutGroup* group = Enabled(roles.layoutGroup)) {
        group->Arrange(element, rect);
    }
    // Goes through all children, also those a group ignores, as they still need their own
    // position; inactive ones return at the top of Apply.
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

void RebuildImmediate(RectTransform& element)
{
    // Opened before Apply so that the whole subtree shares one set of cached sizes.
    Pass pass;
    Apply(element, element.GetParentRect());
}

} // namespace Layout

// --- rows and columns ------------------------------------------------------------------------

namespace {
// `parentRect`: the group's own rectangle, which the child's current size depends on.
AxisSizes ChildSizes(const RectTransform& child, const Rect& parentRect, int axis, bool control, bool forceExpand)
{
    AxisSizes a{};
    if (control) {
        const LayoutSizes s = Layout::GetSizes(child);
        a = {s.min[axis], s.preferred[axis], s.flexible[axis]};
    } else {
        // A child whose size the group does not control keeps what it has, so that one value is
        // both its minimum and its preferred size.
        const float size = child.ComputeRect(parentRect).Size()[axis];
        a = {size, size, 0.0f};
    }
    if (forceExpand) {
        // Forced expansion gives a share of the surplus even to a child that asks for none. An
        // uncontrolled child then gets a larger slot but is not resized.
        a.flexible = std::max(a.flexible, 1.0f);
    }
    return a;
}
} // namespace

// Sizes add up along the axis, and the largest child counts across it. A row of two children
// preferring 50 and 70, with spacing 10 and padding 5 on each side, prefers 120 + 10 + 10 = 140.
LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateSizes(const RectTransform& self) const
{
    LayoutSizes result;
    const bool control[2] = {m_ChildControlWidth, m_ChildControlHeight};
    const bool expand[2] = {m_ChildForceExpandWidth, m_ChildForceExpandHeight};
    const int along = m_axis;
    const int across = 1 - m_axis;
    // The group's current rectangle, which matters only for children whose size it does not
    // control.
    const Rect rect = self.GetRect();
    const LayoutChildren children(self);
    const int count = children.Count();
    for (int i = 0; i < count; ++i) {
        const AxisSizes a = ChildSizes(children[i], rect, along, control[along], expand[along]);
        const AxisSizes c = ChildSizes(children[i], rect, across, control[across], expand[across]);
        result.min[along] += a.min;
        result.preferred[along] += a.preferred;
        result.flexible[along] += a.flexible;
        result.min[across] = std::max(result.min[across], c.min);
        result.preferred[across] = std::max(result.preferred[across], c.preferred);
        result.flexible[across] = std::max(result.flexible[across], c.flexible);
    }
    const float spacing = count > 1 ? m_Spacing * static_cast<float>(count - 1) : 0.0f;
    // Padding and spacing enlarge min and preferred but not flexible, which is a weight and no
    // length.
    for (int axis = 0; axis < 2; ++axis) {
        const float extra = PaddingTotal(m_Padding, axis) + (axis == along ? spacing : 0.0f);
        result.min[axis] += extra;
        result.preferred[axis] += extra;
    }
    return result;
}

// Runs twice over the children: the first round totals their sizes to find how to share the space,
// the second gives out slots in order.
void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self, const Rect& rect) const
{
    const bool control[2] = {m_ChildControlWidth, m_ChildControlHeight};
    const bool expand[2] = {m_ChildForceExpandWidth, m_ChildForceExpandHeight};
    const int along = m_axis;
    const int across = 1 - m_axis;
    const Vec2 align = AlignmentFactors(m_ChildAlignment);   // x from the left, y from the top
    const LayoutChildren children(self, m_ReverseArrangement);
    const int count = children.Count();
    if (count == 0) {
        return;
    }

    float sumMin = 0.0f, sumPreferred = 0.0f, sumFlexible = 0.0f;
    for (int i = 0; i < count; ++i) {
        const AxisSizes a = ChildSizes(children[i], rect, along, control[along], expand[along]);
        sumMin += a.min;
        sumPreferred += a.preferred;
        sumFlexible += a.flexible;
    }
    const float spacing = m_Spacing * static_cast<float>(count - 1);
    const float inner = rect.Size()[along] - PaddingTotal(m_Padding, along);
    const float innerAcross = rect.Size()[across] - PaddingTotal(m_Padding, across);
    // Below the preferred total, children shrink from preferred towards minimum; above it, the
    // rest goes to the flexible ones; with nothing flexible the row is aligned as a block.
    const float available = inner - spacing;
    // Totals of min 100 and preferred 200 with 150 available give 0.5, so each child ends halfway
    // between its own two sizes. Equal totals give 1, which avoids dividing by zero.
    const float minToPreferred =
        sumPreferred > sumMin ? Math::Clamp01((available - sumMin) / (sumPreferred - sumMin)) : 1.0f;
    const float surplus = available - sumPreferred;
    // With 300 available, 200 preferred and weights 1 and 3, one share is 100 / 4 = 25, and the
    // children gain 25 and 75.
    const float perFlexible = surplus > 0.0f && sumFlexible > 0.0f ? surplus / sumFlexible : 0.0f;
    float position = PaddingStart(m_Padding, along);
    if (surplus > 0.0f && sumFlexible <= 0.0f) {
        position += surplus * align[along];
    }

    auto placeOne = [&](RectTransform& child) {
        const AxisSizes a = ChildSizes(child, rect, along, control[along], expand[along]);
        // With too little space the second term is zero, and with a surplus the first is the
        // preferred size, so a child never shrinks and grows at once.
        const float slot = Math::LerpUnclamped(a.min, a.preferred, minToPreferred) + a.flexible * perFlexible;
        const Vec2 current = child.ComputeRect(rect).Size();
        Vec2 size = current;
        Vec2 topLeft(0.0f);
        if (control[along]) {
            size[along] = slot;
            topLeft[along] = position;
        } else {
            // The child keeps its size and is aligned inside its slot.
            topLeft[along] = position + (slot - current[along]) * align[along];
        }
        if (control[across]) {
            const LayoutSizes s = Layout::GetSizes(child);
            const float flexibleAcross = expand[across] ? std::max(s.flexible[across], 1.0f) : s.flexible[across];
            // A flexible child may fill the group's inner extent, others stop at their preferred
            // size: with 200 inside and a preferred size of 80 that is 200 or 80. The minimum wins
            // over both, so the child may overflow, and the bounds given to std::clamp stay in
            // order.
            const float upper = flexibleAcross > 0.0f ? std::max(innerAcross, s.min[across]) : s.preferred[across];
            size[across] = std::clamp(innerAcross, s.min[across], std::max(upper, s.min[across]));
        }
        topLeft[across] = PaddingStart(m_Padding, across) + (innerAcross - size[across]) * align[across];
        Place(child, topLeft, size);
        // Each child starts where the one before ended, so the children have to be placed in
        // sequence.
        position += slot + m_Spacing;
    };

    for (int i = 0; i < count; ++i) {
        placeOne(children[i]);
    }
}

// --- grid ------------------------------------------------------------------------------------

void GridLayoutGroup::GridShape(int count, float width, int& columns, int& rows) const
{
    // At least one cell keeps the divisions and the clamp below valid for an empty grid;
    // CalculateSizes sets its counts back to zero afterwards.
    const int n = std::max(count, 1);
    switch (m_Constraint) {
    case GridConstraint::FixedColumnCount:
        columns = std::max(m_ConstraintCount, 1);
        // Division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = (n + columns - 1) / columns;
        break;
    case GridConstraint::FixedRowCount:
        rows = std::max(m_ConstraintCount, 1);
        columns = (n + rows - 1) / rows;
        break;
    case GridConstraint::Flexible: {
        const float inner = width - m_Padding.x - m_Padding.y;
        const float step = m_CellSize.x + m_Spacing.x;
        // A row has one gap fewer than cells, so one spacing is added before dividing: 320 inside
        // with cells of 100 and spacing 10 gives 330 / 110 = 3. The small addend keeps rounding
        // from losing a column that fits exactly.
        columns = step > 0.0f ? static_cast<int>(std::floor((inner + m_Spacing.x + 1e-3f) / step)) : n;
        columns = std::clamp(columns, 1, n);
        rows = (n + columns - 1) / columns;
        break;
    }
    }
}

LayoutSizes GridLayoutGroup::CalculateSizes(const RectTransform& self) const
{
    const int count = LayoutChildren(self).Count();
    LayoutSizes s;
    int columns = 1;
    int rows = 1;
    if (m_Constraint == GridConstraint::Flexible) {
        // As wide as a square block would be; as tall as the current width needs.
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
        int ignored = 0;
        // Only the rows are wanted here, so the column count for the current width is discarded.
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
    // The minimum is one column wide, or the padding alone when empty. Its height is the preferred
    // one, so a grid does not offer to shrink vertically.
    s.min = Vec2(extent(std::min(count, 1), m_CellSize.x, m_Spacing.x) + m_Padding.x + m_Padding.y, s.preferred.y);
    return s;
}

void GridLayoutGroup::Arrange(RectTransform& self, const Rect& rect) const
{
    const LayoutChildren children(self);
    const int count = children.Count();
    if (count == 0) {
        return;
    }
    int columns = 1;
    int rows = 1;
    GridShape(count, rect.width, columns, rows);
    // When the children do not fill the first row, or the first column for a vertical start, only
    // the cells in use count, so that alignment acts on what is visible: 2 children in 5 fixed
    // columns align as a block 2 wide.
    const int usedColumns = std::min(columns, m_StartAxis == GridAxis::Horizontal ? count : columns);
    const int usedRows = std::min(rows, m_StartAxis == GridAxis::Vertical ? count : rows);
    const Vec2 block(static_cast<float>(usedColumns) * m_CellSize.x + static_cast<float>(usedColumns - 1) * m_Spacing.x,
                     static_cast<float>(usedRows) * m_CellSize.y + static_cast<float>(usedRows - 1) * m_Spacing.y);
    const Vec2 inner(rect.width - m_Padding.x - m_Padding.y, rect.height - m_Padding.z - m_Padding.w);
    const Vec2 align = AlignmentFactors(m_ChildAlignment);
    // Measured from the top-left corner with y down, as Place expects. A block larger than the
    // inner area makes the difference negative and overflows according to the alignment.
    const Vec2 origin(m_Padding.x + (inner.x - block.x) * align.x, m_Padding.z + (inner.y - block.y) * align.y);
    for (int index = 0; index < count; ++index) {
        // With 3 columns, index 4 lands in column 1 of row 1 when filling by rows. A vertical
        // start swaps the roles and fills each column downwards first.
        const int column = m_StartAxis == GridAxis::Horizontal ? index % columns : index / rows;
        const int row = m_StartAxis == GridAxis::Horizontal ? index / columns : index % rows;
        const Vec2 topLeft = origin + Vec2(static_cast<float>(column) * (m_CellSize.x + m_Spacing.x),
                                           static_cast<float>(row) * (m_CellSize.y + m_Spacing.y));
        // Every child gets the cell size; its own minimum and preferred sizes play no part in a
        // grid.
        Place(children[index], topLeft, m_CellSize);
    }
}

} // namespace Engine
