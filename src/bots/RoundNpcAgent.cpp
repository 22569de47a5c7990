/*
 * Chooses a bot's enemy and switches its behaviours on and off with the rounds. An update first
 * turns a waiting enemy whose reaction time has passed into the target; then, if no valid target
 * is held, it scans the other teams and queues the enemies in view. OnMatchStarted has to come
 * before OnRoundStarted, since it looks up the mode without which updates and round starts return
 * early. A round start selects a behaviour and enables the agent, while death and respawn shut
 * both down until the next round start.
 */
#include "src/bots/RoundNpcAgent.h"

#include "src/game/GameData.h"

#include "src/bots/BotBehaviours.h"
#include "src/bots/BotSkill.h"
#include "src/bots/MovementUtility.h"
#include "src/bots/RotateToAimTarget.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/game/GameData.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/items/Inventory.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/weapons/CharacterItemHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/physics/PhysicsBody.h"

#include "src/core/Random.h"

#include <algorithm>
#include <limits>

namespace Controller::Bots {

using Game::RoundCharacter;

namespace {

// Enough for every enemy of a large match: the waiting list never grows in play.
constexpr std::size_t WaitingCapacity = 32;

// One flag shared by all agents: while it is set, updates do nothing and a round start only equips
// an item.
bool g_allIdle = false;

// A character without a body or health component counts as not alive, so it is never accepted as a
// target.
bool IsAlive(const RoundCharacter& character)
{
    const Character::BaseCharacter* c = character.Character();
    const Character::CharacterHealth* health = c ? c->Health() : nullptr;
    return health && health->IsAlive();
}

} // namespace

void RoundNpcAgent::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    m_character = self.GetComponent<Character::BaseCharacter>();
    m_navigationAgent = self.GetComponent<Engine::NavigationAgent>();
    m_roundCharacter = self.GetComponent<RoundCharacter>();
    m_waitingTargets.reserve(WaitingCapacity);
    using Corekit::Bind;
    // Round and match events are taken from anywhere, the death event only from this bot's own
    // object. The subscriptions last until OnDestroy, so a disabled agent still hears the round
    // start that enables it again.
    m_subscriptions.Add(RoundEvents::OnRoundStarted, Bind<&RoundNpcAgent::OnRoundStarted>(this));
    m_subscriptions.Add(RoundEvents::OnCharactersRespawned, Bind<&RoundNpcAgent::OnCharactersRespawned>(this));
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&RoundNpcAgent::OnMatchStarted>(this));
    m_subscriptions.Add(Events::OnMatchEnded, Bind<&RoundNpcAgent::OnMatchEnded>(this));
    m_subscriptions.Add(&self, CharacterEvents::OnCharacterDeath, Bind<&RoundNpcAgent::OnCharacterDeath>(this));
}

void RoundNpcAgent::OnDestroy() { m_subscriptions.Clear(); }

BaseAI* RoundNpcAgent::CurrentAI() const { return m_currentAI.Get(); }

// --- targets -----------------------------------------------------------------------------------

void RoundNpcAgent::SetTarget(RoundCharacter* target)
{
    // A target taken without a sighting (the bot turns on whoever shot it) is seen from now on.
    const bool unseen = target && target != m_target.Get() &&
                        std::none_of(m_waitingTargets.begin(), m_waitingTargets.end(),
                                     [target](const Waiting& w) { return w.character.Get() == target; });
    // The unseen flag has to be worked out before this point, because the old target and the
    // waiting list are what it is judged by. The event goes out last, so listeners already find
    // the new target set.
    m_target = target;
    m_waitingTargets.clear();
    if (unseen) {
        Corekit::EventHandler::Execute(SightEvents::OnEnemySighted, m_roundCharacter.Get(), target);
    }
}

bool RoundNpcAgent::CheckTarget(const RoundCharacter* character) const
{
    return IsTargetFor(m_roundCharacter.Get(), character);
}

// Accepts only a living enemy: missing characters, the bot itself, characters without a team
// member and non-enemies are all refused. Being visible is not part of the test.
bool RoundNpcAgent::IsTargetFor(const RoundCharacter* self, const RoundCharacter* character)
{
    if (!character || !self || character == self) {
        return false;
    }
    const Game::TeamMember* mine = self->TeamMember();
    const Game::TeamMember* theirs = character->TeamMember();
    if (!mine || !theirs || !mine->IsEnemy(*theirs)) {
        return false;
    }
    return IsAlive(*character);
}

