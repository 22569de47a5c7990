// The canvas lays out again after a change to anything the layout reads, and only then.
#include "UiTestSupport.h"

#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <functional>

using namespace Engine;
using UiTest::ScreenRect;

namespace {

// Gives each case the same small tree. Build makes and settles it, and TakeDown clears it so that
// Build can run again within one test.
class LayoutChanges : public UiTest::CanvasFixture {
protected:
    void SetUp() override
    {
        // The base set-up must come first, because Build adds elements and runs a frame through
        // the base fixture.
        CanvasFixture::SetUp();
        Build();
    }

    // The screen: a list (group and fitter) of a label and an icon, and a free element.
    void Build()
    {
        // After the name and parent, the arguments are minimum anchor, maximum anchor, anchored
        // position, size and an optional pivot, which is the centre when left out.
        list = &Element("List", nullptr, {0, 0}, {0, 0}, {0, 0}, {300, 400}, {0, 0});
        group = &list->GetSceneObject().AddComponent<VerticalLayoutGroup>();
        group->m_ChildControlHeight = true;
        fitter = &list->GetSceneObject().AddComponent<ContentSizeFitter>();
        label = &Element("Label", list, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        text = &label->GetSceneObject().AddComponent<Text>();
        text->SetText("Score");
        icon = &Element("Icon", list, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        image = &icon->GetSceneObject().AddComponent<Image>();
        element = &icon->GetSceneObject().AddComponent<LayoutElement>();
        element->m_PreferredHeight = 40;
        free = &Element("Free", nullptr, {1, 1}, {1, 1}, {-10, -10}, {50, 50});
        // Settles the new tree. Without this frame the pending first layout would be counted
        // against the case, and even "nothing" would appear to lay out.
        Frame();
    }

    void TakeDown()
    {
        // Destroying child 0 takes it off the root at once, so the count falls on each pass. A
        // deferred destroy would keep this loop running forever.
        while (root->GetChildCount() > 0) {
            world.DestroyImmediate(root->GetChild(0)->GetSceneObject());
        }
        // Cases change the screen size and the scaling mode, which live outside the destroyed
        // elements and would otherwise carry over into the next case.
        canvas->m_ScaleWithScreenSize = true;
        Screen::Set(1280, 600);
    }

    // These pointers dangle after TakeDown until Build assigns them again.
    RectTransform* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
    RectTransform* label = nullptr;
    Text* text = nullptr;
    RectTransform* icon = nullptr;
    Image* image = nullptr;
    LayoutElement* element = nullptr;
    RectTransform* free = nullptr;
    // Handed to the image by address, so it has to last as long as the image uses it.
    Sprite sprite{nullptr, Vec4(0, 0, 32, 16)};
};

} // namespace

TEST_F(LayoutChanges, AChangeOfEachKindLaysOutAgainAndNoChangeDoesNot)
{
    struct Case {
        const char* name;
        // The lambdas capture this rather than the pointers, so each one reads the members as the
        // latest Build left them.
        std::function<void()> change;
        bool laysOut;
    } cases[] = {
        {"nothing", [] {}, false},
        {"size in a group", [this] { label->SetSizeDelta({60, 50}); }, true},
        {"size of a group", [this] { list->SetSizeDelta({250, 400}); }, true},
        {"the same size in a group", [this] { label->SetSizeDelta(label->m_SizeDelta); }, false},
        {"anchors in a group", [this] { label->SetAnchors({0, 0}, {1, 1}); }, true},
        {"pivot in a group", [this] { icon->SetPivot({0, 0}); }, true},
        {"anchored position of a free element, placed at once", [this] { free->SetAnchoredPosition({-20, -10}); }, false},
        {"size of a free element, placed at once", [this] { free->SetSizeDelta({60, 50}); }, false},
        {"anchors of a free element with a child", [this] {
             // The child is added and settled first, so that only the anchor change is left to
             // count. With a child below it, the element's new rectangle needs a layout pass,
             // unlike the childless cases above.
             UiObjects::Create(world, "Child", free);
             Frame();
             free->SetAnchors({1, 0}, {1, 0});
         }, true},
        {"a rectangle field written directly, then marked", [this] {
             // A plain field write does not go through the setter, so the mark has to follow it by
             // hand.
             label->m_SizeDelta = {70, 70};
             label->MarkLayoutDirty();
         }, true},
        {"a local position moved directly", [this] { free->SetLocalPosition(free->GetLocalPosition() + Vec3(3, 0, 0)); }, false},
        {"element deactivated", [this] { icon->GetSceneObject().SetActive(false); }, true},
        {"element activated", [this] {
             // The frame in between absorbs the layout caused by deactivation, leaving only the
             // activation to be counted.
             icon->GetSceneObject().SetActive(false);
             Frame();
             icon->GetSceneObject().SetActive(true);
         }, true},
        {"graphic disabled", [this] { text->SetEnabled(false); }, true},
        {"layout element disabled", [this] { element->SetEnabled(false); }, true},
        {"component added", [this] { label->GetSceneObject().AddComponent<LayoutElement>(); }, true},
        {"component destroyed", [this] { world.DestroyImmediate(*element); }, true},
        {"element created", [this] { UiObjects::Create(world, "New", list); }, true},
        {"element destroyed", [this] { world.DestroyImmediate(icon->GetSceneObject()); }, true},
        {"element reparented", [this] { free->SetParent(list, false); }, true},
        {"sibling order", [this] { icon->SetSiblingIndex(0); }, true},
        {"text", [this] { text->SetText("Scores"); }, true},
        {"the same text", [this] { text->SetText("Score"); }, false},
        {"sprite", [this] { image->SetSprite(&sprite); }, true},
        {"colour (drawing only)", [this] { image->SetColor(Color(1, 0, 0, 1)); }, false},
        {"layout element setting", [this] { element->m_PreferredHeight = 50; }, true},
        {"group setting", [this] { group->m_Spacing = 4; }, true},
        {"fitter setting", [this] { fitter->m_VerticalFit = FitMode::PreferredSize; }, true},
        {"screen size", [] { Screen::Set(1600, 600); }, true},
        {"canvas scaling", [this] { canvas->m_ScaleFactor = 2.0f; canvas->m_ScaleWithScreenSize = false; }, true},
        {"canvas marked", [this] { canvas->MarkLayoutDirty(); }, true},
    };
    for (const Case& c : cases) {
        TakeDown();
        Build();
        c.change();
        // Read after the change, so layouts run by a Frame inside the change itself are left out
        // of the difference.
        const std::uint32_t changed = canvas->GetLayoutCount();
        Frame();
        EXPECT_EQ(canvas->GetLayoutCount() - changed, c.laysOut ? 1u : 0u) << c.name;
        // Two idle frames must add nothing, which shows that the layout clears its own dirty state
        // and does not mark itself again.
        Frame();
        Frame();
        EXPECT_EQ(canvas->GetLayoutCount() - changed, c.laysOut ? 1u : 0u) << c.name << ": laid out again unchanged";
        // What was skipped was not needed: a layout from scratch moves nothing.
        const Rect before[] = {ScreenRect(*list), ScreenRect(*free), ScreenRect(*label)};
        // Forces a full layout to compare against. If a case expected to skip had really needed
        // one, a rectangle would move here. The list, the free element and the label are measured
        // because they survive every case, while the icon is destroyed in one.
        canvas->MarkLayoutDirty();
        Frame();
        const Rect after[] = {ScreenRect(*list), ScreenRect(*free), ScreenRect(*label)};
        for (int i = 0; i < 3; ++i) {
            // Compared exactly: the same inputs laid out twice must give the same numbers, without
            // drift.
            EXPECT_EQ(before[i].x, after[i].x) << c.name << " element " << i;
            EXPECT_EQ(before[i].y, after[i].y) << c.name << " element " << i;
            EXPECT_EQ(before[i].width, after[i].width) << c.name << " element " << i;
            EXPECT_EQ(before[i].height, after[i].height) << c.name << " element " << i;
        }
    }
}

TEST_F(LayoutChanges, AChangeBetweenFramesIsLaidOutBeforeAHitTest)
{
    // A press lands where the element is now, not where the last frame left it.
    Image& button = free->GetSceneObject().AddComponent<Image>();
    // Settles the element at the top-right corner first. It is 50 wide and centred on (1270, 590),
    // so it covers x from 1245 and y from 565.
    Frame();
    free->SetAnchors({0, 0}, {0, 0});
    free->SetAnchoredPosition({100, 100});
    // No frame runs after the move, so the hit test itself has to bring the layout up to date. The
    // button is now centred on (100, 100).
    EXPECT_EQ(canvas->Raycast({100, 100}), &button);
    // This point lay inside the old rectangle and would still hit if stale positions were used.
    EXPECT_EQ(canvas->Raycast({1250, 570}), nullptr);
}
