/*
 * Sets up one match in its constructor: the mode data found by index gives a template, the
 * template is cloned into the world, and the mode on the clone is initialized with that data. The
 * constructor then starts the spawn routine, whose result arrives in OnSpawned and fills the list
 * GetCharacter searches. A missing piece is logged and the match carries on without it.
 */
#include "src/game/GameMatch.h"

#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/RoundMode.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Game {

using Controller::Events;
using Corekit::Bind;

GameMatch::GameMatch(const Controller::Network::NetworkMatch& description, Engine::Component& host)
{
    const BaseModeData* data = BaseModeData::LoadMode(description.ModeIndex);
    const Engine::SceneObject* modeTemplate = data ? data->ModeTemplate().Get() : nullptr;
    // The data is tested before the template because both cases leave modeTemplate null, and only
    // the second has an asset path to log.
    if (!data) {
        Engine::Log::Error("No mode data under \"Modes/\" has the index {}; the match runs without a mode",
                           static_cast<int>(description.ModeIndex));
    } else if (!modeTemplate) {
        Engine::Log::Error("The mode {} has no mode template; the match runs without a mode", data->GetAssetPath());
    } else {
        Engine::SceneObject& clone = Engine::World::Current().Instantiate(*modeTemplate);
        if (BaseMode* mode = clone.GetComponent<BaseMode>()) {
            m_mode = mode;
            mode->Initialize(data);
        } else {
            Engine::Log::Error("The mode template of {} has no mode component", data->GetAssetPath());
            // A clone without a mode would stay in the world unowned, as m_mode is still empty and
            // Clear would not find it.
            Engine::World::Current().Destroy(clone);
        }
    }

    if (Controller::Network::NetworkManager* network = Controller::Network::NetworkManager::Instance()) {
        // The handle is kept because the callback is bound to this object and the destructor has
        // to stop a routine still running.
        m_spawning = Engine::StartRoutine(host, network->SpawnCharactersAsync(description, Bind<&GameMatch::OnSpawned>(this)));
    } else {
        Engine::Log::Error("There is no network manager: the match spawns no characters");
    }
    m_subscriptions.Add(Events::OnMatchPaused, Bind<&GameMatch::OnMatchPaused>(this));
}

GameMatch::~GameMatch()
{
    // The spawn routine calls back into this match: it must not outlive it.
    if (m_spawning.IsRunning()) {
        Engine::StopRoutine(m_spawning);
    }
}

BaseMode* GameMatch::Mode() const
{
    return m_mode.Get();
}

void GameMatch::Clear()
{
    if (BaseMode* mode = m_mode.Get()) {
        Engine::World::Current().Destroy(mode->GetSceneObject());
    }
}

Controller::Character::PlayerCharacter* GameMatch::LocalPlayer() const
{
    return Controller::Character::PlayerCharacter::Local();
}

Controller::Character::BaseCharacter* GameMatch::GetCharacter(int actorId) const
{
    for (const auto& ref : m_characters) {
        // A reference may have lost its character, so it is tested before its id is read.
        if (Controller::Character::BaseCharacter* c = ref.Get(); c && c->ActorId() == actorId) {
            return c;
        }
    }
    return nullptr;
}

void GameMatch::OnSpawned(const Controller::Network::CharacterArray& characters)
{
    // Stored before the listeners run, so that they can already look characters up.
    m_characters = characters;
    OnCharactersSpawned.Invoke();
    m_isActive = true;
}

} // namespace Game
