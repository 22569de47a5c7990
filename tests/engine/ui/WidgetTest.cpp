// Hit testing, pointer routing and the widgets that react to it.
#include "UiTestSupport.h"

#include "engine/render/DrawList2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <vector>

using namespace Engine;

namespace {

// Sends pointer events to small canvases and checks which element is hit, who claims the pointer
// and how buttons, toggles, toggle groups and scroll views respond. The helpers build a widget
// from an Image, which gives it an area to hit, plus the component under test, and their listeners
// write into variables owned by the test. ScrollView extends the same fixture with a masked list
// that holds one button. Positions are canvas pixels from the bottom-left, so larger y is higher
// up, and a child's position counts from its parent's bottom-left corner.
class Widgets : public UiTest::CanvasFixture {
protected:
    Image& Panel(const char* name, Vec2 centre, Vec2 size, Transform* parent = nullptr)
    {
        return Box(name, centre, size, parent).GetSceneObject().AddComponent<Image>();
    }
    // The listener keeps a reference to `clicks`, so the counter has to live as long as the button
    // can still be clicked.
    Button& MakeButton(const char* name, Vec2 centre, Vec2 size, int& clicks, Transform* parent = nullptr)
    {
        Image& image = Panel(name, centre, size, parent);
        Button& b = image.GetSceneObject().AddComponent<Button>();
        b.OnClick().Add([&clicks] { ++clicks; });
        return b;
    }
    // Builds a 40 x 40 toggle with a 20 x 20 mark in its middle. `changes` is held by reference
    // and receives the new value at each notification, so tests can check both the number of calls
    // and their order.
    Toggle& MakeToggle(const char* name, Vec2 centre, std::vector<bool>& changes)
    {
        Image& image = Panel(name, centre, {40, 40});
        Image& check = Panel("Check", {20, 20}, {20, 20}, &image.GetTransform());
        Toggle& t = image.GetSceneObject().AddComponent<Toggle>();
        t.m_Graphic = &check;
        // Set after the mark is assigned, so that the mark is switched off along with the toggle;
        // tests expect it disabled from the start.
        t.SetIsOnWithoutNotify(false);
        t.OnValueChanged().Add([&changes](bool on) { changes.push_back(on); });
        return t;
    }
    const Graphic* HitAt(Vec2 p) { return canvas->Raycast(p); }
};

} // namespace

TEST_F(Widgets, RaycastFindsTheTopmostTarget)
{
    Image& back = Panel("Back", {300, 300}, {200, 200});                        // 200..400
    // Counted from Back's corner at (200, 200): 200 + 180 = 380 and 200 + 100 = 300.
    Image& child = Panel("Child", {180, 100}, {40, 40}, &back.GetTransform());  // around (380, 300)
    Image& front = Panel("Front", {350, 300}, {200, 200});                      // 250..450, a later sibling
    // Added last and spanning 150..450 both ways, so it lies over the points probed on the panels.
    // If text were a target, it would win each of those hits.
    Text& label = Box("Label", {300, 300}, {300, 300}).GetSceneObject().AddComponent<Text>();
    label.SetText("Over everything, but not a target");

    // x 220 is left of Front's edge at 250, so only Back and the label lie here.
    EXPECT_EQ(HitAt({220, 300}), &back);
    EXPECT_EQ(HitAt({380, 300}), &front) << "the later sibling covers the back panel and its child";
    EXPECT_EQ(HitAt({440, 300}), &front);
    EXPECT_EQ(HitAt({600, 600}), nullptr);

    // Front stays active and enabled but no longer takes hits, which uncovers what lies behind it.
    front.m_RaycastTarget = false;
    EXPECT_EQ(HitAt({380, 300}), &child) << "a child covers its parent";
    EXPECT_EQ(HitAt({440, 300}), nullptr);
    // Disables one component only, so the hit falls through to the parent; deactivating Back's
    // whole object comes next.
    child.SetEnabled(false);
    EXPECT_EQ(HitAt({380, 300}), &back);
    back.GetSceneObject().SetActive(false);
    EXPECT_EQ(HitAt({220, 300}), nullptr);
}

