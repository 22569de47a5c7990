/*
 * Registers the input map's types and then the touch layout's with one registry.
 */
#include "engine/input/InputTypes.h"

#include "engine/input/InputMap.h"
#include "engine/input/TouchLayout.h"

namespace Engine {

void RegisterInputTypes(TypeRegistry& registry)
{
    RegisterInputMapTypes(registry);
    RegisterTouchLayoutTypes(registry);
}

} // namespace Engine
