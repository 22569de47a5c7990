#include "engine/input/InputTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/input/InputMap.h"
#include "engine/input/TouchLayout.h"

namespace Engine {

void RegisterInputAndAudioTypes(TypeRegistry& registry)
{
    RegisterInputMapTypes(registry);
    RegisterTouchLayoutTypes(registry);
    RegisterAudioTypes(registry);
}

} // namespace Engine
