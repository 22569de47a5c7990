/*
 * Answers lookups on the game-wide data and keeps two caches: the asset pointer shared by Main and
 * ResetCache, and each asset's resolved weapon list, which depends on the static weapon
 * restriction.
 */
#include "src/game/GameData.h"

#include "src/core/Random.h"

#include "engine/data/AssetStore.h"

#include <array>

namespace Game {

namespace {
const GameData* g_gameData = nullptr;
}

const std::vector<const Controller::Items::WeaponModel*>& GameData::Weapons() const
{
    // The list is rebuilt when the restriction has changed since the last call, which also changes
    // the contents behind references returned earlier.
    if (!m_weaponsResolved || m_resolvedFor != s_onlyWeapon) {
        m_weaponsResolved = true;
        m_resolvedFor = s_onlyWeapon;
        m_resolvedWeapons.clear();
        for (const auto& ref : m_Weapons) {
            if (ref) {
                m_resolvedWeapons.push_back(ref.Get());
            }
        }
        // Also reached when every authored reference is null. The filter runs afterwards, so a
        // restriction that matches no authored weapon leaves the list empty rather than loading
        // the folder.
        if (m_resolvedWeapons.empty()) {
            m_resolvedWeapons = Engine::AssetStore::Main().LoadAll<Controller::Items::WeaponModel>("Weapons/");
        }
        std::erase_if(m_resolvedWeapons, [](const Controller::Items::WeaponModel* w) { return !w || !IsWeaponAllowed(*w); });
    }
    return m_resolvedWeapons;
}

bool GameData::IsWeaponAllowed(const Engine::DataAsset& model)
{
    return s_onlyWeapon.empty() || model.GetName() == s_onlyWeapon;
}

const ResultData* GameData::GetResultData(GameFinish result) const
{
    for (const ResultData& r : m_Results) {
        if (r.m_Result == result) {
            return &r;
        }
    }
    return nullptr;
}

std::string GameData::GetRandomNickname()
{
    // Built on every call, drawn uniformly: two bots may well share a name.
    const std::array<const char*, NicknameCount> names{
        "Oliver", "Emma", "Lucas", "Awesome2005", "Mia", "Noah", "Hannah", "Jonas", "Clara", "Elias",
        "Sofia", "Mateo", "Anna", "Felix", "Ida", "Leon", "Greta", "Hugo", "Nora", "Milan",
        "Sara", "Petrov", "Kowalski", "Bianchi", "liam", "Van Dijk", "Moreau", "How are you?", "Lena", "lol",
        "FlamingPenguin", "ShadowHawk", "ElectricJester", "ThunderBolt", "MidnightWolf", "MysticSphinx", "ScarletNinja"};
    // The array is sized by NicknameCount, so lowering the list without the constant would leave
    // null entries, from which no string can be built.
    return names[static_cast<std::size_t>(Corekit::Random::RangeInt(0, NicknameCount))];
}

const GameData* GameData::Main()
{
    // A failed load leaves the pointer null, so the next call tries again.
    if (!g_gameData) {
        g_gameData = Engine::AssetStore::Main().Load<GameData>("GameData");
    }
    return g_gameData;
}

void GameData::ResetCache()
{
    g_gameData = nullptr;
}

} // namespace Game
