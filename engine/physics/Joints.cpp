/*
 * Registers a joint with its physics world on enable and unregisters it on disable or destruction,
 * through m_world, so that nothing happens when that is null.
 */
#include "engine/physics/Joints.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Backend.h"

namespace Engine {

Joint::~Joint()
{
    if (m_world) {
        m_world->Unregister(*this);
    }
}

bool Joint::IsBuilt() const { return m_proxy && m_proxy->constraint; }

void Joint::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::For(*this)) {
        world->Register(*this);
    }
}

void Joint::OnDisable()
{
    if (m_world) {
        m_world->Unregister(*this);
    }
}

} // namespace Engine
