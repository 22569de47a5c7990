#pragma once
// SceneObject: a named node of the scene graph with a layer, an active flag, a Transform and an
// ordered list of components.
//
// Ownership: a scene object owns its components and its children; a root object is owned by its
// scene (or, for a template, by the asset store). Create objects with World::CreateObject or
// World::Instantiate and remove them with World::Destroy / DestroyImmediate; never delete them.
//
//   SceneObject& crate = world.CreateObject("Crate");
//   auto& box = crate.AddComponent<BoxCollider>();
//   crate.SetActive(false);          // its components' OnDisable run, their routines stop
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Scene;
class TypeInfo;

class SceneObject final : public Object {
public:
    // Creates a detached, inactive-in-world object (not in any scene yet). World::CreateObject
    // is the usual way in.
    explicit SceneObject(std::string name = "SceneObject");
    ~SceneObject() override;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    int GetLayer() const { return m_layer; }
    void SetLayer(int layer);                   // clamped to 0..31
    void SetLayerRecursively(int layer);

    // Own flag, and whether it and all its ancestors are active (and it sits in a live scene).
    bool IsActiveSelf() const { return m_activeSelf; }
    bool IsActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    bool IsKeptAcrossSceneLoads() const;
    Scene* GetScene() const { return m_scene; }

    Transform& GetTransform() const { return *m_transform; }

    // --- components --------------------------------------------------------------------------
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    // Adds a component built by the type registry (data layer, cloning). Takes ownership.
    Component& AddComponent(std::unique_ptr<Component> component, HookMask hooks);

    template <typename T> T* GetComponent() const;
    template <typename T> void GetComponents(std::vector<T*>& out) const;   // appends
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T> T* GetOrAddComponent();
    // The first component that implements interface `I` (not itself a component type), as the
    // component, so that a caller can keep a Ref to it.
    template <typename I> Component* GetComponentImplementing() const;

    int GetComponentCount() const { return static_cast<int>(m_components.size()); }
    Component& GetComponentAt(int index) const { return *m_components[static_cast<std::size_t>(index)]; }
    int IndexOf(const Component& c) const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class Scene;
    friend struct ComponentAccess;
    friend class DocumentReader;
    friend struct HierarchyCloner;

    // Replaces the transform (RectTransform for UI objects). Only before the object goes live.
    void ReplaceTransform(std::unique_ptr<Transform> transform);
    void InsertComponent(std::unique_ptr<Component> component, HookMask hooks);

    std::string m_name;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyQueued = false;
    bool m_live = false;               // inside a loaded scene (false for templates and builds)
    Scene* m_scene = nullptr;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
};

// --- template definitions --------------------------------------------------------------------

template <typename T, typename... Args>
T& SceneObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    InsertComponent(std::move(component), HookMaskOf<T>());
    return ref;
}

template <typename T>
T* SceneObject::GetComponent() const
{
    for (const auto& c : m_components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <typename I>
Component* SceneObject::GetComponentImplementing() const
{
    for (const auto& c : m_components) {
        if (dynamic_cast<I*>(c.get())) {
            return c.get();
        }
    }
    return nullptr;
}

template <typename T>
void SceneObject::GetComponents(std::vector<T*>& out) const
{
    for (const auto& c : m_components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            out.push_back(typed);
        }
    }
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && m_live && !m_activeInHierarchy) {
        return nullptr;
    }
    if (T* found = GetComponent<T>()) {
        return found;
    }
    for (Transform* child : m_transform->GetChildren()) {
        if (T* found = child->GetSceneObject().GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && m_live && !m_activeInHierarchy) {
        return;
    }
    GetComponents<T>(out);
    for (Transform* child : m_transform->GetChildren()) {
        child->GetSceneObject().GetComponentsInChildren<T>(out, includeInactive);
    }
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const
{
    for (const Transform* t = m_transform; t; t = t->GetParent()) {
        const SceneObject& o = t->GetSceneObject();
        if (!includeInactive && o.m_live && !o.m_activeInHierarchy) {
            continue;
        }
        if (T* found = o.GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <typename T>
T* SceneObject::GetOrAddComponent()
{
    if (T* found = GetComponent<T>()) {
        return found;
    }
    return &AddComponent<T>();
}

template <typename T>
T* Component::GetComponent() const { return m_owner->GetComponent<T>(); }
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const { return m_owner->GetComponentInChildren<T>(includeInactive); }
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const { return m_owner->GetComponentInParent<T>(includeInactive); }

} // namespace Engine
