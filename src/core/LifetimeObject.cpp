#include "src/core/LifetimeObject.h"

#include "engine/core/World.h"
#include "src/core/ObjectPool.h"

namespace Core::Objects {

void LifetimeObject::OnEnable()
{
    if (lifetime > 0.0f) {
        m_ScheduledEvent = Corekit::Scheduler::Schedule(lifetime, Corekit::Bind<&LifetimeObject::OnLifetimeEnded>(this));
    }
}

void LifetimeObject::OnDisable()
{
    // Pending, not merely remembered: after a scheduler reset there is nothing to cancel.
    if (m_ScheduledEvent.IsPending()) {
        Corekit::Scheduler::Cancel(m_ScheduledEvent);
    }
    m_ScheduledEvent = {};
}

void LifetimeObject::OnLifetimeEnded()
{
    // Forget first: returning to the pool disables this component.
    m_ScheduledEvent = {};
    Engine::SceneObject& object = GetSceneObject();
    if (Corekit::ObjectPool::IsPoolObject(object)) {
        Corekit::ObjectPool::Return(object);
    } else {
        Engine::World::Current().Destroy(object);
    }
}

} // namespace Core::Objects
