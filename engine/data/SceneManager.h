#pragma once
// SceneManager: additive, asynchronous scene loading.
//
//   auto op = SceneManager::Current().LoadSceneAsync("Maps/Harbour");   // assets/Maps/Harbour.json
//   op->allowSceneActivation = false;      // progress stops at 0.9 once the scene is built
//   ...                                    // later: op->allowSceneActivation = true;
//   while (!op->isDone) co_await NextFrame();
//   SceneManager::Current().SetActiveScene(*op->scene);
//
// The worker thread parses the document, builds its objects (no hooks run) and runs the build
// steps (the navigation bake). Activation happens on the main thread during the frame, in the
// order the loads were asked for: a held load holds the ones behind it. The operation records are
// read and written on the main thread only (progress moves to 0.9 in the frame after the build).
#include "engine/core/EngineSystem.h"
#include "engine/core/World.h"

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class AssetStore;

struct SceneLoadOperation {
    std::string sceneName;
    float progress = 0.0f;               // 0..0.9 while building or held, 1 when done
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;
    Scene* scene = nullptr;              // set when done (null if it failed)
};

struct SceneUnloadOperation {
    bool isDone = false;
};

// What the worker built for one scene, before it is activated.
struct SceneBuild {
    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::map<std::string, std::any> products;   // results of build steps, by step name
};

class SceneManager final : public EngineSystem {
public:
    SceneManager(World& world, AssetStore& store);
    ~SceneManager() override;

    static SceneManager& Current();
    static SceneManager* TryCurrent();

    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // Loads on the calling thread and activates at once.
    Scene* LoadScene(const std::string& name);
    std::shared_ptr<SceneUnloadOperation> UnloadSceneAsync(Scene& scene);

    Scene* GetActiveScene() const { return m_world.GetActiveScene(); }
    bool SetActiveScene(Scene& scene) { return m_world.SetActiveScene(scene); }
    Scene* FindScene(std::string_view name) const { return m_world.FindScene(name); }
    void AddSceneUnloadedListener(std::function<void(Scene&)> listener) { m_world.AddSceneUnloadedListener(std::move(listener)); }

    // Worker-thread step over every built scene (e.g. baking navigation from static colliders).
    void AddBuildStep(std::function<void(SceneBuild&)> step);
    // Main-thread step when a built scene is activated, before its objects come to life.
    void AddActivationStep(std::function<void(SceneBuild&, Scene&)> step);

    bool HasPendingLoads() const;

    // Headless and test runs: the frame that would activate a scene waits for its build instead
    // of going on without it, so that a run takes the same frames whatever the machine's speed.
    void SetWaitForBuilds(bool wait) { m_waitForBuilds = wait; }

    // EngineSystem: activations and unloads advance after the routines of each frame.
    void AfterUpdate(World& world) override;

private:
    struct Job {
        std::shared_ptr<SceneLoadOperation> op;
        std::unique_ptr<SceneBuild> build;
        bool built = false;
        bool ok = false;
    };

    void WorkerLoop();
    void Build(Job& job);
    Scene* Activate(Job& job);

    World& m_world;
    AssetStore& m_store;
    std::vector<std::function<void(SceneBuild&)>> m_buildSteps;
    std::vector<std::function<void(SceneBuild&, Scene&)>> m_activationSteps;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;        // in request order
    std::deque<std::shared_ptr<Job>> m_toBuild;
    std::vector<std::pair<Ref<SceneObject>, std::shared_ptr<SceneUnloadOperation>>> m_unloads;
    std::vector<std::pair<std::int32_t, std::shared_ptr<SceneUnloadOperation>>> m_pendingUnloads;
    bool m_stop = false;
    bool m_waitForBuilds = false;
    std::condition_variable m_built;
    std::thread m_worker;
    SceneManager* m_previous = nullptr;
};

} // namespace Engine