// Acquiring and keeping a target share these offsets and the layer mask; the callers differ only
// in how trigger volumes are treated.
SightLine RoundNpcAgent::Line(Engine::QueryTriggers triggers) const
{
    SightLine line;
    line.positionOffset = m_CastOffset;
    line.raycastOffset = m_CastOffset;
    line.targetOffset = {0.0f, 1.0f, 0.0f};   // 1 m above the target's feet
    line.ignoreLayerMask = m_IgnoreLayerMask;
    line.triggers = triggers;
    return line;
}

bool RoundNpcAgent::CanSeeCharacter(const RoundCharacter& targetCharacter, const AgentViewZone& zone) const
{
    // Acquisition counts trigger volumes as obstacles.
    return MovementUtility::WithinSight(GetTransform(), Line(Engine::QueryTriggers::Collide), zone.Angle(), zone.Distance(),
                                        &targetCharacter.GetSceneObject());
}

bool RoundNpcAgent::IsTargetInSight() const
{
    const RoundCharacter* target = m_target.Get();
    if (!target) {
        return false;
    }
    const Engine::Vec3 d = target->GetTransform().GetPosition() - GetTransform().GetPosition();
    // Compared as squares, which saves a square root. Closer than this the target counts as in
    // sight without a ray being cast, even with something in between.
    if (Engine::Math::SqrMagnitude(d) < m_TargetInSightForceDistance * m_TargetInSightForceDistance) {
        return true;
    }
    // Keeping a target in sight looks through trigger volumes.
    return MovementUtility::IsInSight(GetTransform(), Line(Engine::QueryTriggers::Ignore), target->GetTransform());
}

// The pointer leads into the waiting list, so it must not be kept across a push or a clear.
RoundNpcAgent::Waiting* RoundNpcAgent::FindWaiting(const RoundCharacter& character)
{
    for (Waiting& w : m_waitingTargets) {
        if (w.character.Get() == &character) {
            return &w;
        }
    }
    return nullptr;
}

void RoundNpcAgent::Queue(RoundCharacter& character, double due)
{
    if (Waiting* w = FindWaiting(character)) {
        // A repeated sighting can only bring the moment forward: queued for 10.5 s and seen again
        // at 10.2 s with a reaction time of 0.1 s, the character becomes due at 10.3 s. The
        // sighting event is not raised a second time.
        w->due = std::min(w->due, due);
        return;
    }
    m_waitingTargets.push_back({Engine::Ref<RoundCharacter>(&character), due});
    Corekit::EventHandler::Execute(SightEvents::OnEnemySighted, m_roundCharacter.Get(), &character);
}

void RoundNpcAgent::CheckTarget()
{
    // A target that is still valid ends the call here, so no scan runs while one is held. One that
    // died or is no longer an enemy is dropped, and the scan for a successor follows in the same
    // call.
    if (m_target.Get()) {
        if (CheckTarget(m_target.Get())) {
            return;
        }
        SetTarget(nullptr);
    }
    const Game::TeamManager* teams = Game::TeamManager::Instance();
    const RoundCharacter* self = m_roundCharacter.Get();
    const Game::TeamMember* mine = self ? self->TeamMember() : nullptr;
    if (!teams || !mine) {
        return;
    }
    const double now = Engine::Time::Now();
    const SightLine line = Line(Engine::QueryTriggers::Collide);
    ConeScan cones(GetTransform(), line);
    for (const Game::TeamCharacters& team : teams->CharacterMap()) {
        // Skips the bot's own team as a whole; CheckTarget still decides for each remaining
        // character whether it is an enemy.
        if (team.team == mine->Team()) {
            continue;
        }
        for (const Engine::Ref<RoundCharacter>& ref : team.characters) {
            RoundCharacter* character = ref.Get();
            if (!character || character == self) {
                continue;
            }
            // Every zone is tried: the smallest reaction time of those that see it counts. The
            // sight line is the same for all of them, so it is cast once, after the cones; the
            // cones go first as the cheapest rejection (every test here is free of side effects).
            cones.Aim(character->GetTransform());
            // Infinity stands for "no zone sees it". If zones with reaction times of 0.5 s and 0.2
            // s both contain the character, 0.2 s remains, whatever their order.
            float reaction = std::numeric_limits<float>::infinity();
            for (const AgentViewZone& zone : m_ViewZones) {
                if (zone.ReactionTime() < reaction && cones.Within(zone.Angle(), zone.Distance())) {
                    reaction = zone.ReactionTime();
                }
            }
            if (reaction == std::numeric_limits<float>::infinity() || !CheckTarget(character)) {
                continue;
            }
            // Queued already, and due no later than a sighting now would make it: whatever the
            // line shows, the queue stays as it is, so the line is not cast.
            const double due = now + reaction;
            const Waiting* queued = FindWaiting(*character);
            // At 10.2 s with a reaction time of 0.5 s the new moment would be 10.7 s, so an entry
            // due at 10.5 s stands.
            if (queued && queued->due <= due) {
                continue;
            }
            if (MovementUtility::IsInSight(GetTransform(), line, character->GetTransform())) {
                Queue(*character, due);
            }
        }
    }
}

