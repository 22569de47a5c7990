#include "src/ui/UITeamAliveCounter.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/core/EventHandler.h"
#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamManager.h"

#include <string>

namespace UI {

using Controller::CharacterEvents;
using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;
using Corekit::EventHandler;

void UITeamAliveCounter::OnCreate()
{
    Subscribe(true);
}

void UITeamAliveCounter::OnDestroy()
{
    Subscribe(false);
}

void UITeamAliveCounter::Subscribe(bool subscribe)
{
    const auto matchStarted = Bind<&UITeamAliveCounter::OnMatchStarted>(this);
    const auto prepare = Bind<&UITeamAliveCounter::OnRoundPrepare>(this);
    const auto roundStarted = Bind<&UITeamAliveCounter::OnRoundStarted>(this);
    const auto death = Bind<&UITeamAliveCounter::OnCharacterDeathGlobal>(this);
    if (subscribe) {
        EventHandler::Subscribe(Events::OnMatchStarted, matchStarted);
        EventHandler::Subscribe(RoundEvents::OnRoundPrepare, prepare);
        EventHandler::Subscribe(RoundEvents::OnRoundStarted, roundStarted);
        EventHandler::Subscribe(CharacterEvents::OnCharacterDeathGlobal, death);
    } else {
        EventHandler::Unsubscribe(Events::OnMatchStarted, matchStarted);
        EventHandler::Unsubscribe(RoundEvents::OnRoundPrepare, prepare);
        EventHandler::Unsubscribe(RoundEvents::OnRoundStarted, roundStarted);
        EventHandler::Unsubscribe(CharacterEvents::OnCharacterDeathGlobal, death);
    }
}

int UITeamAliveCounter::CountAlive() const
{
    const Game::TeamManager* teams = Game::TeamManager::Instance();
    const auto* members = teams ? teams->GetTeamCharacters(m_Team.Get()) : nullptr;
    if (!members) {
        return 0;
    }
    int alive = 0;
    for (const Engine::Ref<Game::RoundCharacter>& member : *members) {
        const Controller::Character::BaseCharacter* character = member ? member->Character() : nullptr;
        const Controller::Character::CharacterHealth* health = character ? character->GetHealth() : nullptr;
        if (health && health->IsAlive()) {
            ++alive;
        }
    }
    return alive;
}

void UITeamAliveCounter::Recount()
{
    if (m_CounterText) {
        m_CounterText->SetText(std::to_string(CountAlive()));
    }
}

} // namespace UI
