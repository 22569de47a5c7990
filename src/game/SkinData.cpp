/*
 * Builds the skin catalogue and answers which skins a team has, which one its player wears and
 * which are bought. The manager is created on demand and reached through a global handle. On
 * creation it groups the loaded skin assets by team pointer, and the lookups then search those
 * groups. Purchases live in the preference store, not in the assets.
 */
#include "src/game/SkinData.h"

#include "src/character/BaseCharacter.h"   // completes the character handle CharacterSkin holds
#include "src/character/CharacterSkin.h"
#include "src/core/StoredPrefs.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Game {

namespace {
Engine::Ref<SkinManager> g_skinManager;
}

bool SkinData::IsBuyed() const
{
    // A free skin never consults the store, so SetBuyed(false) has no visible effect on it while
    // its price stays at 0 or below.
    if (m_Price <= 0) {
        return true;
    }
    // The key contains the asset name, so renaming a skin asset detaches it from purchases saved
    // under the old name.
    return Corekit::StoredPrefs::GetBool("IsBuyed_" + Name(), false);
}

void SkinData::SetBuyed(bool bought) const
{
    Corekit::StoredPrefs::SetBool("IsBuyed_" + Name(), bought);
}

void SkinData::Validate(std::vector<std::string>& problems) const
{
    const Engine::SceneObject* model = m_SkinTemplate.Get();
    if (!model) {
        problems.push_back("m_SkinTemplate: no skin model");
    } else if (!model->GetComponent<Controller::Character::CharacterSkin>()) {
        problems.push_back("m_SkinTemplate: the model's root has no CharacterSkin");
    }
    // Checked independently of the model, so one skin can report both a model problem and a
    // missing team.
    if (!m_Team) {
        problems.push_back("m_Team: no team; the skin is left out of every team's list");
    }
}

SkinManager* SkinManager::Instance()
{
    if (SkinManager* existing = g_skinManager.Get()) {
        return existing;
    }
    Engine::World* world = Engine::World::TryCurrent();
    // With no current world nothing is created or remembered, so callers must handle null, and a
    // later call tries again.
    if (!world) {
        return nullptr;
    }
    Engine::SceneObject* object = nullptr;
    if (const Engine::Template* tmpl = Engine::AssetStore::Main().LoadTemplate("SkinManager")) {
        object = &world->Instantiate(tmpl->GetRoot());
    } else {
        Engine::Log::Error("SkinManager: the template \"SkinManager\" is missing; skins come from \"Skins/\" alone");
        object = &world->CreateObject("SkinManager");
        object->AddComponent<SkinManager>();
    }
    world->KeepAcrossSceneLoads(*object);
    g_skinManager = object->GetComponent<SkinManager>();
    // A template without the component still yields a working manager, because one is added to the
    // cloned object.
    if (!g_skinManager) {
        Engine::Log::Error("SkinManager: the template \"SkinManager\" has no SkinManager component");
        g_skinManager = &object->AddComponent<SkinManager>();
    }
    return g_skinManager.Get();
}

void SkinManager::ResetInstance()
{
    g_skinManager.Reset();
}

void SkinManager::OnCreate()
{
    for (const SkinData* skin : Engine::AssetStore::Main().LoadAll<SkinData>("Skins/")) {
        const TeamData* team = skin->Team();
        if (!team) {
            Engine::Log::Error("Skin {} has no team and is left out", skin->GetAssetPath());
            continue;
        }
        auto it = std::find_if(m_skins.begin(), m_skins.end(), [team](const auto& e) { return e.first == team; });
        if (it == m_skins.end()) {
            m_skins.emplace_back(team, std::vector<const SkinData*>{});
            // Appending may reallocate the vector and invalidate the iterator, so it is taken
            // again from the new end.
            it = m_skins.end() - 1;
        }
        it->second.push_back(skin);
    }
}

const std::vector<const SkinData*>* SkinManager::GetTeamSkins(const TeamData* team) const
{
    for (const auto& [key, skins] : m_skins) {
        if (key == team) {
            // Points into the manager's own storage: callers must neither delete it nor keep it
            // beyond the manager's life.
            return &skins;
        }
    }
    return nullptr;
}

const SkinData* SkinManager::GetSkinData(const TeamData* team, const std::string& name) const
{
    if (const std::vector<const SkinData*>* skins = GetTeamSkins(team)) {
        for (const SkinData* skin : *skins) {
            if (skin->Name() == name) {
                return skin;
            }
        }
    }
    return nullptr;
}

const SkinData* SkinManager::GetPlayerSkinData(const TeamData* team) const
{
    if (!team) {
        return nullptr;
    }
    // A saved name that matches no skin in this team's list, such as one since renamed, falls
    // through to the default. If the default is not listed either, the result is null.
    if (const SkinData* saved = GetSkinData(team, team->SavedSkin())) {
        return saved;
    }
    return GetSkinData(team, team->DefaultPlayerSkin());
}

} // namespace Game
