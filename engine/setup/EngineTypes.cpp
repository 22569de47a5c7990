/*
 * Registers Transform itself, then passes the same registry to the input, audio, animation,
 * render, UI, physics and navigation functions in turn. No call's result is checked, and a new
 * module's types need a call added to this list.
 */
#include "engine/setup/EngineTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/InputTypes.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

void RegisterEngineTypes(TypeRegistry& registry)
{
    registry.Component<Transform>("Transform");
    RegisterInputTypes(registry);
    RegisterAudioTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterRenderTypes(registry);
    RegisterUiTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterNavigationTypes(registry);
}

} // namespace Engine
