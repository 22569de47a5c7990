/*
 * Forwards a component's queries to its owning object and reports changes of its enabled switch to
 * the world.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

Component::Component() = default;
Component::~Component() = default;

// Needs an owner: m_owner is still null while a constructor runs.
Transform& Component::GetTransform() const { return m_owner->GetTransform(); }

const std::string& Component::GetName() const { return m_owner->GetName(); }

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    // Until the owner is live, only the flag changes.
    if (m_owner && m_owner->m_live) {
        if (World* world = World::TryCurrent()) {
            world->OnComponentEnabledChanged(*this);
        }
    }
}

bool Component::IsActiveAndEnabled() const
{
    return m_enabled && m_created && m_owner && m_owner->IsActiveInHierarchy();
}

} // namespace Engine
