#pragma once
// RoundNpcAgent: the part of a bot that perceives and decides whom to fight, in the round mode.
//
// Every frame (while enabled, once a match runs) it looks at every enemy through its view zones
// in order; a character seen through a zone becomes the target once that zone's reaction time
// has passed (the smallest reaction time among the zones that see it in one frame counts). A
// queued character stays queued when it leaves sight, so a bot still turns on someone it only
// glimpsed. It keeps the target while it is an alive enemy, switches the bot's behaviours (one
// active at a time) and sets the bot up per match and per round.
//
//   agent->Target();  agent->IsTargetInSight();  agent->SetAIType(attack);
//
// The agent works on any character with a RoundCharacter, a NavigationAgent and the behaviours:
// nothing here needs the character to be a bot.
#include "src/character/BaseCharacter.h"
#include "src/character/DamageData.h"
#include "src/character/NpcAgent.h"
#include "src/bots/MovementUtility.h"
#include "src/core/MinMax.h"
#include "src/core/Subscriptions.h"

#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"

#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/navigation/NavigationAgent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>


namespace Controller::Bots {

class BaseAI;
class BotSkillProfile;

struct SightEvents {
    // Global: a bot's scan queued an enemy anew, or the bot took as its target an enemy it had
    // not queued (the one who saw, the one seen).
    static constexpr Corekit::Event<Game::RoundCharacter*, Game::RoundCharacter*> OnEnemySighted{"OnEnemySighted"};
};

// One vision cone.
class AgentViewZone : public Engine::Reflected {
public:
    float m_Angle = 60.0f;         // full opening angle, degrees
    float m_Distance = 15.0f;      // the sight line must be shorter, metres
    float m_ReactionTime = 1.0f;   // seconds from the first sighting to the target

    float Angle() const { return m_Angle; }
    float Distance() const { return m_Distance; }
    float ReactionTime() const { return m_ReactionTime; }
};

class RoundNpcAgent : public AI::NpcAgent {
public:
    // --- authored ------------------------------------------------------------------------------
    float m_TargetInSightForceDistance = 3.0f;   // closer than this the target is in sight, wall or not
    std::vector<AgentViewZone> m_ViewZones;      // tested in order
    Engine::Vec3 m_CastOffset{0.0f, 1.0f, -1.0f};   // bot-local origin of every sight line
    Utils::FloatMinMax m_StartAfkTime{0.1f, 1.0f};
    std::uint32_t m_IgnoreLayerMask = 1u << 2;   // layers sight lines pass through

    float TargetInSightForceDistance() const { return m_TargetInSightForceDistance; }
    Game::RoundCharacter* Target() const { return m_target.Get(); }
    BaseAI* CurrentAI() const;
    Game::RoundMode* Mode() const { return m_mode.Get(); }
    Game::RoundCharacter* BotRoundCharacter() const { return m_roundCharacter.Get(); }
    Character::BaseCharacter* BotCharacter() const { return m_character.Get(); }
    Engine::NavigationAgent* NavigationAgent() const { return m_navigationAgent.Get(); }
    // Characters seen and waiting for their reaction time, in the order they were first seen.
    std::size_t WaitingCount() const { return m_waitingTargets.size(); }
    // The skill profile applied at match start (empty without one).
    const std::string& SkillName() const { return m_skillName; }

    // --- operations ----------------------------------------------------------------------------
    void SetTarget(Game::RoundCharacter* target);
    void SetAIType(BaseAI* type);
    bool IsTargetInSight() const;
    bool CanSeeCharacter(const Game::RoundCharacter& targetCharacter, const AgentViewZone& zone) const;
    // The frame's scan: keeps a valid target, else queues every enemy a zone sees.
    void CheckTarget();
    // An alive character of another team (never the bot itself).
    bool CheckTarget(const Game::RoundCharacter* character) const;
    // The same rule for any `self` (the autopilot shares it).
    static bool IsTargetFor(const Game::RoundCharacter* self, const Game::RoundCharacter* character);
    // The match's mode; set when a match starts (Initialize hands it to the behaviours).
    void SetMode(Game::RoundMode* mode) { m_mode = mode; }
    void Initialize();
    void EnableOrDisable(bool enable);
    // Replaces the view zones and the aim numbers by the profile's.
    void ApplySkill(const BotSkillProfile& profile);

    // Idle bots (`--idle-bots`, fixtures that need targets standing still): each round a bot
    // still equips its weapon, but it stands where it was placed and looks for nobody.
    static void SetAllIdle(bool idle);
    static bool AreAllIdle();

    void OnRoundStarted(std::shared_ptr<Game::Round> round);
    void OnCharactersRespawned();
    void OnMatchStarted();
    void OnMatchEnded();
    void OnCharacterDeath(Character::DamageData damageData);

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct Waiting {
        Engine::Ref<Game::RoundCharacter> character;
        double due = 0.0;
    };
    Waiting* FindWaiting(const Game::RoundCharacter& character);
    void Queue(Game::RoundCharacter& character, double due);
    SightLine Line(Engine::QueryTriggers triggers) const;
    void EquipRandomItem();
    void Down();
    // The bot's behaviours, looked up afresh into a kept buffer.
    const std::vector<BaseAI*>& Behaviours();

    Engine::Ref<Game::RoundCharacter> m_roundCharacter;
    Engine::Ref<Character::BaseCharacter> m_character;
    Engine::Ref<Engine::NavigationAgent> m_navigationAgent;
    Engine::Ref<Game::RoundCharacter> m_target;
    Engine::Ref<BaseAI> m_currentAI;
    Engine::Ref<Game::RoundMode> m_mode;
    std::vector<Waiting> m_waitingTargets;   // insertion order; capacity kept
    std::vector<BaseAI*> m_behaviours;       // Behaviours()' buffer
    std::string m_skillName;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Bots
