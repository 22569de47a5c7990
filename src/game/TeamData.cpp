/*
 * Keeps each team's chosen skin name in the preference store, under a key built from the team's
 * number.
 */
#include "src/game/TeamData.h"

#include "engine/platform/PreferenceStore.h"

#include <fmt/format.h>

namespace Game {

std::string TeamData::SavedSkinKey() const
{
    // Id 2 gives "SavedSkin_2"; assets with equal ids share one saved choice.
    return fmt::format("SavedSkin_{0}", m_Id);
}

std::string TeamData::SavedSkin() const
{
    return Engine::PreferenceStore::Instance().GetString(SavedSkinKey(), m_DefaultPlayerSkin);
}

void TeamData::SetSavedSkin(const std::string& skinName) const
{
    Engine::PreferenceStore::Instance().SetString(SavedSkinKey(), skinName);
}

} // namespace Game
