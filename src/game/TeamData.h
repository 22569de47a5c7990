#pragma once
// Teams: the team data asset, and the membership component every character carries.
//
//   member.SetTeam(team);
//   if (me.IsEnemy(*other)) ...                  // different team assets
//   team->SavedSkin();                           // "SavedSkin_<Id>", else DefaultPlayerSkin
//
// A team is identified by its asset (the pointer), in maps and membership tests alike.
#include "engine/core/Component.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <string>

namespace Game {

class TeamData : public Engine::DataAsset {
public:
    int m_Id = 0;
    std::string m_DefaultPlayerSkin = "skin_name";
    Engine::Color m_TeamColor = Engine::Color::White;

    int Id() const { return m_Id; }
    const std::string& DefaultPlayerSkin() const { return m_DefaultPlayerSkin; }
    const Engine::Color& TeamColor() const { return m_TeamColor; }

    // The skin name the player chose for this team (preference "SavedSkin_<Id>").
    std::string SavedSkin() const;
    void SetSavedSkin(const std::string& skinName) const;
    std::string SavedSkinKey() const;

    // Same team number.
    bool Equals(const TeamData& other) const { return m_Id == other.m_Id; }
    // Shown in log lines.
    std::string DisplayName() const { return GetName(); }
};

class TeamMember : public Engine::Component {
public:
    const TeamData* Team() const { return m_team; }
    void SetTeam(const TeamData* team) { m_team = team; }

    // True when the other's team is another team asset than this one's (two members without a
    // team are not enemies; one with a team and one without are).
    bool IsEnemy(const TeamMember& other) const { return m_team != other.m_team; }

private:
    const TeamData* m_team = nullptr;
};

} // namespace Game
