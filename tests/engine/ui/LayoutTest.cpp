// Rectangles from anchors and pivots, canvas scaling, and the layout groups.
#include "UiTestSupport.h"

#include "engine/ui/Font.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace Engine;
using UiTest::ScreenRect;

namespace {

// Compares opposite corners rather than position and size, with y growing upwards, so min is the
// bottom-left corner. The tolerance absorbs float rounding.
void ExpectRect(const Rect& actual, Vec2 min, Vec2 max, const char* what)
{
    EXPECT_NEAR(actual.x, min.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, min.y, 0.01f) << what;
    EXPECT_NEAR(actual.x + actual.width, max.x, 0.01f) << what;
    EXPECT_NEAR(actual.y + actual.height, max.y, 0.01f) << what;
}

class Layouts : public UiTest::CanvasFixture {
protected:
    // A 200 x 400 container at the canvas's bottom-left corner.
    RectTransform& Container(LayoutGroup*& group, bool vertical)
    {
        // Anchors and pivot are all at zero, so the position is the bottom-left corner itself and
        // screen coordinates can be read straight from the container's own.
        RectTransform& c = Element("Container", nullptr, {0, 0}, {0, 0}, {0, 0}, {200, 400}, {0, 0});
        // The group comes back through the base pointer. Callers cast it down with static_cast,
        // which checks nothing, so the type they name must match this flag.
        if (vertical) {
            group = &c.GetSceneObject().AddComponent<VerticalLayoutGroup>();
        } else {
            group = &c.GetSceneObject().AddComponent<HorizontalLayoutGroup>();
        }
        return c;
    }
    // Makes a child that states its sizes through a LayoutElement; a flexible width of -1 means
    // none is stated. The 10 x 10 size is only a starting value, which a group that controls sizes
    // overwrites.
    RectTransform& Child(RectTransform& parent, float preferredW, float preferredH, float flexibleW = -1.0f)
    {
        RectTransform& c = Element("Child", &parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        auto& e = c.GetSceneObject().AddComponent<LayoutElement>();
        e.m_PreferredWidth = preferredW;
        e.m_PreferredHeight = preferredH;
        e.m_FlexibleWidth = flexibleW;
        return c;
    }
};

} // namespace

TEST_F(Layouts, AnchorsPivotAndSizePlaceTheRectangle)
{
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        // On the 1280 x 600 canvas the anchors span a region, the size is added to that region and
        // the pivot sets where the result sits. For "stretched with margins" the region is the
        // whole canvas, so -20 and -40 give 1260 x 560, centred at 10..1270 by 20..580. For "top
        // bar" the pivot is at the top edge, 10 below 600, so the bar runs from 530 to 590.
        Vec2 min, max;   // on screen
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 275}, {690, 325}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1170, 530}, {1270, 580}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20}, {1270, 580}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 60}, {0, 530}, {1280, 590}},
        {"offset pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {640, 250}, {740, 300}},
    };
    for (const Case& c : cases) {
        RectTransform& rt = Element(c.name, nullptr, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);
        ExpectRect(ScreenRect(rt), c.min, c.max, c.name);
        // The transform's world position is the pivot on screen.
        const Vec2 pivotOnScreen = c.min + (c.max - c.min) * c.pivot;
        // For "offset pivot", (0, 1) is the top-left corner of the rectangle, which is (640, 300).
        EXPECT_NEAR(rt.GetPosition().x, pivotOnScreen.x, 0.01f) << c.name;
        EXPECT_NEAR(rt.GetPosition().y, pivotOnScreen.y, 0.01f) << c.name;
    }
}

