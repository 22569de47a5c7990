/*
 * Prepares the core library's process-wide state. One function drops what the event bus,
 * scheduler, object pool and singletons remember in statics; the other describes the core types
 * and their fields to the type registry passed in. Neither calls the other, and this code keeps no
 * state of its own.
 */
#include "src/core/CoreModule.h"

#include "engine/data/TypeRegistry.h"
#include "src/core/EntityModel.h"
#include "src/core/EventHandler.h"
#include "src/core/LifetimeObject.h"
#include "src/core/MinMax.h"
#include "src/core/ObjectPool.h"
#include "src/core/Scheduler.h"
#include "src/core/Singleton.h"

namespace Core {

void ResetDomain()
{
    // Emptied listener lists and scopes are kept as spares, so the bus's reserved capacity
    // survives the reset. A list in the middle of a raise is only marked here and goes when that
    // raise ends.
    Corekit::EventHandler::DomainReset();
    Corekit::Scheduler::DomainReset();
    Corekit::ObjectPool::DomainReset();
    Corekit::Detail::ResetSingletons();
}

void RegisterCoreTypes(Engine::TypeRegistry& registry)
{
    using Controller::Utils::FloatMinMax;
    using Controller::Utils::IntMinMax;
    using Controller::Utils::MinMax;

    registry.Plain<FloatMinMax>("FloatMinMax").Field("min", &MinMax<float>::min).Field("max", &MinMax<float>::max);
    registry.Plain<IntMinMax>("IntMinMax").Field("min", &MinMax<int>::min).Field("max", &MinMax<int>::max);

    registry.Component<Corekit::Scheduler>("Scheduler");
    // The quoted names are plain strings, so renaming a C++ member leaves the registered field
    // name unchanged.
    registry.Plain<Corekit::PreloadedTemplate>("PreloadedTemplate")
        .Field("m_Template", &Corekit::PreloadedTemplate::m_Template)
        .Field("m_Count", &Corekit::PreloadedTemplate::m_Count)
        .Field("m_Capacity", &Corekit::PreloadedTemplate::m_Capacity);
    registry.Component<Corekit::ObjectPool>("ObjectPool").Field("m_PreloadedTemplates", &Corekit::ObjectPool::m_PreloadedTemplates);
    registry.Component<Core::Objects::LifetimeObject>("LifetimeObject").Field("lifetime", &Core::Objects::LifetimeObject::lifetime);

    registry.Asset<Core::EntityModel>("EntityModel")
        .Field("m_Title", &Core::EntityModel::m_Title)
        .Field("m_Sprite", &Core::EntityModel::m_Sprite);
}

} // namespace Core
