#pragma once
// Bot skill: how quickly and how far bots see, and how they aim. Three profiles are authored
// as data (assets/Bots/SkillEasy.json, SkillNormal.json, SkillHard.json); the saved preference
// (Game::SaveManager::BotSkill, or a start-up override) chooses one, and every bot agent takes
// it over when a match starts. The behaviours' rules stay the same at every skill: only these
// numbers change.
#include "src/bots/RoundNpcAgent.h"

#include "engine/data/DataAsset.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Controller::Bots {

class BotSkillProfile : public Engine::DataAsset {
public:
    std::vector<AgentViewZone> m_ViewZones;   // replaces the template's zones
    float m_AimRotationSpeed = 5.0f;          // RotateToAimTarget turn rate
    float m_InstantRotationAngle = 20.0f;     // RotateToAimTarget snap angle, degrees

    // "Easy", "Normal", "Hard": the asset name without its "Skill" prefix.
    std::string Name() const;

    // Skill levels, as the preference stores them.
    static constexpr int Easy = 0;
    static constexpr int Normal = 1;
    static constexpr int Hard = 2;
    // "easy", "normal", "hard" (any case) -> the level; nullopt for anything else.
    static std::optional<int> ParseLevel(std::string_view name);
    // The level in use: the override when one is set, else the saved preference.
    static int CurrentLevel();
    // A start-up override (the command line); nullopt returns to the preference.
    static void SetOverride(std::optional<int> level);
    // The profile of the current level from the main asset store (null, with the store's error
    // line, when it cannot be loaded).
    static const BotSkillProfile* Current();
    static const char* AssetPathOf(int level);

    // Refuses a profile with no zone, or a zone that reacts faster than a person can (0.2 s).
    static constexpr float MinReactionTime = 0.2f;
    void Validate(std::vector<std::string>& problems) const;
};

} // namespace Controller::Bots