TEST_F(Layouts, ChildrenFollowTheirParentsRectangle)
{
    RectTransform& panel = Element("Panel", nullptr, {0, 0}, {0, 0}, {100, 100}, {400, 200}, {0, 0});
    // The panel covers 100..500 by 100..300. Stretched anchors with a size of -20 take 10 off each
    // side, giving 110..490 by 110..290.
    RectTransform& inner = Element("Inner", &panel, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    // Anchor and pivot share the bottom-right corner, so the element ends at x = 490 and starts 30
    // before it.
    RectTransform& corner = Element("Corner", &inner, {1, 0}, {1, 0}, {0, 0}, {30, 30}, {1, 0});
    ExpectRect(ScreenRect(inner), {110, 110}, {490, 290}, "inner");
    ExpectRect(ScreenRect(corner), {460, 110}, {490, 140}, "corner");

    // The panel now reaches x = 700, so inner ends at 690. The corner, two levels down, has to
    // follow although nothing was set on it.
    panel.SetSizeDelta({600, 200});   // the stretched child widens with it once laid out
    Frame();
    ExpectRect(ScreenRect(inner), {110, 110}, {690, 290}, "inner after resize");
    ExpectRect(ScreenRect(corner), {660, 110}, {690, 140}, "corner after resize");
}

TEST_F(Layouts, CanvasScalesWithTheScreen)
{
    struct Case {
        int width, height;
        // 0 follows the width ratio to 1280, 1 the height ratio to 600, and values between blend
        // them as powers. At 1280 x 1200 the ratios are 1 and 2, so 0.5 gives the square root of
        // 2, not 1.5.
        float match;
        float scale;
    } cases[] = {
        {1280, 600, 0.5f, 1.0f},   {2560, 1200, 0.0f, 2.0f}, {2560, 1200, 1.0f, 2.0f},
        {1280, 1200, 0.0f, 1.0f},  {1280, 1200, 1.0f, 2.0f}, {1280, 1200, 0.5f, 1.41421356f},
        {2400, 1080, 1.0f, 1.8f},
    };
    RectTransform& corner = Element("Corner", nullptr, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1, 1});
    for (const Case& c : cases) {
        Screen::Set(c.width, c.height);
        canvas->m_MatchWidthOrHeight = c.match;
        // Lays out directly instead of through a frame, so the new screen size and match value are
        // picked up here.
        canvas->UpdateLayout();
        EXPECT_NEAR(canvas->GetScaleFactor(), c.scale, 1e-4f) << c.width << "x" << c.height << " match " << c.match;
        // The corner element keeps its margin and size in canvas units, scaled on screen.
        const Rect r = ScreenRect(corner);
        // At 2400 x 1080 with scale 1.8 the right edge lies 18 pixels in, at 2382, and the element
        // is 180 pixels wide.
        EXPECT_NEAR(r.x + r.width, static_cast<float>(c.width) - 10.0f * c.scale, 0.05f);
        EXPECT_NEAR(r.y + r.height, static_cast<float>(c.height) - 10.0f * c.scale, 0.05f);
        EXPECT_NEAR(r.width, 100.0f * c.scale, 0.05f);
    }
}

TEST_F(Layouts, MovingTheTransformMovesTheAnchoredPosition)
{
    // The anchor sits at (1280, 0), so the marker's pivot starts at (1180, 50).
    RectTransform& rt = Element("Marker", nullptr, {1, 0}, {1, 0}, {-100, 50}, {20, 20});
    Frame();
    // A tween or game code moving the plain transform (local or world) is kept as a new
    // anchored position, not undone by the next layout.
    rt.SetLocalPosition(rt.GetLocalPosition() + Vec3(5, -3, 0));
    Frame();
    EXPECT_EQ(rt.GetAnchoredPosition(), Vec2(-95, 47));
    // The world position is converted back relative to the anchor: 1000 - 1280 = -280 across and
    // 300 - 0 = 300 up.
    rt.SetPosition(Vec3(1000, 300, 0));
    Frame();
    EXPECT_EQ(rt.GetAnchoredPosition(), Vec2(-280, 300));

    // A wider screen keeps the anchored position: the marker stays 280 left of the right edge.
    Screen::Set(1600, 600);
    // Matching the height alone keeps the scale at 600 / 600 = 1. With width in the mix the scale
    // would rise, and 280 canvas units would no longer be 280 pixels.
    canvas->m_MatchWidthOrHeight = 1.0f;
    Frame();
    EXPECT_EQ(rt.GetAnchoredPosition(), Vec2(-280, 300));
    EXPECT_NEAR(rt.GetPosition().x, 1600.0f - 280.0f, 0.01f);
}

