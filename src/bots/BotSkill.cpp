/*
 * Turns a skill level into the profile asset that holds its numbers. CurrentLevel prefers the
 * process-wide override to the saved preference, AssetPathOf maps the level to a path, and Current
 * loads that path. The level is read afresh on each call, so a change shows at the next Current.
 */
#include "src/bots/BotSkill.h"

#include "src/game/SaveManager.h"

#include "engine/data/AssetStore.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Controller::Bots {

namespace {

std::optional<int> g_override;

} // namespace

std::optional<int> BotSkillProfile::ParseLevel(std::string_view name)
{
    std::string lower(name);
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "easy") {
        return Easy;
    }
    if (lower == "normal") {
        return Normal;
    }
    if (lower == "hard") {
        return Hard;
    }
    return std::nullopt;
}

std::string BotSkillProfile::Name() const
{
    std::string name = GetName();
    constexpr std::string_view Prefix = "Skill";
    // Searching back from position 0 matches only at the start: "SkillEasy" gives "Easy", and a
    // name without the prefix is returned whole.
    if (name.rfind(Prefix, 0) == 0) {
        name.erase(0, Prefix.size());
    }
    return name;
}

int BotSkillProfile::CurrentLevel() { return g_override ? *g_override : Game::SaveManager::BotSkill(); }

void BotSkillProfile::SetOverride(std::optional<int> level) { g_override = level; }

const char* BotSkillProfile::AssetPathOf(int level)
{
    switch (level) {
    case Easy: return "Bots/SkillEasy";
    case Hard: return "Bots/SkillHard";
    // An unknown level, such as 7, falls back to the normal profile.
    default: return "Bots/SkillNormal";
    }
}

const BotSkillProfile* BotSkillProfile::Current()
{
    return Engine::AssetStore::Main().Load<BotSkillProfile>(AssetPathOf(CurrentLevel()));
}

void BotSkillProfile::Validate(std::vector<std::string>& problems) const
{
    if (m_ViewZones.empty()) {
        problems.push_back("/m_ViewZones: a skill needs at least one view zone");
    }
    for (std::size_t i = 0; i < m_ViewZones.size(); ++i) {
        // The negated comparison also refuses NaN, which a plain "less than" would let through.
        if (!(m_ViewZones[i].m_ReactionTime >= MinReactionTime)) {
            problems.push_back("/m_ViewZones/" + std::to_string(i) + "/m_ReactionTime: no bot reacts faster than 0.2 s");
        }
    }
    if (!(m_AimRotationSpeed > 0.0f)) {
        problems.push_back("/m_AimRotationSpeed: the aim must turn (more than 0)");
    }
}

} // namespace Controller::Bots
