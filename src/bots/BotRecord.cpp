/*
 * Keeps a bot's figures for the match by checking its position each frame and listening for
 * deaths. OnUpdate asks WantsToMove once and feeds the answer to two separate clocks: the stuck
 * watch, which raises an event, and the still watch, which only keeps a maximum. Each clock pairs
 * a start time with an anchor position, and a negative start time means it is idle. OnMatchStarted
 * empties the kill list and idles both clocks.
 */
#include "src/bots/BotRecord.h"

#include "src/bots/BotBehaviours.h"
#include "src/bots/NavigationAgentMovement.h"
#include "src/bots/RoundNpcAgent.h"
#include "src/character/EventNames.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/weapons/CharacterItemHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <algorithm>

namespace Controller::Bots {

RoundNpcAgent* BotRecord::Agent() const
{
    RoundNpcAgent* agent = m_agent.Get();
    if (!agent) {
        // A failed lookup is not remembered, so it repeats on each call until an agent is found.
        agent = GetSceneObject().GetComponent<RoundNpcAgent>();
        m_agent = agent;
    }
    return agent;
}

void BotRecord::OnCreate()
{
    m_kills.reserve(4);
    m_subscriptions.Add(Events::OnMatchStarted, Corekit::Bind<&BotRecord::OnMatchStarted>(this));
    m_subscriptions.Add(CharacterEvents::OnCharacterDeathGlobal, Corekit::Bind<&BotRecord::OnCharacterDeathGlobal>(this));
}

// The handlers are bound to this object, so they must be gone before it is.
void BotRecord::OnDestroy() { m_subscriptions.Clear(); }

void BotRecord::OnMatchStarted()
{
    m_kills.clear();
    m_longestStill = 0.0;
    ResetStill();
    // The next WatchStuck call that sees a wish to move then takes a fresh anchor and clears
    // m_stuckReported.
    m_stuckSince = -1.0;
}

void BotRecord::OnCharacterDeathGlobal(Character::DamageData damageData)
{
    const Character::IDamageOriginator* originator = damageData.DamageOriginator();
    if (!originator || originator->Owner() != &GetSceneObject()) {
        return;
    }
    const RoundNpcAgent* agent = Agent();
    const Character::BaseCharacter* character = agent ? agent->BotCharacter() : nullptr;
    const Items::CharacterItemHandler* handler = character ? character->ItemHandler() : nullptr;
    // The kill goes to the handler's first entry at the moment the death arrives, and to "none"
    // when the agent, character, item or model is missing.
    std::string weapon = "none";
    if (handler && !handler->Items().empty()) {
        const auto& held = handler->Items().begin()->second;
        if (held.item && held.item->Model()) {
            weapon = held.item->Model()->Id();
        }
    }
    const auto it = std::find_if(m_kills.begin(), m_kills.end(), [&](const auto& entry) { return entry.first == weapon; });
    if (it != m_kills.end()) {
        ++it->second;
    } else {
        m_kills.emplace_back(weapon, 1);
    }
}

bool BotRecord::WantsToMove() const
{
    const RoundNpcAgent* agent = Agent();
    const BaseAI* behaviour = agent ? agent->CurrentAI() : nullptr;
    if (!behaviour || !behaviour->IsEnabled()) {
        return false;
    }
    const NavigationAgentMovement* movement = behaviour->AgentMovement();
    if (!movement) {
        return false;
    }
    // Both tests must hold: 0.8 m from the destination the answer is false even if the behaviour
    // has not arrived. Height counts in the distance.
    return !behaviour->HasArrived() && Engine::Math::Distance(movement->GetDestination(), GetTransform().GetPosition()) > 1.0f;
}

void BotRecord::ResetStill()
{
    m_stillSince = -1.0;
    m_stillFrom = GetTransform().GetPosition();
}

double BotRecord::CurrentStill() const { return m_stillSince < 0.0 ? 0.0 : Engine::Time::Now() - m_stillSince; }

// A spell starts where the bot stands when it first wants to move without moving, and ends when
// it gets StuckDistance away from there or no longer wants to move.
void BotRecord::WatchStuck(bool wantsToMove, const Engine::Vec3& position)
{
    if (!wantsToMove) {
        m_stuckSince = -1.0;
        return;
    }
    const double now = Engine::Time::Now();
    if (m_stuckSince < 0.0 || Engine::Math::Distance(position, m_stuckFrom) >= StuckDistance) {
        m_stuckSince = now;
        m_stuckFrom = position;
        m_stuckReported = false;
        return;
    }
    // A spell anchored at 10 s is reported at 15 s, then stays silent until a new spell clears the
    // flag.
    if (!m_stuckReported && now - m_stuckSince >= StuckSeconds) {
        m_stuckReported = true;
        const RoundNpcAgent* agent = Agent();
        Character::BaseCharacter* character = agent ? agent->BotCharacter() : nullptr;
        Corekit::EventHandler::Execute(BotEvents::OnBotStuck, character, position);
    }
}

void BotRecord::OnUpdate()
{
    const Engine::Vec3 position = GetTransform().GetPosition();
    const bool wantsToMove = WantsToMove();
    // Has to come before the early return below, or the stuck clock would miss the frames in which
    // the bot moves or gives up.
    WatchStuck(wantsToMove, position);
    if (!wantsToMove || Engine::Math::Distance(position, m_stillFrom) >= m_StillDistance) {
        ResetStill();
        return;
    }
    if (m_stillSince < 0.0) {
        m_stillSince = Engine::Time::Now();
    }
    // The maximum rises while the spell is still running, so a reader need not wait for its end.
    if (CurrentStill() > m_longestStill) {
        m_longestStill = CurrentStill();
        m_longestStillAt = position;
    }
}

} // namespace Controller::Bots
