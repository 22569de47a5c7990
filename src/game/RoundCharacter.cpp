/*
 * Ties a character to the match events for as long as the component lives. OnCreate looks up the
 * character and its team membership on the same object and subscribes to the event bus, and
 * OnDestroy unsubscribes. In between, the handlers reach the character through the stored handle,
 * which may be empty and is checked before use. SetSkin runs apart from the events, when a caller
 * has a skin to give.
 */
#include "src/game/RoundCharacter.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/game/GameData.h"
#include "src/game/SkinData.h"
#include "src/game/TeamData.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Game {

using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;

Controller::Character::BaseCharacter* RoundCharacter::Character() const
{
    return m_character.Get();
}

TeamMember* RoundCharacter::TeamMember() const
{
    return m_teamMember.Get();
}

void RoundCharacter::OnCreate()
{
    m_character = GetSceneObject().GetComponent<Controller::Character::BaseCharacter>();
    if (auto* character = m_character.Get()) {
        character->SetNickname(GameData::GetRandomNickname());
    }
    m_teamMember = GetSceneObject().GetComponent<Game::TeamMember>();
    m_subscriptions.Add(Events::OnMatchEnded, Bind<&RoundCharacter::OnMatchEnded>(this));
    m_subscriptions.Add(RoundEvents::OnCharactersRespawned, Bind<&RoundCharacter::OnCharactersRespawned>(this));
}

void RoundCharacter::OnDestroy()
{
    // The bound handlers hold this component's pointer, so they must leave the bus before it goes.
    m_subscriptions.Clear();
}

void RoundCharacter::OnStart()
{
    auto* character = m_character.Get();
    if (character && character == Controller::Character::PlayerCharacter::Local()) {
        // Replaces the random name given in OnCreate, but only on the character that
        // PlayerCharacter::Local() returns by now.
        character->SetNickname("You");
    }
}

void RoundCharacter::SetSkin(const Game::SkinData* skinData)
{
    auto* character = m_character.Get();
    if (!skinData || !skinData->SkinTemplate()) {
        Engine::Log::Error("Character '{}' gets no skin: {}", GetSceneObject().GetName(),
                           skinData ? "the skin " + skinData->Name() + " has no model" : std::string("none was found for its team"));
        return;
    }
    m_skinData = skinData;
    Engine::SceneObject& model = Engine::World::Current().Instantiate(*skinData->SkinTemplate().Get());
    auto* skin = model.GetComponent<Controller::Character::CharacterSkin>();
    auto* handler = character ? character->SkinHandler() : nullptr;
    if (!skin || !handler) {
        Engine::Log::Error("Character '{}': the skin {} cannot be mounted (no CharacterSkin on the model, or no skin handler)",
                           GetSceneObject().GetName(), skinData->Name());
        // The clone is already in the world at this point, so a model that cannot be mounted has
        // to be removed again or it would stay there unattached.
        Engine::World::Current().Destroy(model);
        return;
    }
    handler->SetSkin(skin);
}

void RoundCharacter::OnMatchEnded()
{
    auto* character = m_character.Get();
    // A character with a network part leaves through Despawn; without one, or without a character
    // at all, the scene object is destroyed directly.
    if (auto* network = character ? character->NetworkCharacter() : nullptr) {
        network->Despawn();
    } else {
        Engine::World::Current().Destroy(GetSceneObject());
    }
}

void RoundCharacter::OnCharactersRespawned()
{
    auto* character = m_character.Get();
    if (auto* health = character ? character->Health() : nullptr) {
        health->Heal(health->MaxHealth(), nullptr, nullptr, true);
    }
}

} // namespace Game
