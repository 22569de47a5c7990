#pragma once
// Saved progress: everything the game remembers between sessions, over the preference store.
// Every read goes to the store; nothing is cached here.
//
//   SaveManager::SavedMap();                  // "SaveMap", 0 when absent
//   SaveManager::IsAutoshootingSaved();       // "IsAutoshootingSaved", true when absent (and allowed)
//   SaveManager::BotSkill();                  // "BotSkill": 0 Easy, 1 Normal (when absent), 2 Hard
//   Coins::Value(); Coins::SetValue(1200);    // "Coins", 1000 when absent; never below 0
//
// The full set of keys: "SaveMap", "IsAutoshootingSaved", "BotSkill", "Coins", "SavedSkin_<team id>"
// (TeamData), "IsBuyed_<skin name>" (SkinData) and "IsFirstPerson" (the camera's perspective).
// Booleans are the integers 0 and 1; only 1 reads as true.
#include "src/core/SavedPerspective.h"

#include "engine/core/Listeners.h"

namespace Game {

class SaveManager {
public:
    SaveManager() = delete;

    static constexpr const char* SaveMapKey = "SaveMap";
    static constexpr const char* AutoshootingKey = "IsAutoshootingSaved";
    static constexpr const char* FirstPersonKey = Corekit::SavedPerspective::Key;
    static constexpr const char* BotSkillKey = "BotSkill";

    static int SavedMap();
    static void SetSavedMap(int index);
    // False whenever the game data does not enable automatic shooting.
    static bool IsAutoshootingSaved();
    static void SetAutoshootingSaved(bool enabled);
    // The camera's saved perspective (true: first person; see Corekit::SavedPerspective).
    static bool IsFirstPersonSaved();
    static void SetFirstPersonSaved(bool firstPerson);
    // The bots' skill: 0 Easy, 1 Normal (the default), 2 Hard; a stored value outside that
    // range reads as Normal, and one set outside it is refused.
    static int BotSkill();
    static void SetBotSkill(int skill);
};

class Coins {
public:
    Coins() = delete;

    static constexpr const char* Key = "Coins";
    static constexpr int DefaultValue = 1000;

    static int Value();
    // A negative value keeps the current balance; the value is stored, then OnValueChanged runs.
    static void SetValue(int value);

    // Listeners take the new balance.
    static Engine::Listeners<int>& OnValueChanged();
};

} // namespace Game
