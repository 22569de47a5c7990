#pragma once
// World: the running game. It owns the scenes and their objects, the per-hook component lists,
// the clock, the routines and the frame order. One world is current at a time (the game has
// one; tests make their own):
//
//   World world;                               // becomes current
//   SceneObject& o = world.CreateObject("Probe");
//   o.AddComponent<Probe>();
//   world.Step(1.0f / 60.0f);                  // one frame
//
// Frame order of Step(): time and input -> pending OnStart -> physics steps (OnPhysicsStep, then
// the physics system) -> OnUpdate -> routines and scene operations -> animation -> OnLateUpdate
// -> rendering -> end of frame (queued destructions, then EndOfFrame routines).
#include "engine/core/EngineSystem.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();            // the newest live world
    static World* TryCurrent();

    // --- frame -------------------------------------------------------------------------------
    void Step(float realDeltaSeconds);
    TimeState& GetTime() { return m_time; }
    const TimeState& GetTime() const { return m_time; }
    RoutineRunner& GetRoutines() { return m_routines; }
    // Systems run in the order they were added. The caller keeps ownership.
    void AddSystem(EngineSystem& system);
    void RemoveSystem(EngineSystem& system);
    // Called by the per-frame work the world does not own (scene loading advances here).
    void AddFrameCallback(std::function<void(World&)> callback);
    // Window focus: recorded for Device::HasFocus, then told to the components that listen.
    void NotifyFocus(bool focused);
    // The renderer calls this after the canvas, to gather the immediate-mode labels.
    void RunImmediateGuiHooks();
    bool IsFrameRunning() const { return m_inFrame; }

    // --- scenes ------------------------------------------------------------------------------
    Scene& CreateScene(std::string name);
    Scene* GetActiveScene() const { return m_activeScene; }
    bool SetActiveScene(Scene& scene);
    Scene* FindScene(std::string_view name) const;
    const std::vector<std::unique_ptr<Scene>>& GetScenes() const { return m_scenes; }
    Scene& GetKeptScene();   // objects kept across scene loads
    // Destroys every object of the scene (their OnDisable/OnDestroy run) and raises the unload
    // listeners. The kept scene cannot be unloaded.
    void UnloadScene(Scene& scene);
    void AddSceneUnloadedListener(std::function<void(Scene&)> listener);
    // Moves a built hierarchy (not yet live) into `scene` and brings it to life.
    SceneObject& AdoptRoot(std::unique_ptr<SceneObject> root, Scene& scene);

    // --- objects -----------------------------------------------------------------------------
    // A new live object in the active scene (or under `parent`).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // The same with a transform of a derived type (a RectTransform for UI made by code).
    SceneObject& CreateObject(std::string name, std::unique_ptr<Transform> transform, Transform* parent = nullptr);
    // Copies `original` (a template root or a live object) with its hierarchy; references inside
    // the copy point at the copy. The copy is live in the active scene (or under `parent`).
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    void Destroy(SceneObject& object);          // at the end of the frame
    void Destroy(Component& component);
    void DestroyImmediate(SceneObject& object);
    void DestroyImmediate(Component& component);
    void KeepAcrossSceneLoads(SceneObject& object);   // root objects only (roots of its chain move)

    // First enabled component of type T on an active object of any loaded scene.
    template <typename T> T* FindFirstObjectOfType() const;
    template <typename T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    // --- lifecycle plumbing (SceneObject / Component call these) -----------------------------
    void OnComponentAdded(Component& component);
    void OnComponentEnabledChanged(Component& component);
    void OnActiveChanged(SceneObject& object);
    void OnParentChanged(SceneObject& object);

    std::size_t ComponentCountForHook(Hook hook) const;

private:
    struct HookList {
        std::vector<Component*> items;
        bool dirty = false;
    };

    void Attach(Component& c, Hook hook);
    void Detach(Component& c, Hook hook);
    void Compact(Hook hook);
    void RunHook(Hook hook);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RunPendingStarts();
    void RunPhysicsSteps();
    void FlushDestroyQueue();
    void RefreshActivation(SceneObject& root, bool parentActive);
    void CollectActivationChanges(SceneObject& o, bool parentActive, std::vector<Ref<SceneObject>>& becameActive,
                                  std::vector<Ref<SceneObject>>& becameInactive);
    void SetLiveRecursive(SceneObject& o, Scene* scene, bool live);
    void ForEachChildByHandle(SceneObject& o, void (World::*fn)(SceneObject&));
    void DisableHierarchy(SceneObject& o);
    void DestroyHierarchyHooks(SceneObject& o);
    void RemoveRoot(SceneObject& o);
    void AddRoot(SceneObject& o, Scene& scene);
    void PlaceNewObject(SceneObject& o, Transform* parent);
    void BringToLifeUnder(SceneObject& o, Transform& parent);

    TimeState m_time;
    RoutineRunner m_routines;
    HookList m_hooks[ListedHookCount];
    std::vector<Component*> m_pendingStart;
    struct ActivationScratch {
        std::vector<Ref<SceneObject>> becameActive;
        std::vector<Ref<SceneObject>> becameInactive;
    };
    std::vector<std::unique_ptr<ActivationScratch>> m_activationScratch;
    std::size_t m_activationDepth = 0;
    std::vector<EngineSystem*> m_systems;
    std::vector<std::function<void(World&)>> m_frameCallbacks;
    std::vector<std::function<void(Scene&)>> m_unloadListeners;
    std::vector<Ref<SceneObject>> m_destroyObjects;
    std::vector<Ref<Component>> m_destroyComponents;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_activeScene = nullptr;
    Scene* m_keptScene = nullptr;
    std::int32_t m_nextSceneId = 1;
    bool m_inFrame = false;
    World* m_previousCurrent = nullptr;
};

namespace Detail {
// Depth-first, in hierarchy order: the first enabled T on an active object below `o`.
template <typename T>
T* FirstActiveAndEnabled(const SceneObject& o)
{
    if (!o.IsActiveInHierarchy()) {
        return nullptr;
    }
    for (int i = 0; i < o.GetComponentCount(); ++i) {
        if (auto* typed = dynamic_cast<T*>(&o.GetComponentAt(i)); typed && typed->IsActiveAndEnabled()) {
            return typed;
        }
    }
    for (const Transform* child : o.GetTransform().GetChildren()) {
        if (T* found = FirstActiveAndEnabled<T>(child->GetSceneObject())) {
            return found;
        }
    }
    return nullptr;
}
} // namespace Detail

template <typename T>
T* World::FindFirstObjectOfType() const
{
    for (const auto& scene : m_scenes) {
        for (SceneObject* root : scene->GetRootObjects()) {
            if (T* found = Detail::FirstActiveAndEnabled<T>(*root)) {
                return found;
            }
        }
    }
    return nullptr;
}

template <typename T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const
{
    for (const auto& scene : m_scenes) {
        for (SceneObject* root : scene->GetRootObjects()) {
            root->GetComponentsInChildren<T>(out, includeInactive);
        }
    }
}

} // namespace Engine