TEST_F(Layouts, VerticalGroupStacksChildrenFromTheTop)
{
    LayoutGroup* g = nullptr;
    RectTransform& c = Container(g, true);
    auto& v = static_cast<VerticalLayoutGroup&>(*g);
    // The first two numbers are the horizontal padding and the last two the vertical.
    v.m_Padding = Vec4(5, 5, 10, 10);
    v.m_Spacing = 10;
    v.m_ChildControlWidth = true;
    v.m_ChildControlHeight = true;
    // Leaves the children at their preferred heights. They, the gaps and the padding take 220 of
    // the 400, and the other 180 stays empty below the third child.
    v.m_ChildForceExpandHeight = false;
    RectTransform* kids[3] = {&Child(c, 50, 40), &Child(c, 50, 60), &Child(c, 50, 80)};
    Frame();
    // Container spans y 0..400; from the top: 10 padding, 40, 10, 60, 10, 80.
    ExpectRect(ScreenRect(*kids[0]), {5, 350}, {195, 390}, "first");
    // The first child ends at 350 and the gap takes 10, so this one runs from 340 down 60 to 280.
    // The width is 190, the container less its padding, not the preferred 50.
    ExpectRect(ScreenRect(*kids[1]), {5, 280}, {195, 340}, "second");
    ExpectRect(ScreenRect(*kids[2]), {5, 190}, {195, 270}, "third");

    const LayoutSizes sizes = Layout::GetSizes(c);
    // Along the stacking direction the sizes, gaps and padding add up to 220. Across it the
    // children share the same space, so one width of 50 plus padding gives 60.
    EXPECT_FLOAT_EQ(sizes.preferred.y, 10 + 40 + 10 + 60 + 10 + 80 + 10);
    EXPECT_FLOAT_EQ(sizes.preferred.x, 5 + 50 + 5);
}

TEST_F(Layouts, HorizontalGroupSharesSpaceBetweenFlexibleChildren)
{
    struct Case {
        const char* name;
        float width;                 // of the container
        bool forceExpand;
        float flexible[3];           // -1: none stated
        float min;                   // of each child
        // With 500 wide and three preferred widths of 100, 200 is left over. Weights of 1 and 3
        // split it into 50 and 150, giving 150, 250 and 100. In the narrow case 240 lies halfway
        // between the minimum total of 180 and the preferred 300, so each child gets halfway from
        // 60 to 100, which is 80.
        float expected[3];
    } cases[] = {
        {"extra space split evenly", 500, true, {-1, -1, -1}, -1, {166.667f, 166.667f, 166.667f}},
        {"only the flexible child grows", 500, false, {0, 2, 0}, -1, {100, 300, 100}},
        {"flexible weights", 500, false, {1, 3, 0}, -1, {150, 250, 100}},
        {"too narrow: towards the minimum", 240, false, {-1, -1, -1}, 60, {80, 80, 80}},
    };
    for (const Case& k : cases) {
        LayoutGroup* g = nullptr;
        RectTransform& c = Container(g, false);
        c.SetSizeDelta({k.width, 100});
        auto& h = static_cast<HorizontalLayoutGroup&>(*g);
        h.m_ChildControlWidth = true;
        h.m_ChildControlHeight = true;
        h.m_ChildForceExpandWidth = k.forceExpand;
        RectTransform* kids[3];
        for (int i = 0; i < 3; ++i) {
            kids[i] = &Child(c, 100, 30, k.flexible[i]);
            kids[i]->GetSceneObject().GetComponent<LayoutElement>()->m_MinWidth = k.min;
        }
        // Lays out this container at once, without running a frame.
        Layout::RebuildImmediate(c);
        float x = 0;
        for (int i = 0; i < 3; ++i) {
            const Rect r = ScreenRect(*kids[i]);
            EXPECT_NEAR(r.width, k.expected[i], 0.01f) << k.name << " child " << i;
            // The children touch, as no padding or spacing is set. The expected start adds up the
            // expected widths, so an error in one child is not carried into the check of the next.
            EXPECT_NEAR(r.x, x, 0.01f) << k.name << " child " << i;
            // The preferred height is 30, but expansion in height was left on, so each child takes
            // the full 100.
            EXPECT_NEAR(r.height, 100.0f, 0.01f) << k.name << " (height forced to fill)";
            x += k.expected[i];
        }
        // Removes the container so that the next case does not share the corner with leftovers.
        world.DestroyImmediate(c.GetSceneObject());
    }
}

