/*
 * Registers Transform directly in the registry it is given, then hands that same registry to four
 * functions, each covering one group of the engine's types.
 */
#include "engine/data/TypeRegistry.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/core/Transform.h"
#include "engine/input/InputTypes.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

void RegisterEngineTypes(TypeRegistry& registry)
{
    registry.Component<Transform>("Transform");
    RegisterInputAndAudioTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterRenderAndUiTypes(registry);
    RegisterPhysicsAndNavigationTypes(registry);
}

} // namespace Engine
