#pragma once
// Singleton<T>: base of components that exist once (game manager, map manager, UI manager...).
//
//   class MapManager final : public Corekit::Singleton<MapManager> { ... };
//   MapManager* maps = MapManager::Instance();
//
// Rules:
// - Instance() remembers the first active, enabled T found among the loaded scenes; when there
//   is none it creates an object "[S] " + T's qualified C++ name (for example
//   "[S] Controller::Camera::CameraController") with a T, kept across scene loads. The new T is
//   remembered before its hooks run, so its OnCreate may read Instance() already.
// - Once a T has been destroyed (or QuitApplication() ran), Instance() returns null until
//   another T is created. A destroyed instance is looked up again on the next read.
// - Subclasses that override OnCreate or OnDestroy call the base version.
// - Instance() takes a per-T lock around the lookup and creation (re-entrant: a T created there
//   may read other singletons, or its own Instance, from its hooks).
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "src/core/TypeName.h"

#include <mutex>
#include <string>

namespace Corekit {

namespace Detail {
// Start-up resets of every singleton type in use (run by Core::ResetDomain).
void RegisterSingletonReset(void (*reset)());
void ResetSingletons();
} // namespace Detail

template <typename T>
class Singleton : public Engine::Component {
public:
    static T* Instance()
    {
        Statics& s = GetStatics();
        if (s.quitting) {
            return nullptr;
        }
        std::lock_guard lock(s.lock);
        if (T* remembered = s.instance.Get()) {
            return remembered;
        }
        Engine::World* world = Engine::World::TryCurrent();
        if (!world) {
            return nullptr;
        }
        if (T* found = world->FindFirstObjectOfType<T>()) {
            s.instance = found;
            return found;
        }
        Engine::SceneObject& object = world->CreateObject(std::string("[S] ").append(TypeName<T>()));
        // Inactive while the component is added, so that it is remembered before its hooks run.
        object.SetActive(false);
        T& created = object.template AddComponent<T>();
        s.instance = &created;
        world->KeepAcrossSceneLoads(object);
        object.SetActive(true);
        return s.instance.Get();
    }

    static bool IsApplicationQuitting() { return GetStatics().quitting; }

    // The quit hook: from now on Instance() returns null.
    static void QuitApplication() { GetStatics().quitting = true; }

    // Forgets the instance and clears the quitting flag (program start).
    static void ResetStatics()
    {
        Statics& s = GetStatics();
        std::lock_guard lock(s.lock);
        s.instance.Reset();
        s.quitting = false;
    }

    void OnCreate() override { GetStatics().quitting = false; }
    void OnDestroy() override { GetStatics().quitting = true; }

protected:
    Singleton() = default;

private:
    struct Statics {
        std::recursive_mutex lock;
        bool quitting = false;
        Engine::Ref<T> instance;
    };

    static Statics& GetStatics()
    {
        static Statics* statics = [] {
            Detail::RegisterSingletonReset(&Singleton::ResetStatics);
            return new Statics();   // never destroyed: see EventHandler
        }();
        return *statics;
    }
};

} // namespace Corekit