TEST_F(Layouts, GroupThatDoesNotControlSizesAlignsTheBlock)
{
    LayoutGroup* g = nullptr;
    RectTransform& c = Container(g, false);
    c.SetSizeDelta({500, 100});
    auto& h = static_cast<HorizontalLayoutGroup&>(*g);
    // Neither width nor height is controlled and expansion is off, so the group only positions the
    // children, which keep their own sizes.
    h.m_ChildForceExpandWidth = false;
    h.m_ChildForceExpandHeight = false;
    h.m_ChildAlignment = TextAnchor::MiddleCenter;
    RectTransform& a = Element("A", &c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 20});
    RectTransform& b = Element("B", &c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 40});
    // At 1000 wide, this element and the ignored one would push the block far to the left if the
    // group counted either of them.
    RectTransform& hidden = Element("Hidden", &c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 10});
    hidden.GetSceneObject().SetActive(false);
    RectTransform& ignored = Element("Ignored", &c, {0.5f, 0.5f}, {0.5f, 0.5f}, {7, 7}, {1000, 10});
    ignored.GetSceneObject().AddComponent<LayoutElement>().m_IgnoreLayout = true;
    Frame();
    // Block of 180 centred in 500: starts at 160; each child centred vertically in 100.
    ExpectRect(ScreenRect(a), {160, 40}, {260, 60}, "a");
    ExpectRect(ScreenRect(b), {260, 30}, {340, 70}, "b");
    // The ignored child stays active, yet its anchored position must come through the layout
    // untouched.
    EXPECT_EQ(ignored.GetAnchoredPosition(), Vec2(7, 7));
}

TEST_F(Layouts, GridFillsRowsAndFitterSizesTheContent)
{
    // Anchor and pivot are both top-left, so when the fitter replaces the height of 10, the grid
    // grows downwards and its top edge stays put.
    RectTransform& c = Element("Grid", nullptr, {0, 1}, {0, 1}, {0, 0}, {400, 10}, {0, 1});
    auto& grid = c.GetSceneObject().AddComponent<GridLayoutGroup>();
    grid.m_CellSize = {100, 50};
    grid.m_Spacing = {10, 5};
    grid.m_Padding = Vec4(4, 4, 6, 6);
    grid.m_Constraint = GridConstraint::FixedColumnCount;
    grid.m_ConstraintCount = 3;
    auto& fitter = c.GetSceneObject().AddComponent<ContentSizeFitter>();
    fitter.m_VerticalFit = FitMode::PreferredSize;
    RectTransform* cells[5];
    for (auto*& cell : cells) {
        cell = &Element("Cell", &c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    }
    Frame();
    // Five cells in three columns need two rows, which makes 117 with the gap and padding.
    EXPECT_FLOAT_EQ(c.GetSize().y, 6 + 50 + 5 + 50 + 6);   // two rows
    // Top-left of the canvas is (0, 600).
    ExpectRect(ScreenRect(*cells[0]), {4, 544}, {104, 594}, "cell 0");
    ExpectRect(ScreenRect(*cells[2]), {224, 544}, {324, 594}, "cell 2");
    // Index 4 is row 1, column 1. One step across is 100 + 10, giving x = 114, and one step down
    // is 50 + 5, giving a top of 539.
    ExpectRect(ScreenRect(*cells[4]), {114, 489}, {214, 539}, "cell 4");

    // The width inside the padding is 392. Three cells with two gaps need 320, while a fourth
    // would need 430.
    grid.m_Constraint = GridConstraint::Flexible;   // 400 wide fits three 100s with spacing
    grid.m_StartAxis = GridAxis::Vertical;
    Frame();
    ExpectRect(ScreenRect(*cells[1]), {4, 489}, {104, 539}, "columns first: cell 1 under cell 0");
}

TEST_F(Layouts, TextStatesItsSizeToTheGroup)
{
    LayoutGroup* g = nullptr;
    RectTransform& c = Container(g, true);
    auto& v = static_cast<VerticalLayoutGroup&>(*g);
    v.m_ChildControlHeight = true;
    v.m_ChildControlWidth = true;
    // With expansion on, the label would be stretched over the container's height and its size
    // would say nothing about the text.
    v.m_ChildForceExpandHeight = false;
    RectTransform& label = Element("Label", &c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    Text& text = label.GetSceneObject().AddComponent<Text>();
    text.m_FontSize = 20;
    text.SetText("One line");
    Frame();
    const float line = Font::Default().GetLineHeight(20);
    // A line height of zero would let the comparisons below pass for a label with no height at
    // all.
    ASSERT_GT(line, 0.0f);
    EXPECT_NEAR(label.GetSize().y, line, 0.01f);
    // Only the text changes here. The group has to notice it by the next frame and make the label
    // two lines high.
    text.SetText("Two\nlines");
    Frame();
    EXPECT_NEAR(label.GetSize().y, 2 * line, 0.01f);
}
