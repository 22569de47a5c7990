// UI cost per frame: layout of a full screen, its draw list, and hit tests.
#include "AllocReport.h"

#include "engine/core/World.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Engine;

namespace {

// A list screen of 200 widgets: 40 rows (a horizontal group of an icon, a name, a score and a
// button) in a vertical group sized by a fitter inside a scroll view.
struct Screen200 {
    World world;
    // Points at a component of an object in `world`, so it is good only as long as this struct
    // lives.
    Canvas* canvas = nullptr;

    Screen200()
    {
        Screen::Set(1280, 600);
        RectTransform& root = UiObjects::Create(world, "Canvas");
        canvas = &root.GetSceneObject().AddComponent<Canvas>();
        RectTransform& view = UiObjects::Create(world, "View", &root);
        view.SetAnchors({0, 0}, {1, 1});
        // The anchors span the whole canvas, so the size is relative to it: 100 less than the
        // parent on each axis.
        view.SetSizeDelta({-100, -100});
        view.GetSceneObject().AddComponent<Image>().SetColor(Color{0, 0, 0, 0.5f});
        view.GetSceneObject().AddComponent<RectMask>();
        RectTransform& content = UiObjects::Create(world, "Content", &view);
        content.SetAnchors({0, 1}, {1, 1});
        // The pivot lies on the edge the content is anchored to, so the height the fitter sets
        // extends from the top of the view.
        content.SetPivot({0.5f, 1});
        auto& list = content.GetSceneObject().AddComponent<VerticalLayoutGroup>();
        list.m_ChildControlWidth = true;
        list.m_ChildControlHeight = true;
        // Rows keep their preferred height instead of sharing out spare space. Without padding the
        // content comes to 40 * 48 + 39 * 4 = 2076, far taller than the view, so there is
        // something to scroll and to mask.
        list.m_ChildForceExpandHeight = false;
        list.m_Spacing = 4;
        content.GetSceneObject().AddComponent<ContentSizeFitter>().m_VerticalFit = FitMode::PreferredSize;
        auto& scroll = view.GetSceneObject().AddComponent<ScrollRect>();
        scroll.m_Content = &content;
        for (int i = 0; i < 40; ++i) {
            RectTransform& row = UiObjects::Create(world, "Row", &content);
            auto& h = row.GetSceneObject().AddComponent<HorizontalLayoutGroup>();
            h.m_ChildControlWidth = true;
            h.m_ChildControlHeight = true;
            h.m_Spacing = 8;
            row.GetSceneObject().AddComponent<LayoutElement>().m_PreferredHeight = 48;
            RectTransform& icon = UiObjects::Create(world, "Icon", &row);
            icon.GetSceneObject().AddComponent<Image>();
            icon.GetSceneObject().AddComponent<LayoutElement>().m_PreferredWidth = 48;
            RectTransform& name = UiObjects::Create(world, "Name", &row);
            name.GetSceneObject().AddComponent<Text>().SetText("Player " + std::to_string(i));
            RectTransform& score = UiObjects::Create(world, "Score", &row);
            // Gives 0, 37, 74, 11 and so on: 40 different scores of one or two digits, so the
            // texts are not all of one length.
            score.GetSceneObject().AddComponent<Text>().SetText(std::to_string(i * 37 % 100));
            RectTransform& button = UiObjects::Create(world, "Select", &row);
            button.GetSceneObject().AddComponent<Image>();
            button.GetSceneObject().AddComponent<Button>();
        }
        // Leaves the layout up to date, which BM_UI_LayoutUnchanged relies on: its first timed
        // update must already find nothing to do.
        world.Step(1.0f / 60.0f);
        canvas->UpdateLayout();
    }
    ~Screen200() { Screen::Set(Screen::DefaultWidth, Screen::DefaultHeight); }
};

} // namespace

// The full pass over the screen; the difference from BM_UI_LayoutUnchanged is what a change to the
// layout costs.
static void BM_UI_LayoutRebuild(benchmark::State& state)
{
    Screen200 screen;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        // Needed in every iteration, since the update before it left the layout current and the
        // next would otherwise skip the pass.
        screen.canvas->MarkLayoutDirty();
        screen.canvas->UpdateLayout();
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_UI_LayoutRebuild)->Unit(benchmark::kMicrosecond);

// A frame's layout when nothing changed: the layout components' settings are looked at, no pass.
static void BM_UI_LayoutUnchanged(benchmark::State& state)
{
    Screen200 screen;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        screen.canvas->UpdateLayout();
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_UI_LayoutUnchanged)->Unit(benchmark::kMicrosecond);

// The layout is never marked dirty here, so the time is that of producing the geometry, without a
// layout pass.
static void BM_UI_DrawList(benchmark::State& state)
{
    Screen200 screen;
    DrawList2D list;
    list.Clear();
    screen.canvas->BuildDrawList(list);   // warm: buffers take their size
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        // Empties the list so that it holds one frame's geometry; the triangle count below is then
        // that of a single build.
        list.Clear();
        screen.canvas->BuildDrawList(list);
        benchmark::DoNotOptimize(list.GetVertices().data());
    }
    AllocCounter::Report(state, before);
    state.counters["triangles"] = static_cast<double>(list.GetIndices().size() / 3);
}
BENCHMARK(BM_UI_DrawList)->Unit(benchmark::kMicrosecond);

static void BM_UI_HitTest(benchmark::State& state)
{
    Screen200 screen;
    const auto before = AllocCounter::Count();
    float y = 100.0f;
    for (auto _ : state) {
        // Walks down 7 at a time from 107 to 541, then starts again at 100. The step does not
        // divide the row pitch of 52, so successive tests land at different places within a row.
        y = y > 540.0f ? 100.0f : y + 7.0f;
        benchmark::DoNotOptimize(screen.canvas->ClaimsPoint({700.0f, y}));
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_UI_HitTest);
