#include "engine/data/TypeRegistry.h"

#include "engine/core/Transform.h"

namespace Engine {

void RegisterEngineTypes(TypeRegistry& registry)
{
    registry.Component<Transform>("Transform");
}

} // namespace Engine
