#pragma once
// BotRecord: what a bot did in the current match, for the state snapshot and the headless
// figures: its kills by weapon, and the longest time it stood still while its behaviour wanted
// it to move. A bot that wants to move but stays within StuckDistance of one spot for
// StuckSeconds is stuck: BotEvents::OnBotStuck says so once per such spell. Costs two distance
// tests per frame; no allocation after the first kill with each weapon.
#include "src/character/DamageData.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"

#include <string>
#include <utility>
#include <vector>

namespace Controller::Character {
class BaseCharacter;
}

namespace Controller::Bots {

class RoundNpcAgent;

struct BotEvents {
    // Global: the bot, where it stands.
    static constexpr Corekit::Event<Character::BaseCharacter*, Engine::Vec3> OnBotStuck{"OnBotStuck"};
};

class BotRecord final : public Engine::Component {
public:
    float m_StillDistance = 0.25f;   // moving less than this (metres) counts as standing still
    // What the match figures call stuck (a measure, not a tuning: reports compare against it).
    static constexpr float StuckDistance = 0.2f;    // metres
    static constexpr double StuckSeconds = 5.0;

    const std::vector<std::pair<std::string, int>>& KillsByWeapon() const { return m_kills; }
    // Seconds; the longest spell of the match, and the current one.
    double LongestStill() const { return m_longestStill; }
    // Where that longest spell was.
    Engine::Vec3 LongestStillAt() const { return m_longestStillAt; }
    double CurrentStill() const;
    // Whether the active behaviour has somewhere to go that the bot has not reached.
    bool WantsToMove() const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnMatchStarted();
    void OnCharacterDeathGlobal(Character::DamageData damageData);
    void ResetStill();
    void WatchStuck(bool wantsToMove, const Engine::Vec3& position);

    RoundNpcAgent* Agent() const;

    std::vector<std::pair<std::string, int>> m_kills;
    Engine::Vec3 m_stillFrom{0.0f};
    double m_stillSince = -1.0;   // negative: not counting
    double m_longestStill = 0.0;
    Engine::Vec3 m_longestStillAt{0.0f};
    Engine::Vec3 m_stuckFrom{0.0f};
    double m_stuckSince = -1.0;   // negative: not counting
    bool m_stuckReported = false;  // this spell has been reported
    mutable Engine::Ref<RoundNpcAgent> m_agent;   // found once: asked every frame
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Bots
