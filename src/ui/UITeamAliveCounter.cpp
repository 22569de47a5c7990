/*
 * Shows how many of a team's members live by walking the whole roster again at every event it
 * hears. No running tally is kept, so a repeated event cannot make the number drift.
 */
#include "src/ui/UITeamAliveCounter.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamManager.h"

#include <string>

namespace UI {

using Controller::CharacterEvents;
using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;

void UITeamAliveCounter::OnCreate()
{
    Subscribe();
}

void UITeamAliveCounter::OnDestroy()
{
    m_subscriptions.Clear();
}

void UITeamAliveCounter::Subscribe()
{
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&UITeamAliveCounter::OnMatchStarted>(this));
    m_subscriptions.Add(RoundEvents::OnRoundPrepare, Bind<&UITeamAliveCounter::OnRoundPrepare>(this));
    m_subscriptions.Add(RoundEvents::OnRoundStarted, Bind<&UITeamAliveCounter::OnRoundStarted>(this));
    // CountAlive reads the members' health, not the damage passed along, so the number drops only
    // if the health already reports the death when this event is sent.
    m_subscriptions.Add(CharacterEvents::OnCharacterDeathGlobal, Bind<&UITeamAliveCounter::OnCharacterDeathGlobal>(this));
}

int UITeamAliveCounter::CountAlive() const
{
    const Game::TeamManager* teams = Game::TeamManager::Instance();
    const auto* members = teams ? teams->GetTeamCharacters(Team()) : nullptr;
    if (!members) {
        return 0;
    }
    int alive = 0;
    for (const Engine::Ref<Game::RoundCharacter>& member : *members) {
        // A member whose character or health is missing counts as not alive: five entries with one
        // dead and one without a character give 3.
        const Controller::Character::BaseCharacter* character = member ? member->Character() : nullptr;
        const Controller::Character::CharacterHealth* health = character ? character->Health() : nullptr;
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
        // Team() is resolved again on each call, so the colour follows if the side comes to mean
        // another team.
        if (const Game::TeamData* team = Team()) m_CounterText->SetColor(team->TeamColor());
    }
}

} // namespace UI