TEST_F(Widgets, ChildrenDrawOverParentsAndMasksClipHits)
{
    Image& parent = Panel("Parent", {300, 300}, {200, 100});
    // Anchored at the parent's bottom-left corner, pivot at the centre: spans 180..240 x 230..270.
    Image& child = Panel("Child", {10, 0}, {60, 40}, &parent.GetTransform());
    EXPECT_EQ(HitAt({210, 260}), &child);
    // y 240 is below the parent's lower edge at 250: without a mask, a child can be hit outside
    // its parent.
    EXPECT_EQ(HitAt({210, 240}), &child);

    parent.GetSceneObject().AddComponent<RectMask>();
    // x 190 is inside the child (180..240) but left of the masked parent, which starts at 200.
    EXPECT_EQ(HitAt({190, 260}), nullptr) << "the part outside the mask is not hit";
    EXPECT_EQ(HitAt({210, 260}), &child);
}

TEST_F(Widgets, RotatedElementsAreHitWhereTheyAreDrawn)
{
    RectTransform& bar = Box("Bar", {640, 300}, {200, 20});
    Image& image = bar.GetSceneObject().AddComponent<Image>();
    // Turned by 90 degrees, the bar covers 630..650 x 200..400 instead of 540..740 x 290..310. The
    // first point below is only inside the turned shape, the second only inside the unturned one.
    bar.SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(HitAt({640, 390}), &image);
    EXPECT_EQ(HitAt({730, 300}), nullptr);
}

TEST_F(Widgets, OnlyHandlersClaimPointers)
{
    int clicks = 0;
    Panel("Decoration", {200, 200}, {100, 100});
    Button& button = MakeButton("Button", {500, 200}, {100, 60}, clicks);
    // Centred at (450 + 50, 170 + 30) = (500, 200), so it covers the button's middle; x 470 below
    // is beside the icon, on the button's own image.
    Panel("Icon", {50, 30}, {30, 30}, &button.GetTransform());   // a graphic inside the button
    Text& label = Box("Label", {800, 200}, {100, 60}).GetSceneObject().AddComponent<Text>();
    label.SetText("HUD");

    EXPECT_FALSE(ui.ClaimsPointer({200, 200})) << "a plain image lets touches through to the game";
    EXPECT_FALSE(ui.ClaimsPointer({800, 200}));
    EXPECT_TRUE(ui.ClaimsPointer({470, 200}));
    EXPECT_TRUE(ui.ClaimsPointer({500, 200})) << "the icon belongs to the button";
    EXPECT_FALSE(Send(PointerPhase::Down, {200, 200}));
    EXPECT_TRUE(Send(PointerPhase::Down, {500, 200}));
    // Nothing lies under (900, 500); the release is claimed because the press was.
    EXPECT_TRUE(Send(PointerPhase::Up, {900, 500})) << "the canvas keeps the pointer it took";
}

TEST_F(Widgets, ButtonClicksOnlyWhenReleasedOverIt)
{
    int clicks = 0;
    Button& b = MakeButton("Button", {400, 300}, {120, 50}, clicks);
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);

    Send(PointerPhase::Down, {400, 300});
    // x 700 is past the button's right edge at 460.
    Send(PointerPhase::Up, {700, 300});
    EXPECT_EQ(clicks, 1) << "released elsewhere";

    b.SetInteractable(false);
    Tap({400, 300});
    EXPECT_EQ(clicks, 1) << "not interactable";
    b.SetInteractable(true);

    // Adds 10 so the total shows which listeners ran: 1 + 1 + 10 = 12.
    const ListenerId second = b.OnClick().Add([&clicks] { clicks += 10; });
    Tap({400, 300});
    EXPECT_EQ(clicks, 12);
    b.OnClick().Remove(second);
    b.GetSceneObject().SetActive(false);
    Tap({400, 300});
    EXPECT_EQ(clicks, 12) << "inactive";
    b.GetSceneObject().SetActive(true);
    // Clicks without any pointer event. Only the first listener is left, so the total goes from 12
    // to 13.
    b.Click();
    EXPECT_EQ(clicks, 13);
}

TEST_F(Widgets, ButtonTintsItsGraphicForHoverAndPress)
{
    int clicks = 0;
    Button& b = MakeButton("Button", {400, 300}, {120, 50}, clicks);
    Graphic& g = *b.GetTargetGraphic();
    g.SetColor(Color{0.2f, 0.4f, 0.6f, 1.0f});
    Send(PointerPhase::Move, {400, 300});
    EXPECT_EQ(g.GetTint(), b.m_HighlightedColor);
    Send(PointerPhase::Down, {400, 300});
    EXPECT_EQ(g.GetTint(), b.m_PressedColor);
    Send(PointerPhase::Up, {400, 300});
    // The pointer is still over the button after the release, so the tint returns to highlighted;
    // it takes the move away to reach normal.
    EXPECT_EQ(g.GetTint(), b.m_HighlightedColor);
    Send(PointerPhase::Move, {900, 300});
    EXPECT_EQ(g.GetTint(), b.m_NormalColor);
    b.SetInteractable(false);
    // The disabled tint applies at once, without waiting for another pointer event.
    EXPECT_EQ(g.GetTint(), b.m_DisabledColor);
    EXPECT_EQ(g.GetColor(), (Color{0.2f, 0.4f, 0.6f, 1.0f})) << "the tint never overwrites the colour";
}

