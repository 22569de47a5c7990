/*
 * Creates characters by handing a template and a pose to the network manager, which does the
 * spawning. CreatePlayer and CreateBot differ only in the template and the character type they ask
 * for, and share one helper.
 */
#include "src/game/CharacterManager.h"

#include "src/character/NpcCharacter.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/NetworkManager.h"

#include "engine/platform/Log.h"

namespace Game {

namespace {
template <typename T>
T* SpawnFrom(const Engine::TemplateRef& original, const Engine::Vec3& position, const Engine::Quat& rotation)
{
    Controller::Network::NetworkManager* network = Controller::Network::NetworkManager::Instance();
    // Without a network manager the caller gets null, so results must be checked before use.
    if (!network) {
        Engine::Log::Error("CharacterManager: there is no network manager to spawn characters with");
        return nullptr;
    }
    // T is the component type the caller wants back, so it has to match the kind of template
    // passed in.
    return network->Spawn<T>(original, position, rotation);
}
} // namespace

Controller::Character::PlayerCharacter* CharacterManager::CreatePlayer(const Engine::Vec3& position, const Engine::Quat& rotation,
                                                                       Engine::Transform* /*parent*/)
{
    return SpawnFrom<Controller::Character::PlayerCharacter>(m_PlayerCharacterTemplate, position, rotation);
}

Controller::Character::NpcCharacter* CharacterManager::CreateBot(const Engine::Vec3& position, const Engine::Quat& rotation,
                                                                 Engine::Transform* /*parent*/)
{
    return SpawnFrom<Controller::Character::NpcCharacter>(m_BotCharacterTemplate, position, rotation);
}

} // namespace Game
