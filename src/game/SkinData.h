#pragma once
// The skin catalogue: one SkinData asset per character skin under "Skins/", grouped by team by
// the SkinManager.
//
//   const SkinData* skin = SkinManager::Instance()->GetPlayerSkinData(team);   // saved, else default
//   if (!skin->IsBuyed() && Coins::Value() >= skin->Price()) skin->Buy();
//
// Skins are identified by their asset name.
#include "src/game/TeamData.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Template.h"

#include <string>
#include <utility>
#include <vector>

namespace Game {

class SkinData : public Engine::DataAsset {
public:
    Engine::TemplateRef m_SkinTemplate;   // a CharacterSkin model
    int m_Price = 0;                      // coins; 0 or less is free
    int m_SortIndex = 0;
    std::string m_Icon;                   // picture for skin lists (image under the asset root)
    Engine::AssetRef<TeamData> m_Team;

    std::string Name() const { return GetName(); }
    const Engine::TemplateRef& SkinTemplate() const { return m_SkinTemplate; }
    int Price() const { return m_Price; }
    int SortIndex() const { return m_SortIndex; }
    const std::string& Icon() const { return m_Icon; }
    const TeamData* Team() const { return m_Team.Get(); }

    // Free skins are always bought; others once "IsBuyed_<name>" holds 1.
    bool IsBuyed() const;
    void SetBuyed(bool bought) const;
    void Buy() const { SetBuyed(true); }

    // Authoring checks run by the asset validator: a skin needs a CharacterSkin model and a team.
    void Validate(std::vector<std::string>& problems) const;
};

class SkinManager : public Engine::Component {
public:
    // The manager, cloned from the template "SkinManager" (kept across scene loads) on first use.
    static SkinManager* Instance();
    static void ResetInstance();

    // The team's skins in the asset store's order, or null when it has none.
    const std::vector<const SkinData*>* GetTeamSkins(const TeamData* team) const;
    // The first skin of the team with exactly that name, or null.
    const SkinData* GetSkinData(const TeamData* team, const std::string& name) const;
    // The team's saved player skin, else its default skin, else null.
    const SkinData* GetPlayerSkinData(const TeamData* team) const;

    void OnCreate() override;

private:
    std::vector<std::pair<const TeamData*, std::vector<const SkinData*>>> m_skins;
};

} // namespace Game