void RoundNpcAgent::SetAllIdle(bool idle) { g_allIdle = idle; }

bool RoundNpcAgent::AreAllIdle() { return g_allIdle; }

void RoundNpcAgent::OnUpdate()
{
    if (!m_mode.Get() || g_allIdle) {
        return;
    }
    const double now = Engine::Time::Now();
    // The first due entry in queue order wins, not the one that has been due longest. Sight is not
    // tested again here, so an enemy that stepped behind cover during the reaction time is still
    // selected.
    for (const Waiting& w : m_waitingTargets) {
        // A queued character that died or changed sides meanwhile is never selected.
        if (w.due <= now && CheckTarget(w.character.Get())) {
            SetTarget(w.character.Get());
            // SetTarget has just cleared the list this loop walks, so the loop must end here.
            break;
        }
    }
    CheckTarget();
}

// --- behaviours --------------------------------------------------------------------------------

void RoundNpcAgent::SetAIType(BaseAI* type)
{
    // The old behaviour is disabled and told to stop before the new one starts, so two never run
    // at once. Passing the current behaviour again restarts it, and passing null leaves the bot
    // with none.
    if (BaseAI* current = m_currentAI.Get()) {
        current->SetEnabled(false);
        current->OnStop();
        m_currentAI = nullptr;
    }
    if (type) {
        // Set before OnStart, so a behaviour that asks for CurrentAI while starting gets itself.
        m_currentAI = type;
        type->OnStart();
        type->SetEnabled(true);
    }
}

const std::vector<BaseAI*>& RoundNpcAgent::Behaviours()
{
    // The list is a member that each call refills. A nested call made while a caller is looping
    // over the result would change the list under that loop.
    m_behaviours.clear();   // capacity kept: no allocation after the first match
    GetSceneObject().GetComponents(m_behaviours);
    return m_behaviours;
}

void RoundNpcAgent::Initialize()
{
    // Leaves every behaviour disabled; SetAIType is what switches one on later. The mode handed
    // over can be null if the match has no round mode.
    for (BaseAI* behaviour : Behaviours()) {
        behaviour->Initialize(*this, m_mode.Get());
        behaviour->SetEnabled(false);
    }
}

void RoundNpcAgent::EnableOrDisable(bool enable)
{
    if (Engine::NavigationAgent* agent = m_navigationAgent.Get()) {
        // A disabled agent is off the mesh: switch it on before it can be told to go.
        if (enable) {
            agent->SetEnabled(true);
        }
        // The stop flag is only touched while the agent is on the mesh. When switching off, this
        // therefore has to happen before the agent is disabled below.
        if (agent->IsOnNavMesh()) {
            agent->SetStopped(!enable);
        }
        if (!enable) {
            agent->SetEnabled(false);
        }
    }
    SetEnabled(enable);
    const Character::BaseCharacter* character = m_character.Get();
    const Character::CharacterLocomotion* locomotion = character ? character->Locomotion() : nullptr;
    if (Engine::PhysicsBody* body = locomotion ? locomotion->PhysicsBody() : nullptr) {
        // While the agent is off, its body is kinematic, so forces and collisions don't move it;
        // switching on returns it to the simulation.
        body->SetKinematic(!enable);
    }
    // Cleared in both directions, so no sighting from before the switch can turn into a target
    // after it.
    m_waitingTargets.clear();
}

