#pragma once
// ObjectPool: hands out clones of templates and takes them back for reuse, so that short-lived
// objects (muzzle flashes, decals, damage indicators) are not cloned and destroyed again and
// again.
//
//   SceneObject& flash = ObjectPool::Get(*m_MuzzleFlash.Get(), muzzle.GetPosition(), muzzle.GetRotation());
//   ...
//   ObjectPool::Return(flash);   // inactive, under the pool, waiting for the next Get
//
// Rules:
// - Clones are grouped by the template they were cloned from (its instance id); a template's
//   waiting clones are handed out last in, first out. Clones destroyed while waiting are skipped.
// - Get activates a reused clone and moves it to the given world pose and parent (top level for
//   a null parent). A fresh clone keeps the template's own active flag.
// - Returning an object the pool did not hand out (or returned already) logs an error and
//   changes nothing; returning while no pool exists does nothing at all.
// - The pool is created on demand in the active scene ("[Corekit] ObjectPool") unless one was
//   placed in a scene; MarkAsPersistent keeps it across scene loads. Once the pool has been
//   disabled (as every component of an unloading scene is), the next scene unload makes the
//   front end forget it; the next Get then makes a fresh, empty pool. Clones parented
//   elsewhere survive as ordinary objects the new pool does not track.
// - A pool placed in a scene clones its m_PreloadedTemplates before its first frame.
// - A template given a capacity never has more clones than that handed out: when all of them
//   are out, Get takes back the one handed out longest ago and hands it out again at the new
//   pose (as decals are recycled), so a steady stream of effects clones nothing new.
// - Get and Return of a waiting clone are a few hash lookups and a stack push or pop; they do
//   not allocate. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Reflected.h"
#include "engine/data/Template.h"
#include "engine/math/Types.h"
#include "src/core/IdMap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Corekit {

// One entry of a pool's preload list (authored with the scene).
struct PreloadedTemplate : Engine::Reflected {
    Engine::TemplateRef m_Template;   // what to clone in advance
    int m_Count = 0;                  // how many clones to prepare (0 or less: none)
    int m_Capacity = 0;               // most clones out at once (0 or less: unbounded)

    const Engine::TemplateRef& Template() const { return m_Template; }
    int Count() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
};

class ObjectPool final : public Engine::Component {
public:
    // Authored: templates to clone in advance.
    std::vector<PreloadedTemplate> m_PreloadedTemplates;
    const std::vector<PreloadedTemplate>& PreloadedTemplates() const { return m_PreloadedTemplates; }

    // --- front end -----------------------------------------------------------------------------
    // The pool in use, created in the active scene when there is none (null only without a world).
    static ObjectPool* Instance();
    // Whether a pool component has registered itself as the instance.
    static bool IsInitialized();

    static Engine::SceneObject& Get(const Engine::SceneObject& original);
    static Engine::SceneObject& Get(const Engine::SceneObject& original, const Engine::Vec3& position,
                                    const Engine::Quat& rotation);
    static Engine::SceneObject& Get(const Engine::SceneObject& original, const Engine::Vec3& position,
                                    const Engine::Quat& rotation, Engine::Transform* parent);
    // The same for a template field; null for an empty reference.
    static Engine::SceneObject* Get(const Engine::TemplateRef& original);
    static Engine::SceneObject* Get(const Engine::TemplateRef& original, const Engine::Vec3& position,
                                    const Engine::Quat& rotation, Engine::Transform* parent = nullptr);

    static void Return(Engine::SceneObject& clone);
    // Handed out by the pool and not yet returned. Creates the pool when there is none.
    static bool IsPoolObject(const Engine::SceneObject& object);
    // Bounds the clones of `original` out at once (0 or less: unbounded again); see the rules.
    static void SetCapacity(const Engine::SceneObject& original, int capacity);
    // For each entry with a template: sets its capacity, then, for a positive count, Gets that
    // many clones and Returns them in the same order (so the last one returned is handed out
    // first).
    static void PreloadTemplates(std::span<const PreloadedTemplate> templates);
    // Keeps the pool (and the waiting clones under it) across scene loads.
    static void MarkAsPersistent();
    // Start-up reset: forgets the pool.
    static void DomainReset();

    // --- introspection -------------------------------------------------------------------------
    // Clones of `original` waiting in this pool (destroyed ones included until Get skips them).
    std::size_t WaitingCount(const Engine::SceneObject& original) const;
    std::size_t HandedOutCount() const { return m_instantiated.Size(); }

    // --- hooks ---------------------------------------------------------------------------------
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    Engine::SceneObject* PopWaiting(std::int32_t templateId);
    Engine::SceneObject& GetOnInstance(const Engine::SceneObject& original, const Engine::Vec3& position,
                                       const Engine::Quat& rotation, Engine::Transform* parent);
    void ReturnOnInstance(Engine::SceneObject& clone);

    // A bounded template's clones out now, the longest out first.
    struct Bound {
        std::size_t capacity = 0;
        std::vector<Engine::Ref<Engine::SceneObject>> out;
    };
    Engine::SceneObject* TakeBackOldest(Bound& bound);

    IdMap<std::vector<Engine::Ref<Engine::SceneObject>>> m_pool;   // template id -> waiting clones
    IdMap<Bound> m_bounds;                                          // template id -> its capacity
    IdMap<std::int32_t> m_instantiated;                             // clone id -> template id
};

} // namespace Corekit
