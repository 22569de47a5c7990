/*
 * Forwards type registration and the start-up resets to the game's libraries, resetting Core
 * before Game.
 */
#include "GameSetup.h"

#include "engine/data/TypeRegistry.h"
#include "src/core/CoreModule.h"
#include "src/game/GameTypes.h"
#include "src/setup/GameTypeSetup.h"

namespace App {

void RegisterAllTypes()
{
    Setup::RegisterAllTypes(Engine::TypeRegistry::Get());
}

void ResetDomains()
{
    Core::ResetDomain();
    Game::ResetDomain();
}

} // namespace App
