/*
 * Keeps one copy of the current match and turns an actor list into characters. StartNetworkMatch
 * hands the stored description to the GameManager; SpawnCharactersAsync works apart from it, on
 * its own copy of the match its caller gives, asking the character factory for one bot or player
 * per frame and passing on the array at the end. Missing managers are tolerated: the match is then
 * only stored, or a slot stays null.
 */
#include "src/game/NetworkManager.h"

#include "src/character/NpcCharacter.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/CharacterManager.h"
#include "src/game/GameManager.h"
#include "src/game/Grounding.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace Controller::Network {

namespace {
Engine::Ref<NetworkManager> g_instance;
}

NetworkManager* NetworkManager::Instance() { return g_instance.Get(); }
void NetworkManager::ResetInstance() { g_instance.Reset(); }

void NetworkManager::OnCreate()
{
    g_instance = this;
    Engine::Time::SetTargetFrameRate(60);
    Engine::Time::SetVSyncCount(0);
}

double NetworkManager::Time() const
{
    return Engine::Time::Now();
}

void NetworkManager::StartNetworkMatch(const NetworkMatch& match)
{
    m_networkMatch = match;
    if (Game::GameManager* game = Game::GameManager::Instance()) {
        game->StartMatch(m_networkMatch);
    }
}

void NetworkManager::ReportMissingTemplate() const
{
    Engine::Log::Error("NetworkManager: cannot spawn, the character template is missing");
}

void NetworkManager::ReportMissingComponent(const Engine::SceneObject& clone) const
{
    Engine::Log::Error("NetworkManager: the spawned '{}' lacks the expected character component", clone.GetName());
}

Engine::Routine NetworkManager::SpawnCharactersAsync(NetworkMatch match, Corekit::Delegate<CharacterArray> onSpawned)
{
    CharacterArray characters(match.Actors.size());
    for (std::size_t i = 0; i < match.Actors.size(); ++i) {
        const Engine::Quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
        const Engine::Vec3 position = Game::GroundBelow(Engine::Vec3(0.0f));

        Character::BaseCharacter* character = nullptr;
        // Looked up afresh for each actor, since the routine sleeps a frame between them and a
        // pointer kept across that wait could go stale.
        Game::GameComponents* components = Game::GameComponents::Instance();
        Game::CharacterManager* factory = components ? components->CharacterManager() : nullptr;
        if (!factory) {
            Engine::Log::Error("NetworkManager: no character factory (GameComponents.m_CharacterManager) to spawn actor {}",
                               match.Actors[i].ActorId);
        } else if (match.Actors[i].IsBot) {
            character = factory->CreateBot(position, rotation, nullptr);
        } else {
            character = factory->CreatePlayer(position, rotation, nullptr);
        }
        if (character) {
            character->TurnTo(Game::YawOf(rotation));
            character->Initialize(match.Actors[i].ActorId);
        }
        // A failed spawn leaves a null in its own slot, so index i still matches Actors[i] and the
        // callback has to check the entries.
        characters[i] = character;
        co_await Engine::NextFrame();
    }
    // With no actors the loop is skipped and the callback gets an empty array without a frame of
    // waiting.
    onSpawned(characters);
}

} // namespace Controller::Network
