// CPU cost of drawing: gathering, culling and batching mesh renderers, and whole frames.
#include "AllocReport.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

// A field of `count` primitives around a camera: most in view, some behind it, five colours,
// every mesh kind, a few blended effects.
void BuildField(World& world, int count)
{
    SceneObject& camera = world.CreateObject("Camera");
    camera.GetTransform().SetPosition({0, 5, -20});
    camera.GetTransform().SetEulerAngles({10, 0, 0});
    camera.AddComponent<Camera>();
    world.CreateObject("Sun").AddComponent<Light>();
    const Color colours[5] = {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::Gray};
    for (int i = 0; i < count; ++i) {
        SceneObject& o = world.CreateObject("Thing");
        // The grid has 25 columns 2 units apart, x from -25 to 23, and only the row count follows
        // `count`: 500 objects make 20 rows, z from -8 to 30.
        const float x = static_cast<float>(i % 25) * 2.0f - 25.0f;
        const float z = static_cast<float>(i / 25) * 2.0f - 8.0f;
        o.GetTransform().SetPosition({x, 0.5f, z});
        o.GetTransform().SetEulerAngles({0, static_cast<float>(i * 17 % 360), 0});
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.m_Mesh = static_cast<MeshKind>(i % MeshKindCount);
        r.m_Color = colours[i % 5];
        // With 500 objects this picks ten. As 50 is a multiple of both 25 and 5, they all stand in
        // the first column and are red.
        if (i % 50 == 0) {
            r.m_Mode = RenderMode::Additive;
        }
    }
}

} // namespace

// Times the CPU side alone: no window or renderer is made, and the same unchanged scene is queued
// each time, so the iterations do equal work.
static void BM_Render_Submit(benchmark::State& state)
{
    Screen::Set(1280, 600);
    World world;
    BuildField(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60.0f);
    const Camera& camera = *Camera::Main();
    RenderQueue queue;
    queue.Build(CameraView::Of(camera, camera.GetAspect()), EnabledList<MeshRenderer>::Items());   // warm
    // Read after the warm build, so that buffers growing for the first time stay out of the
    // reported allocations.
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        queue.Build(CameraView::Of(camera, camera.GetAspect()), EnabledList<MeshRenderer>::Items());
        benchmark::DoNotOptimize(queue.GetInstances().data());
    }
    AllocCounter::Report(state, before);
    state.counters["batches"] = static_cast<double>(queue.GetBatches().size());
    state.counters["drawn"] = static_cast<double>(queue.GetInstances().size());
    // Counts the renderers handed to the queue, 500 per iteration, whether or not culling keeps
    // them.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Render_Submit)->Arg(500);

// A whole frame through the GL driver (offscreen, tiny target so rasterising costs little).
static void BM_Render_Frame(benchmark::State& state)
{
    Window window;
    WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.hidden = true;
    if (!window.Open(settings)) {
        state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
        // SkipWithError only marks the run as failed; the return keeps the code below from using a
        // window that did not open.
        return;
    }
    Renderer renderer(window);
    if (!renderer.Initialize({0})) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    {
        // The block ends the world while the renderer registered with it is still alive, and
        // before the screen size is put back.
        World world;
        world.AddSystem(renderer);
        BuildField(world, static_cast<int>(state.range(0)));
        // These frames run before the timing and the allocation count, so that one-off work on the
        // first frames is not measured.
        for (int i = 0; i < 3; ++i) {
            world.Step(1.0f / 60.0f);
        }
        const auto before = AllocCounter::Count();
        for (auto _ : state) {
            world.Step(1.0f / 60.0f);
        }
        AllocCounter::Report(state, before);
        state.counters["drawCalls"] = renderer.GetStats().drawCalls;
    }
    Screen::Set(Screen::DefaultWidth, Screen::DefaultHeight);
}
BENCHMARK(BM_Render_Frame)->Arg(500)->Unit(benchmark::kMicrosecond);
