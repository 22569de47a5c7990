#pragma once
// Component: behaviour attached to a SceneObject.
//
// Override the hooks you need; the runtime learns at AddComponent time which hooks a type
// overrides (see HookMaskOf) and only ever visits components for those hooks.
//
//   class Spinner : public Engine::Component {
//   public:
//       float m_Speed = 90.0f;                               // authored field
//       void OnUpdate() override { GetTransform().Rotate({0, m_Speed * Time::DeltaTime(), 0}); }
//   };
//
// Hook order for one component: OnCreate (once, when its object is first active) -> OnEnable ->
// OnStart (once, before its first per-frame or physics-step hook) -> OnPhysicsStep / OnUpdate /
// OnLateUpdate ... -> OnDisable -> OnDestroy (only if OnCreate ran).
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace Engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
class World;

enum class Hook : std::uint8_t {
    // Walked every frame (or physics step) through per-hook lists of enabled components:
    Update,
    PhysicsStep,
    LateUpdate,
    ImmediateGui,
    FocusChanged,
    // Dispatched by physics to the components of the objects in contact:
    TriggerEnter,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
};
using HookMask = std::uint32_t;
constexpr HookMask HookBit(Hook h) { return HookMask{1} << static_cast<unsigned>(h); }
constexpr std::size_t ListedHookCount = 5;   // Update .. FocusChanged keep per-frame lists

class Component : public Object {
public:
    Component();
    ~Component() override;

    // --- hooks -------------------------------------------------------------------------------
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void OnImmediateGui() {}

    // --- state -------------------------------------------------------------------------------
    SceneObject& GetSceneObject() const { return *m_owner; }
    Transform& GetTransform() const;
    const std::string& GetName() const;

    // The component's own switch. It runs hooks only while enabled and its object is active in
    // the hierarchy.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, created, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    HookMask GetHookMask() const { return m_hooks; }
    bool Overrides(Hook h) const { return (m_hooks & HookBit(h)) != 0; }

    // Lookups relative to this component's object (see SceneObject).
    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;

    // Routines hosted by this component (see Routine.h): stopped when it is disabled or destroyed.
    int RunningRoutineCount() const { return m_routineCount; }

private:
    friend class SceneObject;
    friend class World;
    friend class RoutineRunner;
    friend struct ComponentAccess;

    SceneObject* m_owner = nullptr;
    HookMask m_hooks = 0;
    bool m_enabled = true;
    bool m_created = false;       // OnCreate ran
    bool m_started = false;       // OnStart ran
    bool m_enabledInWorld = false; // OnEnable ran without a matching OnDisable
    std::int32_t m_hookSlot[ListedHookCount] = {-1, -1, -1, -1, -1};
    std::int32_t m_routineCount = 0;
    std::int32_t m_pendingStartSlot = -1;   // index in the world's pending-start list
};

// Which hooks T overrides, found at compile time by comparing member pointer types: a hook that T
// (or a base between T and Component) overrides names a member of that class, not of Component.
template <typename T>
constexpr HookMask HookMaskOf()
{
    static_assert(std::is_base_of_v<Component, T>);
    HookMask mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), decltype(&Component::OnUpdate)>) mask |= HookBit(Hook::Update);
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), decltype(&Component::OnPhysicsStep)>) mask |= HookBit(Hook::PhysicsStep);
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), decltype(&Component::OnLateUpdate)>) mask |= HookBit(Hook::LateUpdate);
    if constexpr (!std::is_same_v<decltype(&T::OnImmediateGui), decltype(&Component::OnImmediateGui)>) mask |= HookBit(Hook::ImmediateGui);
    if constexpr (!std::is_same_v<decltype(&T::OnFocusChanged), decltype(&Component::OnFocusChanged)>) mask |= HookBit(Hook::FocusChanged);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)>) mask |= HookBit(Hook::TriggerEnter);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)>) mask |= HookBit(Hook::TriggerExit);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)>) mask |= HookBit(Hook::CollisionEnter);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Component::OnCollisionStay)>) mask |= HookBit(Hook::CollisionStay);
    return mask;
}

} // namespace Engine
