#pragma once
// AutopilotBrain: a bot's judgement for a character that someone else moves. It reads the world
// as a bot does (the skill profile's view zones and reaction times, the same sight lines, the map's
// bot points and the navigation mesh) and answers with an intent: where to walk, where to look,
// whether to fire or reload. It never touches the character; the autopilot device turns the
// intent into the player's own stick, look and button input.
//
//   AutopilotBrain brain(seed);
//   brain.ApplySkill(*BotSkillProfile::Current());
//   const AutopilotIntent& intent = brain.Think(self, look.GetLookPosition(), look.GetLookDirection(), now);
//
// Its random choices come from its own generator, so the game's generator draws the same numbers
// with or without it and a replay of its input reproduces the match.
#include "src/bots/RoundNpcAgent.h"
#include "src/core/Random.h"
#include "src/game/Map.h"
#include "src/game/RoundCharacter.h"

#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/navigation/NavMesh.h"

#include <cstdint>
#include <vector>

namespace Controller::Bots {

class BotSkillProfile;

struct AutopilotIntent {
    Engine::Vec3 move{0.0f};   // world, horizontal, length 0..1
    bool run = false;
    bool aim = false;          // look at aimPoint (else along the way)
    Engine::Vec3 aimPoint{0.0f};
    bool fire = false;
    bool reload = false;
};

class AutopilotBrain {
public:
    // The attack rules of the bots' behaviour.
    float m_MaxAttackDistance = 20.0f;
    float m_FireAngle = 5.0f;               // degrees off the look direction
    float m_StrafeDistance = 8.0f;          // closer than this it strafes instead of closing in
    float m_TargetInSightForceDistance = 3.0f;
    float m_CornerReached = 0.6f;           // metres, horizontal
    float m_RepathSeconds = 1.0f;
    float m_StuckSeconds = 3.0f;            // under m_StuckDistance in this long: another point
    float m_StuckDistance = 0.3f;

    explicit AutopilotBrain(std::uint64_t seed = 1);

    void ApplySkill(const BotSkillProfile& profile);
    const std::vector<AgentViewZone>& ViewZones() const { return m_viewZones; }

    // The frame's decision for `self`, whose eye is at `eye` looking along `look`; `clipEmpty`
    // says the held weapon needs a reload.
    const AutopilotIntent& Think(Game::RoundCharacter& self, const Engine::Vec3& eye, const Engine::Vec3& look,
                                 bool clipEmpty, double now);
    // Forgets the round (target, queue, patrol point).
    void Reset();

    Game::RoundCharacter* Target() const { return m_target.Get(); }
    const AutopilotIntent& Intent() const { return m_intent; }

private:
    struct Waiting {
        Engine::Ref<Game::RoundCharacter> character;
        double due = 0.0;
    };
    void Perceive(Game::RoundCharacter& self, double now);
    bool InSight(const Game::RoundCharacter& self, const Game::RoundCharacter& target) const;
    void Attack(Game::RoundCharacter& self, const Engine::Vec3& eye, const Engine::Vec3& look, double now);
    void Patrol(Game::RoundCharacter& self, double now);
    void ChoosePoint(const Engine::Vec3& from);
    // Walks along a path to `destination`, planned again now and then; false when no path leads
    // there (none, or a partial one whose end is reached).
    bool WalkTo(const Engine::Vec3& from, const Engine::Vec3& destination, double now);
    void WatchProgress(const Engine::Vec3& position, double now);

    Corekit::RandomGenerator m_random;
    std::vector<AgentViewZone> m_viewZones;
    std::vector<Waiting> m_waiting;   // capacity kept
    Engine::Ref<Game::RoundCharacter> m_target;
    Engine::Vec3 m_lastTargetPosition{0.0f};
    bool m_hunting = false;
    Engine::Ref<Game::SpawnPoint> m_point;
    Engine::NavMeshPath m_path;
    std::size_t m_corner = 0;
    Engine::Vec3 m_pathDestination{0.0f};
    double m_repathTime = 0.0;
    double m_strafeTime = 0.0;
    float m_strafeSide = 1.0f;
    Engine::Vec3 m_progressPosition{0.0f};
    double m_progressTime = 0.0;
    AutopilotIntent m_intent;
};

} // namespace Controller::Bots
