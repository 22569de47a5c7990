#pragma once
// GameData: the game-wide data asset ("GameData"): how each outcome is presented, whether
// automatic shooting may be offered, and the weapon models.
//
//   const GameData* data = GameData::Main();                 // loaded once, then cached
//   if (const ResultData* r = data->GetResultData(GameFinish::Win)) label.SetText(r->GameFinishText());
//   for (const WeaponModel* w : data->Weapons()) ...         // authored list, else "Weapons/"
#include "src/game/GameFinish.h"
#include "src/items/ItemModel.h"

#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <string>
#include <vector>

namespace Game {

// How one outcome is shown.
struct ResultData : Engine::Reflected {
    GameFinish m_Result = GameFinish::None;
    Engine::Color m_Color = Engine::Color::White;
    std::string m_RoundFinishText = "Round";
    std::string m_GameFinishText = "Game";

    GameFinish Result() const { return m_Result; }
    const Engine::Color& Color() const { return m_Color; }
    const std::string& RoundFinishText() const { return m_RoundFinishText; }
    const std::string& GameFinishText() const { return m_GameFinishText; }
};

class GameData : public Engine::DataAsset {
public:
    std::vector<ResultData> m_Results;
    bool m_AutoShootingEnabled = false;
    // Authored weapon list; when empty the models under "Weapons/" are loaded on first use.
    std::vector<Engine::AssetRef<Controller::Items::WeaponModel>> m_Weapons;

    bool AutoShootingEnabled() const { return m_AutoShootingEnabled; }
    // The weapons on offer: the authored list, or only the one of RestrictWeapons.
    const std::vector<const Controller::Items::WeaponModel*>& Weapons() const;
    // A run that draws one weapon only (the command line's --weapon): the weapon choice offers
    // and draws only the model of this asset name ("Shotgun"), and bots equip only it. Empty:
    // every weapon. Set before the game data is first read.
    static void RestrictWeapons(std::string modelName) { s_onlyWeapon = std::move(modelName); }
    static const std::string& RestrictedWeapon() { return s_onlyWeapon; }
    // True when the model may be drawn in this run (always, without a restriction).
    static bool IsWeaponAllowed(const Engine::DataAsset& model);
    // The first record for the outcome, or null.
    const ResultData* GetResultData(GameFinish result) const;

    // A name for a bot: one of the 37 entries of the list, uniformly at random.
    static constexpr int NicknameCount = 37;
    static std::string GetRandomNickname();

    // The asset at "GameData" of the main asset store, loaded on first use and cached (null,
    // with the store's error lines, when it cannot be loaded).
    static const GameData* Main();
    // Forgets the cached asset (start-up, and tests that re-root the asset store).
    static void ResetCache();

private:
    mutable std::vector<const Controller::Items::WeaponModel*> m_resolvedWeapons;
    mutable bool m_weaponsResolved = false;
    mutable std::string m_resolvedFor;   // the restriction the list was resolved under
    static inline std::string s_onlyWeapon;
};

} // namespace Game
