/*
 * Builds an object around its transform, which sits at index 0 of the component list and is also
 * reached through m_transform. Parent and child links live in the transforms, so destruction and
 * recursive layer changes walk them to reach the child objects. Changes of the active flag and
 * added components are reported to the current world only while the object is live.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

#include <algorithm>

namespace Engine {

SceneObject::SceneObject(std::string name) : m_name(std::move(name))
{
    auto transform = std::make_unique<Transform>();
    transform->m_owner = this;
    m_transform = transform.get();
    m_components.push_back(std::move(transform));
}

SceneObject::~SceneObject()
{
    // Children first (they unlink themselves from m_transform's list as they go).
    std::vector<Transform*> children = m_transform->m_children;
    // Iterates over the copy, since a child that unlinks itself would shift the original list
    // under the loop.
    for (Transform* child : children) {
        delete &child->GetSceneObject();
    }
    // Components in reverse order; the transform (first) goes last.
    while (!m_components.empty()) {
        m_components.pop_back();
    }
}

// Out-of-range layers are clamped, not rejected: 40 becomes 31 and -3 becomes 0.
void SceneObject::SetLayer(int layer) { m_layer = std::clamp(layer, 0, 31); }

void SceneObject::SetLayerRecursively(int layer)
{
    SetLayer(layer);
    for (Transform* child : m_transform->GetChildren()) {
        child->GetSceneObject().SetLayerRecursively(layer);
    }
}

void SceneObject::SetActive(bool active)
{
    if (m_activeSelf == active) {
        return;
    }
    m_activeSelf = active;
    if (m_live) {
        if (World* world = World::TryCurrent()) {
            world->OnActiveChanged(*this);
        }
    }
}

bool SceneObject::IsKeptAcrossSceneLoads() const { return m_scene && m_scene->IsKeptAcrossLoads(); }

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, HookMask hooks)
{
    Component& ref = *component;
    InsertComponent(std::move(component), hooks);
    return ref;
}

void SceneObject::InsertComponent(std::unique_ptr<Component> component, HookMask hooks)
{
    component->m_owner = this;
    component->m_hooks = hooks;
    Component& ref = *component;
    m_components.push_back(std::move(component));
    if (m_live) {
        if (World* world = World::TryCurrent()) {
            world->OnComponentAdded(ref);
        }
    }
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> transform)
{
    Transform& old = *m_transform;
    transform->m_owner = this;
    transform->m_localPosition = old.m_localPosition;
    transform->m_localRotation = old.m_localRotation;
    transform->m_localScale = old.m_localScale;
    transform->m_children = std::move(old.m_children);
    old.m_children.clear();
    for (Transform* child : transform->m_children) {
        child->m_parent = transform.get();
    }
    Transform* parent = old.m_parent;
    // Read before detaching, while the old transform still has its place in the parent's list:
    // with children A, old, B the index is 1, and the insert below puts the replacement between A
    // and B again.
    int sibling = old.GetSiblingIndex();
    old.DetachFromParent();
    m_transform = transform.get();
    // Destroys the old transform, so whatever is needed from it must be taken before this.
    m_components[0] = std::move(transform);
    if (parent) {
        m_transform->m_parent = parent;
        parent->m_children.insert(parent->m_children.begin() + sibling, m_transform);
    }
    m_transform->MarkDirty();
}

int SceneObject::IndexOf(const Component& c) const
{
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        if (m_components[i].get() == &c) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace Engine
