/*
 * Loads scenes on a worker thread and brings them into the world from AfterUpdate. A request
 * enters two queues: m_toBuild feeds the worker, while m_jobs keeps request order until
 * activation. The worker reads the scene and runs the build steps, then sets `built` under the
 * mutex; AfterUpdate looks at a job's result only after seeing that flag. LoadScene does the same
 * work at once on the calling thread, and unloads wait for the next AfterUpdate.
 */
#include "engine/data/SceneManager.h"

#include "engine/data/AssetStore.h"
#include "engine/data/Quoted.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Engine {

namespace {
SceneManager* g_current = nullptr;
}

SceneManager::SceneManager(World& world, AssetStore& store) : m_world(world), m_store(store)
{
    // Managers form a chain: the newest is current, and its destructor hands the place back to the
    // one before.
    m_previous = g_current;
    g_current = this;
    m_world.AddSystem(*this);
    m_worker = std::thread([this] { WorkerLoop(); });
}

SceneManager::~SceneManager()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep. A build under way is finished before join returns; queued ones are dropped.
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
    m_world.RemoveSystem(*this);
    if (g_current == this) {
        g_current = m_previous;
    }
}

// Needs a living manager; TryCurrent gives null when there is none.
SceneManager& SceneManager::Current() { return *g_current; }
SceneManager* SceneManager::TryCurrent() { return g_current; }

void SceneManager::AddBuildStep(std::function<void(SceneBuild&)> step)
{
    std::lock_guard lock(m_mutex);
    m_buildSteps.push_back(std::move(step));
}

void SceneManager::AddActivationStep(std::function<void(SceneBuild&, Scene&)> step)
{
    // No lock here: activation steps are not used by the worker.
    m_activationSteps.push_back(std::move(step));
}

bool SceneManager::HasPendingLoads() const
{
    std::lock_guard lock(m_mutex);
    // A job stays in m_jobs until its activation begins, so a built scene that is held back still
    // counts as pending.
    return !m_jobs.empty();
}

void SceneManager::Build(Job& job)
{
    job.build = std::make_unique<SceneBuild>();
    job.build->name = job.op->sceneName;
    job.ok = m_store.ReadScene(job.op->sceneName, job.build->roots);
    if (job.ok) {
        std::vector<std::function<void(SceneBuild&)>> steps;
        {
            std::lock_guard lock(m_mutex);
            // Copied so that the mutex is not held while the steps run. A step added meanwhile
            // takes effect from the next build.
            steps = m_buildSteps;
        }
        for (auto& step : steps) {
            step(*job.build);
        }
    }
}

void SceneManager::WorkerLoop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_toBuild.empty(); });
            if (m_stop) {
                return;
            }
            job = m_toBuild.front();
            m_toBuild.pop_front();
        }
        Build(*job);
        {
            std::lock_guard lock(m_mutex);
            // Setting the flag under the mutex also publishes `build` and `ok`, which were written
            // without it.
            job->built = true;   // the operation itself is only touched on the main thread
        }
        m_built.notify_all();
    }
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name)
{
    auto job = std::make_shared<Job>();
    job->op = std::make_shared<SceneLoadOperation>();
    job->op->sceneName = name;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(job);
        m_toBuild.push_back(job);
    }
    m_wake.notify_one();
    return job->op;
}

Scene* SceneManager::Activate(Job& job)
{
    SceneLoadOperation& op = *job.op;
    op.isDone = true;
    if (!job.ok) {
        op.failed = true;
        op.progress = 1.0f;
        Log::Error("Scene {} could not be loaded", Quoted(op.sceneName));
        return nullptr;
    }
    Scene& scene = m_world.CreateScene(op.sceneName);
    // The steps run before the roots are adopted, so they still find them in the build.
    for (auto& step : m_activationSteps) {
        step(*job.build, scene);
    }
    std::vector<Ref<SceneObject>> adopted;
    for (auto& root : job.build->roots) {
        m_world.AdoptRoot(std::move(root), scene);
    }
    job.build->roots.clear();
    op.scene = &scene;
    op.progress = 1.0f;
    return &scene;
}

// Passes the queues by, so it neither waits for earlier requests nor delays them. Build steps may
// therefore run here and on the worker at the same time.
Scene* SceneManager::LoadScene(const std::string& name)
{
    Job job;
    job.op = std::make_shared<SceneLoadOperation>();
    job.op->sceneName = name;
    Build(job);
    return Activate(job);
}

std::shared_ptr<SceneUnloadOperation> SceneManager::UnloadSceneAsync(Scene& scene)
{
    auto op = std::make_shared<SceneUnloadOperation>();
    // The id is kept instead of the scene, which may be gone by the time the request is handled.
    m_pendingUnloads.emplace_back(scene.GetId(), op);
    return op;
}

void SceneManager::AfterUpdate(World& world)
{
    {
        // Waiting builds finish before their progress is read, so a headless run sees the same
        // progress on the same frame however fast the loading thread was.
        std::unique_lock lock(m_mutex);
        if (m_waitForBuilds) {
            m_built.wait(lock, [this] {
                return std::all_of(m_jobs.begin(), m_jobs.end(), [](const auto& job) { return job->built; });
            });
        }
        for (const auto& job : m_jobs) {
            if (job->built) {
                job->op->progress = 0.9f;
            }
        }
    }
    // Activations, in request order; a held one holds the rest.
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            // An activation step may have queued another load since the wait above; it is waited
            // for too, and can activate in this same call.
            if (m_waitForBuilds && !m_jobs.empty()) {
                m_built.wait(lock, [this] { return m_jobs.front()->built; });
            }
            if (m_jobs.empty() || !m_jobs.front()->built) {
                break;
            }
            // A failed load ignores the hold, so its operation still completes and the queue moves
            // on.
            if (!m_jobs.front()->op->allowSceneActivation && m_jobs.front()->ok) {
                break;
            }
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        // Runs without the mutex, so a step can call LoadSceneAsync, which locks it.
        Activate(*job);
    }
    // Unloads asked for since the last frame.
    auto unloads = std::move(m_pendingUnloads);
    m_pendingUnloads.clear();
    for (auto& [id, op] : unloads) {
        for (const auto& scene : world.GetScenes()) {
            if (scene->GetId() == id) {
                world.UnloadScene(*scene);
                break;
            }
        }
        // Reached even when no scene has the id, so unloading the same scene twice completes both
        // operations.
        op->isDone = true;
    }
}

} // namespace Engine