TEST_F(Widgets, TogglesSwitchNotifyAndShowTheirMark)
{
    std::vector<bool> changes;
    Toggle& t = MakeToggle("Toggle", {300, 300}, changes);
    Graphic& check = *t.m_Graphic;
    EXPECT_FALSE(check.IsEnabled());
    Tap({300, 300});
    EXPECT_TRUE(t.IsOn());
    EXPECT_TRUE(check.IsEnabled());
    Tap({300, 300});
    EXPECT_FALSE(t.IsOn());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // Only the listeners are skipped: the state and the mark still change.
    t.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t.IsOn());
    EXPECT_TRUE(check.IsEnabled());
    t.SetIsOn(true);   // no change, no call
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(Widgets, ToggleGroupKeepsOneOn)
{
    std::vector<bool> a, b, c;
    Toggle& ta = MakeToggle("A", {100, 300}, a);
    Toggle& tb = MakeToggle("B", {200, 300}, b);
    Toggle& tc = MakeToggle("C", {300, 300}, c);
    ToggleGroup& group = Box("Group", {0, 0}, {1, 1}).GetSceneObject().AddComponent<ToggleGroup>();
    for (Toggle* t : {&ta, &tb, &tc}) {
        t->SetGroup(&group);
    }
    Tap({100, 300});
    Tap({200, 300});
    EXPECT_FALSE(ta.IsOn());
    EXPECT_TRUE(tb.IsOn());
    EXPECT_FALSE(tc.IsOn());
    // The false comes from B's tap: switching A off through the group notifies A's listeners as a
    // tap on A would.
    EXPECT_EQ(a, (std::vector<bool>{true, false}));
    EXPECT_EQ(b, (std::vector<bool>{true}));
    EXPECT_EQ(group.GetFirstActiveToggle(), &tb);

    // With m_AllowSwitchOff still false, a tap on the only toggle that is on leaves it on.
    Tap({200, 300});
    EXPECT_TRUE(tb.IsOn()) << "the last one on stays on";
    group.m_AllowSwitchOff = true;
    Tap({200, 300});
    EXPECT_FALSE(group.AnyTogglesOn());

    // C goes on first and A second, so the group must switch C off again. C was never tapped,
    // which is why its list of changes is still empty at the end.
    tc.SetIsOnWithoutNotify(true);
    ta.SetIsOnWithoutNotify(true);
    EXPECT_FALSE(tc.IsOn()) << "groups hold even when nobody is told";
    EXPECT_TRUE(c.empty());
}

