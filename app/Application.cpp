#include "Application.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#ifndef FIVEFOLD_ASSETS_DIR
#define FIVEFOLD_ASSETS_DIR "assets"
#endif

namespace App {

namespace {

constexpr const char* LaunchScene = "Scenes/Launch";
constexpr float HeadlessFrameDelta = 1.0f / 60.0f;

bool HasDisplay()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) {
        return true;   // offscreen, kmsdrm, ...: SDL knows what it is doing
    }
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

int Run(const Options& options)
{
    Engine::AssetStore::SetMainRoot(options.assetsDir.empty() ? FIVEFOLD_ASSETS_DIR : options.assetsDir);
    Engine::RegisterEngineTypes(Engine::TypeRegistry::Get());

    // Graphics: the window and its renderer outlive the world that draws through them.
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::Renderer> renderer;
    if (!options.Headless()) {
        if (!HasDisplay()) {
            Engine::Log::Error("No display found. To play without a window, run headless:\n"
                               "  fivefold -batchmode -nographics --frames 600");
            return 2;
        }
        window = std::make_unique<Engine::Window>();
        if (!window->Open({})) {
            return 2;
        }
        renderer = std::make_unique<Engine::Renderer>(*window);
        if (!renderer->Initialize()) {
            return 2;
        }
    } else if (!options.screenshot.empty()) {
        Engine::Log::Warning("--screenshot needs graphics; a headless run draws nothing");
    }

    int exitCode = 0;
    {
        // Headless runs lay out and hit-test the UI too; only drawing is skipped.
        Engine::UiSystem ui;
        Engine::World world;
        world.AddSystem(ui);
        if (renderer) {
            renderer->SetOverlay(&ui);
            world.AddSystem(*renderer);   // after the UI: layout, then drawing
        }
        Engine::SceneManager scenes(world, Engine::AssetStore::Main());
        const std::string sceneName = options.scene.empty() ? LaunchScene : options.scene;
        Engine::Scene* scene = scenes.LoadScene(sceneName);
        if (!scene) {
            Engine::Log::Error("The launch scene '{}' could not be opened", sceneName);
            return 1;
        }
        world.SetActiveScene(*scene);

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        for (std::int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
            float delta = HeadlessFrameDelta;
            if (window) {
                SDL_Event e;
                while (window->PollEvent(e)) {
                    if (e.type == SDL_WINDOWEVENT) {
                        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.NotifyFocus(true);
                        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world.NotifyFocus(false);
                    }
                    // The canvas sees pointers first. The game's input (engine/input) takes the
                    // rest when it joins the loop: pass it every event after the UI, with
                    //   input.SetPointerClaimFilter([&ui](Engine::Vec2 p) {
                    //       return ui.ClaimsPointer(Engine::Screen::FromWindowPoint(p.x, p.y)); });
                    // so its touch controls leave alone the presses that land on widgets.
                    ui.HandleEvent(e);
                }
                if (window->QuitRequested()) {
                    break;
                }
                const auto now = Clock::now();
                delta = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            world.Step(delta);
            if (window) {
                window->Present(world.GetTime().vSyncCount);
                const int fps = world.GetTime().targetFrameRate;
                if (fps > 0) {
                    const auto frameEnd = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                    std::this_thread::sleep_until(frameEnd);
                }
            }
        }
        if (renderer && !options.screenshot.empty() && !renderer->Screenshot(options.screenshot)) {
            exitCode = 1;
        }
    }
    return exitCode;
}

} // namespace App
