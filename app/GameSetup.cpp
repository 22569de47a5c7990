#include "GameSetup.h"

#include "engine/data/TypeRegistry.h"
#include "src/core/CoreModule.h"
#include "src/game/GameTypes.h"
#include "src/ui/UiTypes.h"
#include "src/camera/CameraTypes.h"

namespace App {

void RegisterAllTypes()
{
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Get();
    Engine::RegisterEngineTypes(registry);
    Core::RegisterCoreTypes(registry);
    Game::RegisterGameTypes(registry);
    UI::RegisterUiTypes(registry);
    Controller::Camera::RegisterCameraTypes(registry);
}

void ResetDomains()
{
    Core::ResetDomain();
    Game::ResetDomain();
}

} // namespace App