namespace {

// A 200 x 300 viewport with a 1000-high list, top-aligned.
class ScrollView : public Widgets {
protected:
    // The viewport covers 200..400 x 150..450. With 1000 of content in a height of 300, the list
    // can scroll by 700: the content's anchored y is 0 at the top and 700 at the bottom.
    void SetUp() override
    {
        Widgets::SetUp();
        Image& viewImage = Panel("View", {300, 300}, {200, 300});
        viewport = &static_cast<RectTransform&>(viewImage.GetTransform());
        viewImage.GetSceneObject().AddComponent<RectMask>();
        // Stretched to the viewport's width and hung from its top edge, with the pivot at the top,
        // so a growing anchored y moves the list up.
        content = &Element("Content", viewport, {0, 1}, {1, 1}, {0, 0}, {0, 1000}, {0.5f, 1});
        scroll = &viewImage.GetSceneObject().AddComponent<ScrollRect>();
        scroll->m_Content = content;
        scroll->m_Horizontal = false;
        // Clamped and without inertia, the content stays exactly where a drag or the wheel puts
        // it, so positions can be checked as numbers. The elastic test changes both settings.
        scroll->m_MovementType = ScrollMovement::Clamped;
        scroll->m_Inertia = false;
        item = &MakeButton("Item", {100, -50}, {180, 80}, clicks, content);
        // Box anchors at the bottom-left. Moved to the top-left corner, the item's -50 counts down
        // from the top of the list, which puts its centre at y 450 - 50 = 400.
        static_cast<RectTransform&>(item->GetTransform()).SetAnchors({0, 1}, {0, 1});
        Frame();
    }

    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    Button* item = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(ScrollView, NormalisedPositionsCoverTheScrollRange)
{
    EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 1.0f) << "starts at the top";
    scroll->SetVerticalNormalizedPosition(0.0f);
    // Position 1 is the top and 0 the bottom, so anchored y is (1 - position) * 700: 700 for 0 and
    // 350 for 0.5.
    EXPECT_NEAR(content->GetAnchoredPosition().y, 700.0f, 0.01f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 350.0f, 0.01f);
    EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(content->GetAnchoredPosition().x, 0.0f);
}

TEST_F(ScrollView, DraggingScrollsAndCancelsTheClick)
{
    // The item spans y 360..440 on screen, just under the viewport's top edge at 450.
    Send(PointerPhase::Down, {300, 380});
    Send(PointerPhase::Move, {300, 400});
    Send(PointerPhase::Move, {300, 500});
    Send(PointerPhase::Up, {300, 500});
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    // 500 - 380 = 120: the distance counts from the press, not from the point where the threshold
    // was crossed.
    EXPECT_NEAR(content->GetAnchoredPosition().y, 120.0f, 0.01f) << "dragged up by 120 once past the threshold";
    EXPECT_FALSE(item->IsPressed());

    // Clamped: pulling the top of the list down stops at the top.
    Send(PointerPhase::Down, {300, 300});
    // Pulls 200 down when only 120 has been scrolled, so the content stops at 0 instead of
    // reaching -80.
    Send(PointerPhase::Move, {300, 100});
    Send(PointerPhase::Up, {300, 100});
    EXPECT_NEAR(content->GetAnchoredPosition().y, 0.0f, 0.01f);

    Frame();
    // With the list back at the top, the item again covers y 360..440, and 380 is on it.
    Tap({300, 380});
    EXPECT_EQ(clicks, 1) << "a tap on the item still clicks";
}

TEST_F(ScrollView, WheelScrollsBySensitivityWithinRange)
{
    scroll->m_ScrollSensitivity = 40;
    PointerEvent wheel;
    wheel.phase = PointerPhase::Scroll;
    wheel.position = {300, 300};
    wheel.scroll = {0, -2};   // towards the user: further down the list
    EXPECT_TRUE(ui.HandlePointer(wheel));
    EXPECT_NEAR(content->GetAnchoredPosition().y, 80.0f, 0.01f);
    // 10 steps of 40 would move the list 400 up, but only 80 has been scrolled.
    wheel.scroll = {0, 10};
    ui.HandlePointer(wheel);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 0.0f, 0.01f) << "never past the top";
    // x 900 is right of the viewport, which ends at 400.
    wheel.position = {900, 300};
    EXPECT_FALSE(ui.HandlePointer(wheel)) << "outside the view";
}

TEST_F(ScrollView, ElasticOvershootSpringsBackAndInertiaGlides)
{
    scroll->m_MovementType = ScrollMovement::Elastic;
    scroll->m_Inertia = true;
    Send(PointerPhase::Down, {300, 300});
    Send(PointerPhase::Move, {300, 100});   // 200 down, past the top
    const float overshoot = content->GetAnchoredPosition().y;
    EXPECT_LT(overshoot, 0.0f);
    EXPECT_GT(overshoot, -200.0f) << "stretched less than dragged";
    Send(PointerPhase::Up, {300, 100});
    // 120 steps of 1/60 s give the spring two seconds to bring the list back to its top edge.
    for (int i = 0; i < 120; ++i) {
        Frame();
    }
    EXPECT_NEAR(content->GetAnchoredPosition().y, 0.0f, 0.5f);

    // A quick upward flick keeps the list moving after release.
    Send(PointerPhase::Down, {300, 200});
    // Moves 20 per frame, which is 1200 units per second of game time. The world steps between the
    // moves, so the drag has a speed to carry on with; moves sent without a step would take no
    // game time.
    for (int i = 1; i <= 6; ++i) {
        Send(PointerPhase::Move, {300, 200.0f + 20.0f * static_cast<float>(i)});
        Frame();
    }
    Send(PointerPhase::Up, {300, 320});
    // Read after the release and before the next frame, so that the growth checked below comes
    // from gliding, not from the drag.
    const float released = content->GetAnchoredPosition().y;
    Frame();
    Frame();
    EXPECT_GT(content->GetAnchoredPosition().y, released + 1.0f);
}
