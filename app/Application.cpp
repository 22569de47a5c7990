#include "Application.h"

#include "CameraViews.h"
#include "DevOverlay.h"
#include "EventTrace.h"
#include "GameSetup.h"
#include "MatchLimit.h"
#include "MatchResult.h"
#include "PointerCapture.h"
#include "RunSummary.h"
#include "StateSnapshot.h"

#include "src/bots/AutopilotDevice.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/OutputFile.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiSystem.h"
#include "src/bots/BotSkill.h"
#include "src/bots/RoundNpcAgent.h"
#include "src/core/Random.h"
#include "src/game/GameData.h"
#include "src/game/MapManager.h"
#include "src/ui/UIManager.h"

#include <SDL.h>
#include <fmt/format.h>


#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#ifndef FIVEFOLD_ASSETS_DIR
#define FIVEFOLD_ASSETS_DIR "assets"
#endif

namespace App {

namespace {

// The game's first scene: managers, UI and the camera. It starts the first match by itself.
constexpr const char* LaunchScene = "Scenes/Base";
constexpr float HeadlessFrameDelta = 1.0f / 60.0f;

bool HasDisplay()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) {
        return true;   // offscreen, kmsdrm, ...: SDL knows what it is doing
    }
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Preferences and the log file live in the data directory. Without the standard one the game
// still runs, with preferences kept in memory; a folder named with --data-dir that cannot be
// used stops the run instead, since the progress of that run would be lost at exit.
bool OpenDataDirectory(const Options& options)
{
    if (!options.dataDir.empty()) {
        Engine::DataDirectory::SetOverride(options.dataDir);
    }
    const std::string dir = Engine::DataDirectory::Path();
    if (dir.empty()) {
        if (!options.dataDir.empty()) {
            return false;   // DataDirectory logged why
        }
        Engine::Log::Warning("No data directory: preferences are kept in memory for this run");
        return true;
    }
    Engine::Log::OpenFile(dir + "/fivefold.log");
    Engine::PreferenceStore::Instance().Open(dir);
    return true;
}

// Ctrl-C, a termination request or a hang-up ends the run at the next frame boundary, so the
// state file, the trace and the recording are still written whole. A second signal ends the
// process at once; the outputs not yet in place are removed rather than left half written.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> g_stopSignal{0};

extern "C" void OnStopSignal(int signal)
{
    int none = 0;
    if (g_stopSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed)) {
        return;
    }
    Engine::OutputFile::RemovePartFilesNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void CatchStopSignals()
{
    g_stopSignal.store(0, std::memory_order_relaxed);
    for (const int signal : StopSignals) {
        std::signal(signal, OnStopSignal);
    }
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

// The exit status and the one line that says why, for a run that did not simply end.
struct Failure {
    int code = 0;
    std::string reason;
};

// When several things went wrong the most serious is told: lost outputs, then the map, then
// other assets, then a stop by signal.
Failure JudgeRun(bool outputsWritten, bool mapFailed, std::size_t assetProblems, int stopSignal)
{
    if (!outputsWritten) return {1, "an output file could not be written (see above)"};
    if (mapFailed) return {4, "the map did not load (see above)"};
    if (assetProblems > 0) {
        return {3, fmt::format("{} asset problem{} during the run (see above)", assetProblems, assetProblems == 1 ? "" : "s")};
    }
    if (stopSignal) return {128 + stopSignal, fmt::format("stopped by {} (signal {})", SignalName(stopSignal), stopSignal)};
    return {};
}

int ExitWithReason(int code, const std::string& reason)
{
    std::fprintf(stderr, "fivefold: %s\n", reason.c_str());
    return code;
}

// The run's map, weapon and bot skill choices (none of them saved). False with `error` naming
// what the assets offer when a map or weapon name is not among them.
bool ApplyRunChoices(const Options& options, std::string& error)
{
    Controller::Bots::BotSkillProfile::SetOverride(options.skill);
    Game::MapManager::PinMap(options.map);
    if (!options.map.empty()) {
        std::string known;
        bool found = false;
        for (const Game::MapData* map : Engine::AssetStore::Main().LoadAll<Game::MapData>("Maps/")) {
            found = found || map->GetName() == options.map;
            known += (known.empty() ? "" : ", ") + map->GetName();
        }
        if (!found) {
            error = fmt::format("--map: no map named '{}' (the maps: {})", options.map, known);
            return false;
        }
    }
    Game::GameData::RestrictWeapons(options.weapon);
    if (!options.weapon.empty()) {
        const Game::GameData* data = Game::GameData::Main();
        if (!data || data->Weapons().empty()) {
            Game::GameData::RestrictWeapons({});
            std::string known;
            for (const auto* weapon : data ? data->Weapons() : std::vector<const Controller::Items::WeaponModel*>{}) {
                known += (known.empty() ? "" : ", ") + weapon->GetName();
            }
            error = fmt::format("--weapon: no weapon named '{}' (the weapons: {})", options.weapon, known);
            return false;
        }
    }
    return true;
}

std::uint64_t SeedFor(const Options& options)
{
    if (options.seed) {
        return *options.seed;
    }
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// A full-screen ad takes the keyboard, the mouse and the pads' buttons as well as the pointers
// its window claims. Releases and stick moves still reach the game, so that nothing stays held
// behind the ad.
bool IsAdPresenting()
{
    const Engine::Ads::IAdSurface* surface = Engine::Ads::AdMediation::Local().Surface();
    return surface && surface->IsPresenting();
}

bool IsPressOrPointerMove(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERBUTTONDOWN: return true;
    default: return false;
    }
}

// F8: the developer's switch between offline and online, to see the no-connection popup come
// and go while playing.
void ToggleConnection()
{
    using Engine::Device::ReachabilityOverride;
    const bool online = Engine::Device::GetInternetReachability() != Engine::Device::Reachability::NotReachable;
    Engine::Device::SetReachabilityOverride(online ? ReachabilityOverride::Offline : ReachabilityOverride::Online);
    Engine::Log::Info("Developer key: the device is now {}", online ? "offline" : "online");
}

} // namespace

// The maps' meshes baked by the build: FIVEFOLD_NAVMESH_DIR, else "navmesh" next to or above
// bin/. Empty (bake every map on load) when there is none.
std::string BakedNavMeshFolder()
{
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("FIVEFOLD_NAVMESH_DIR"); env && *env) {
        candidates.emplace_back(env);
    }
    if (char* base = SDL_GetBasePath()) {
        const std::string dir = base;   // ends with a separator
        SDL_free(base);
        candidates.push_back(dir + "navmesh");
        candidates.push_back(dir + "../navmesh");
    }
    for (const std::string& folder : candidates) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) {
            return folder;
        }
    }
    return {};
}

