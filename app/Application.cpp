#include "Application.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"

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

// The window for a run with graphics. The renderer draws into its GL context.
class Window {
public:
    bool Open()
    {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            Engine::Log::Error("Cannot start video: {}", SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_window = SDL_CreateWindow("Fivefold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 600,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            Engine::Log::Error("Cannot open the window: {}", SDL_GetError());
            return false;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            Engine::Log::Error("Cannot create an OpenGL 3.3 context: {}", SDL_GetError());
            return false;
        }
        return true;
    }

    ~Window()
    {
        if (m_context) SDL_GL_DeleteContext(m_context);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    // Returns false when the player closed the window.
    bool PumpEvents(Engine::World& world)
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                return false;
            }
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.NotifyFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world.NotifyFocus(false);
            }
        }
        return true;
    }

    void Present(const Engine::TimeState& time)
    {
        SDL_GL_SetSwapInterval(time.vSyncCount > 0 ? 1 : 0);
        SDL_GL_SwapWindow(m_window);
    }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

} // namespace

int Run(const Options& options)
{
    Engine::AssetStore::SetMainRoot(options.assetsDir.empty() ? FIVEFOLD_ASSETS_DIR : options.assetsDir);
    Engine::RegisterEngineTypes(Engine::TypeRegistry::Get());

    std::unique_ptr<Window> window;
    if (!options.Headless()) {
        if (!HasDisplay()) {
            Engine::Log::Error("No display found. To play without a window, run headless:\n"
                               "  fivefold -batchmode -nographics --frames 600");
            return 2;
        }
        window = std::make_unique<Window>();
        if (!window->Open()) {
            return 2;
        }
    }

    int exitCode = 0;
    {
        Engine::World world;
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
                if (!window->PumpEvents(world)) {
                    break;
                }
                const auto now = Clock::now();
                delta = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            world.Step(delta);
            if (window) {
                window->Present(world.GetTime());
                const int fps = world.GetTime().targetFrameRate;
                if (fps > 0) {
                    const auto frameEnd = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                    std::this_thread::sleep_until(frameEnd);
                }
            }
        }
    }
    return exitCode;
}

} // namespace App
