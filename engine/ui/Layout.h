#pragma once
// Automatic layout: groups that place their children, elements that state sizes, and fitters
// that size an element to its content. The canvas runs the layout in a frame after a change
// (top down: a fitter sizes its element, a group arranges its children, then each child in turn);
// Layout::RebuildImmediate runs it at once on one subtree, for code that needs the result in
// the same frame (e.g. after filling a list).
//
//   {"type": "VerticalLayoutGroup", "m_Spacing": 8, "m_Padding": [10, 10, 10, 10],
//    "m_ChildControlWidth": true, "m_ChildForceExpandHeight": false}
//   {"type": "GridLayoutGroup", "m_CellSize": [160, 120], "m_Spacing": [12, 12],
//    "m_Constraint": "FixedColumnCount", "m_ConstraintCount": 3}
//   {"type": "LayoutElement", "m_PreferredHeight": 64}
//   {"type": "ContentSizeFitter", "m_VerticalFit": "PreferredSize"}
//
// Sizes (min, preferred, flexible) come from a LayoutElement's non-negative values, else from a
// layout group on the element (its children), else from its graphic (text size, sprite size),
// else zero. A group that does not control a child's size uses the child's own size. Groups
// set each child's anchors to its parent's top-left corner. Inactive children and children with
// m_IgnoreLayout are left alone. Padding is [left, right, top, bottom].
//
// The settings of these components are plain fields, written directly: each canvas looks at
// the enabled ones (a handful of values each) before deciding whether to lay out again.
#include "engine/core/Component.h"
#include "engine/render/EnabledList.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Rect.h"

#include <tuple>

namespace Engine {

class RectTransform;

struct LayoutSizes {
    Vec2 min{0.0f};
    Vec2 preferred{0.0f};
    Vec2 flexible{0.0f};
};

// Base of the components whose settings the layout reads.
class LayoutComponent : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Whether the settings differ from those seen at the last call (which it remembers).
    virtual bool SettingsChanged() = 0;
    template <typename Settings>
    static bool Remember(Settings& seen, const Settings& now)
    {
        if (seen == now) {
            return false;
        }
        seen = now;
        return true;
    }

private:
    friend class EnabledList<LayoutComponent>;
    friend void NoteLayoutSettingChanges();
    void MarkLayoutDirty() const;
    int m_listSlot = -1;
};

class LayoutElement : public LayoutComponent {
public:
    bool m_IgnoreLayout = false;
    float m_MinWidth = -1.0f;
    float m_MinHeight = -1.0f;
    float m_PreferredWidth = -1.0f;
    float m_PreferredHeight = -1.0f;
    float m_FlexibleWidth = -1.0f;
    float m_FlexibleHeight = -1.0f;

protected:
    bool SettingsChanged() override;

private:
    using Settings = std::tuple<bool, float, float, float, float, float, float>;
    Settings m_seen{};
};

class LayoutGroup : public LayoutComponent {
public:
    Vec4 m_Padding{0.0f};   // left, right, top, bottom
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

    // What this group needs for its children.
    virtual LayoutSizes CalculateSizes(const RectTransform& self) const = 0;
    // Places the children inside `rect` (the group's rectangle in its own space).
    virtual void Arrange(RectTransform& self, const Rect& rect) const = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float m_Spacing = 0.0f;
    bool m_ChildControlWidth = false;
    bool m_ChildControlHeight = false;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
    bool m_ReverseArrangement = false;

    LayoutSizes CalculateSizes(const RectTransform& self) const override;
    void Arrange(RectTransform& self, const Rect& rect) const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : m_axis(axis) {}
    bool SettingsChanged() override;

private:
    using Settings = std::tuple<Vec4, TextAnchor, float, bool, bool, bool, bool, bool>;
    int m_axis;   // 0: a row, 1: a column
    Settings m_seen{};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

enum class GridConstraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };
enum class GridAxis : std::uint8_t { Horizontal, Vertical };

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 m_CellSize{100.0f, 100.0f};
    Vec2 m_Spacing{0.0f, 0.0f};
    GridConstraint m_Constraint = GridConstraint::Flexible;
    int m_ConstraintCount = 2;
    GridAxis m_StartAxis = GridAxis::Horizontal;   // fill rows first, or columns first

    LayoutSizes CalculateSizes(const RectTransform& self) const override;
    void Arrange(RectTransform& self, const Rect& rect) const override;

protected:
    bool SettingsChanged() override;

private:
    // Columns and rows for `count` children in a rectangle `width` wide.
    void GridShape(int count, float width, int& columns, int& rows) const;
    using Settings = std::tuple<Vec4, TextAnchor, Vec2, Vec2, GridConstraint, int, GridAxis>;
    Settings m_seen{};
};

enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public LayoutComponent {
public:
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;

protected:
    bool SettingsChanged() override;

private:
    std::tuple<FitMode, FitMode> m_seen{};
};

// Marks the canvases of the enabled layout components whose settings changed since the last
// call (Canvas::UpdateLayout calls it).
void NoteLayoutSettingChanges();

namespace Layout {
// While a pass is open, each element's sizes are computed once and reused (a nested group asks
// for its children's sizes several times). Canvas::UpdateLayout and RebuildImmediate open one.
class Pass {
public:
    Pass();
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    bool m_outer;
};
// The sizes an element states (see above).
LayoutSizes GetSizes(const RectTransform& element);
// Lays out `element` and everything under it inside `parentRect` (its parent's rectangle).
void Apply(RectTransform& element, const Rect& parentRect);
// Apply() with the element's current parent rectangle.
void RebuildImmediate(RectTransform& element);
} // namespace Layout

} // namespace Engine