int Run(const Options& options, const std::vector<std::string>& arguments)
{
    const auto wallStart = std::chrono::steady_clock::now();
    CatchStopSignals();
    Engine::Device::SetCommandLine(arguments);
    if (options.offline) {
        Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Offline);
    } else if (options.online || options.Headless()) {
        // A headless run does not depend on the host's network: its ads behave alike everywhere.
        Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Online);
    }
    Engine::Ads::AdMediation::SetOverrides({options.adsFailRate, options.adsLoadSeconds});
    Controller::Bots::RoundNpcAgent::SetAllIdle(options.idleBots);
    if (!OpenDataDirectory(options)) {
        return 2;
    }
    Engine::AssetStore::SetMainRoot(options.assetsDir.empty() ? FIVEFOLD_ASSETS_DIR : options.assetsDir);
    RegisterAllTypes();
    ResetDomains();
    if (std::string error; !ApplyRunChoices(options, error)) {
        return ExitWithReason(2, error);
    }
    const std::uint64_t seed = SeedFor(options);
    Corekit::Random::Seed(seed);

    // Graphics: the window and its renderer outlive the world that draws through them.
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::Renderer> renderer;
    if (!options.Headless()) {
        if (!HasDisplay()) {
            Engine::Log::Error("No display found. To play without a window, run headless:\n"
                               "  {} -batchmode -nographics --matches 1",
                               options.programPath.empty() ? "fivefold" : options.programPath);
            return 2;
        }
        window = std::make_unique<Engine::Window>();
        Engine::WindowSettings settings;
        if (options.windowWidth > 0) {
            settings.width = options.windowWidth;
            settings.height = options.windowHeight;
        }
        if (!window->Open(settings)) {
            return 2;
        }
        if (options.fullscreen && SDL_SetWindowFullscreen(window->GetSdlWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            Engine::Log::Warning("Cannot cover the display ({}): the game plays in a window", SDL_GetError());
        }
        renderer = std::make_unique<Engine::Renderer>(*window);
        if (!renderer->Initialize()) {
            return 2;
        }
    }

    EventTrace trace;
    if (!options.tracePath.empty() && !trace.Open(options.tracePath)) {
        return 2;
    }

    bool outputsWritten = true;
    bool mapFailed = false;
    {
        // Systems outlive the world they are added to. Headless runs lay out and hit-test the UI
        // and run every system but drawing; audio stays silent.
        Engine::Input input;
        // Seeded from the run so that the same seed plays the same match; a replay stands in for it.
        Controller::Bots::AutopilotDevice autopilot(seed ^ 0x6175746f70696c6fULL);
        Engine::Audio audio(options.Headless() ? Engine::Audio::Mode::Silent : Engine::Audio::Mode::Device);
        Engine::Tweens tweens;
        Engine::AnimationSystem animation;
        CameraViews views;   // characters no camera sees are posed every other frame
        animation.SetViews(&views);
        Engine::UiSystem ui;
        DevOverlay overlay;
        Engine::World world;
        world.AddSystem(input);
        Engine::PhysicsWorld physics(world);
        if (const auto* matrix = Engine::AssetStore::Main().Load<Engine::LayerCollisionMatrix>(Engine::LayerCollisionMatrix::AssetPath)) {
            physics.SetLayerCollisionMatrix(*matrix);
        }
        Engine::SceneManager scenes(world, Engine::AssetStore::Main());
        scenes.SetWaitForBuilds(options.Headless());   // reproducible seeded runs
        Engine::NavigationSystem navigation(world, &scenes, BakedNavMeshFolder());   // before any map scene loads
        world.AddSystem(tweens);
        world.AddSystem(animation);
        world.AddSystem(overlay);
        world.AddSystem(ui);
        if (renderer) {
            renderer->SetOverlay(&ui);
            world.AddSystem(*renderer);   // after the UI: layout, then drawing
        }
        world.AddSystem(audio);

        input.LoadLayouts(Engine::AssetStore::Main());
        input.ForceTouchInUse(options.touch);
        PointerCapture capture(input);
        if (window) {
            // Window coordinates, like the mouse and resize events the input reads later (on a
            // HiDPI display the drawable has twice as many pixels).
            const Engine::IVec2 size = window->GetSize();
            input.SetScreenSize(size.x, size.y);
            // The canvas sees pointers first; the touch controls get what the UI leaves.
            input.SetPointerClaimFilter([&ui](Engine::Vec2 p) { return ui.ClaimsPointer(Engine::Screen::FromWindowPoint(p.x, p.y)); });
        }
        if (options.autopilot) {
            input.SetVirtualDevice(&autopilot);
        }
        if (!options.recordPath.empty() && !input.StartRecording(options.recordPath)) {
            return 2;
        }
        if (!options.replayPath.empty() && !input.StartReplay(options.replayPath)) {
            return 2;
        }

        MatchLimit matchLimit(options.matches);
        MatchAllocations allocations;
        RunSummary summary;
        // Only when asked for: an ordinary run keeps its allocation figures as they were.
        std::optional<MatchResultRecorder> results;
        if (!options.resultPath.empty()) {
            results.emplace(seed, &allocations);
        }
        const std::string sceneName = options.scene.empty() ? LaunchScene : options.scene;
        Engine::Scene* scene = scenes.LoadScene(sceneName);
        if (!scene) {
            Engine::Log::Error("The launch scene '{}' could not be opened", sceneName);
            return 3;
        }
        world.SetActiveScene(*scene);
        const Engine::Ref<UI::UIManager> screens = world.FindFirstObjectOfType<UI::UIManager>();

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        // A full-screen ad covers the game as an ad's own screen covers a phone app: the game
        // loses focus while it shows (a match in play pauses itself) and gets it back after.
        bool windowFocused = true;
        bool adCovering = false;
        for (std::int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
            float delta = HeadlessFrameDelta;
            if (window) {
                SDL_Event e;
                while (window->PollEvent(e)) {
                    if (e.type == SDL_WINDOWEVENT) {
                        const Uint8 what = e.window.event;
                        if (what == SDL_WINDOWEVENT_FOCUS_GAINED) {
                            windowFocused = true;
                            capture.SetFocused(true);
                            world.NotifyFocus(!adCovering);
                        }
                        // Hidden or minimised counts as losing focus, as a phone app sent to the
                        // background does: the game pauses itself.
                        if (what == SDL_WINDOWEVENT_FOCUS_LOST || what == SDL_WINDOWEVENT_HIDDEN ||
                            what == SDL_WINDOWEVENT_MINIMIZED) {
                            windowFocused = false;
                            capture.SetFocused(false);
                            world.NotifyFocus(false);
                        }
                    }
                    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && e.key.repeat == 0) {
                        overlay.Toggle();
                    }
                    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F8 && e.key.repeat == 0) {
                        ToggleConnection();
                    }
                    if (!ui.HandleEvent(e) && (!IsAdPresenting() || !IsPressOrPointerMove(e))) {
                        input.HandleEvent(e);
                    }
                }
                if (window->QuitRequested() || Engine::Device::IsQuitRequested()) {
                    break;
                }
                if (const bool covering = IsAdPresenting(); covering != adCovering) {
                    adCovering = covering;
                    if (windowFocused) world.NotifyFocus(!covering);
                }
                const auto now = Clock::now();
                delta = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            world.Step(delta);
            if (window) {
                const UI::UIManager* ui = screens.Get();
                // A full-screen ad is a window over the round: its close button needs the pointer.
                capture.Update(ui && ui->IsRoundInPlay() && !IsAdPresenting());
            }
            overlay.EndOfFrame(window ? delta : HeadlessFrameDelta);
            if (window) {
                window->Present(world.GetTime().vSyncCount);
                // Like on the phones: vertical sync, when the display gives it, paces the frames
                // and the target frame rate is ignored.
                const int fps = world.GetTime().targetFrameRate;
                if (fps > 0 && !window->SyncedToDisplay()) {
                    const auto frameEnd = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                    std::this_thread::sleep_until(frameEnd);
                }
            }
            if (matchLimit.ShouldStop(world.GetTime().frameCount)) {
                break;
            }
            if (const int signal = g_stopSignal.load(std::memory_order_relaxed)) {
                Engine::Log::Info("Stopped by signal {} after frame {}", signal, world.GetTime().frameCount);
                break;
            }
        }
        if (renderer && !options.screenshot.empty() && !renderer->Screenshot(options.screenshot)) {
            outputsWritten = false;
        }
        if (!options.statePath.empty() && !WriteStateSnapshot(world, options.statePath, &allocations)) {
            outputsWritten = false;
        }
        if (results && !results->Write(options.resultPath)) {
            outputsWritten = false;
        }
        if (!input.StopRecording()) {
            outputsWritten = false;
        }
        const Game::MapManager* maps = world.FindFirstObjectOfType<Game::MapManager>();
        mapFailed = maps && maps->HasMapLoadFailed();
        if (options.Headless()) {
            const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            std::printf("%s\n", summary.Line(world.GetTime().time, wallSeconds).c_str());
            std::fflush(stdout);
        }
    }
    if (!trace.Close()) {
        outputsWritten = false;
    }
    Engine::PreferenceStore::Instance().Close();
    const Failure failure = JudgeRun(outputsWritten, mapFailed, Engine::AssetStore::Main().ProblemCount(),
                                     g_stopSignal.load(std::memory_order_relaxed));
    return failure.code == 0 ? 0 : ExitWithReason(failure.code, failure.reason);
}

} // namespace App
