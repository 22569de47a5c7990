/*
 * Passes one registry through nine registration functions, engine first, and keeps no state of its
 * own.
 */
#include "src/setup/GameTypeSetup.h"

#include "src/bots/BotTypes.h"
#include "src/camera/CameraTypes.h"
#include "src/core/CoreModule.h"
#include "src/game/GameTypes.h"
#include "src/hud/HudTypes.h"
#include "src/services/ServiceTypes.h"
#include "src/ui/UiTypes.h"
#include "src/weapons/WeaponTypes.h"

#include "engine/setup/EngineTypes.h"

namespace Setup {

void RegisterAllTypes(Engine::TypeRegistry& registry)
{
    // Where a new folder's call goes matters: it belongs after the calls that register the bases
    // of its types.
    Engine::RegisterEngineTypes(registry);
    Core::RegisterCoreTypes(registry);
    Game::RegisterGameTypes(registry);
    Controller::Items::RegisterWeaponTypes(registry);
    Hud::RegisterHudTypes(registry);
    Services::RegisterServiceTypes(registry);
    UI::RegisterUiTypes(registry);
    Controller::Camera::RegisterCameraTypes(registry);
    Controller::Bots::RegisterBotTypes(registry);
}

} // namespace Setup