void RoundNpcAgent::ApplySkill(const BotSkillProfile& profile)
{
    m_skillName = profile.Name();
    // A profile without view zones keeps the zones the agent already has; an empty list would
    // leave the scan unable to see anyone.
    if (!profile.m_ViewZones.empty()) {
        m_ViewZones = profile.m_ViewZones;
    }
    const Character::BaseCharacter* character = m_character.Get();
    const Character::Abilities::CharacterAbilities* abilities = character ? character->Abilities() : nullptr;
    // Any missing link, from character to abilities to the aim ability itself, skips only the aim
    // values; the name and zones are already applied.
    if (RotateToAimTarget* aim = abilities ? abilities->GetAbility<RotateToAimTarget>() : nullptr) {
        aim->m_RotationSpeed = profile.m_AimRotationSpeed;
        aim->m_InstantRotationAngle = profile.m_InstantRotationAngle;
    }
}

// --- lifecycle -----------------------------------------------------------------------------------

void RoundNpcAgent::OnMatchStarted()
{
    const Game::GameManager* manager = Game::GameManager::Instance();
    const Game::GameMatch* match = manager ? manager->CurrentMatch() : nullptr;
    Game::RoundMode* mode = nullptr;
    // Runs before Initialize, which passes the mode on to the behaviours. Without a match or a
    // round mode it is set to null, clearing what an earlier match left.
    SetMode(match && match->TryGetMode(mode) ? mode : nullptr);
    if (const BotSkillProfile* profile = BotSkillProfile::Current()) {
        ApplySkill(*profile);
    }
    Initialize();
}

void RoundNpcAgent::EquipRandomItem()
{
    Character::BaseCharacter* character = m_character.Get();
    Items::CharacterItemHandler* handler = character ? character->ItemHandler() : nullptr;
    const Items::Inventory* inventory = GetSceneObject().GetComponent<Items::Inventory>();
    if (!handler || !inventory) {
        return;
    }
    handler->UnequipItem(0, true, false);
    // Only the weapons this run draws (all of them unless --weapon names one).
    auto allowed = [](const std::shared_ptr<Items::Item>& item) {
        return item && item->Model() && Game::GameData::IsWeaponAllowed(*item->Model());
    };
    const auto& items = inventory->Items();
    const int count = static_cast<int>(std::count_if(items.begin(), items.end(), allowed));
    // Returns with nothing equipped, as the unequip above has already run, and keeps RangeInt from
    // being asked for an empty range.
    if (count == 0) {
        return;
    }
    int pick = Corekit::Random::RangeInt(0, count);
    for (const std::shared_ptr<Items::Item>& item : items) {
        // The short circuit makes pick count down on allowed items only. With A not allowed, B and
        // C allowed and pick = 1, A is passed over, B lowers pick to 0 and C is equipped.
        if (allowed(item) && pick-- == 0) {
            handler->EquipItem(item, item->Model()->SlotId());
            return;
        }
    }
}

void RoundNpcAgent::OnRoundStarted(std::shared_ptr<Game::Round> /*round*/)
{
    if (!m_mode.Get()) {
        return;   // not a round-mode match: the bot stays idle
    }
    // All behaviours hear of the new round, not just the one about to run, and they hear of it
    // before any is started.
    for (BaseAI* behaviour : Behaviours()) {
        behaviour->OnRoundStarted();
    }
    if (g_allIdle) {
        EquipRandomItem();
        return;
    }
    // Without a MoveToPointAI on the bot this passes null, and the agent is enabled with no
    // behaviour running.
    SetAIType(GetSceneObject().GetComponent<MoveToPointAI>());
    EquipRandomItem();
    EnableOrDisable(true);
}

// Shared by death and respawn, so a respawned bot also waits switched off until the round starts.
// The behaviour is stopped first, so its OnStop runs before the navigation agent is disabled and
// the body made kinematic.
void RoundNpcAgent::Down()
{
    if (m_currentAI.Get()) {
        SetAIType(nullptr);
    }
    EnableOrDisable(false);
}

void RoundNpcAgent::OnCharacterDeath(Character::DamageData /*damageData*/) { Down(); }

void RoundNpcAgent::OnCharactersRespawned() { Down(); }

// Only the pending sightings are dropped; the current target and the running behaviour are left as
// they are.
void RoundNpcAgent::OnMatchEnded() { m_waitingTargets.clear(); }

} // namespace Controller::Bots
