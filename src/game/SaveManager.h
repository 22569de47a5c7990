#pragma once
// Saved progress: everything the game remembers between sessions, over the preference store.
// Every read goes to the store; nothing is cached here.
//
//   SaveManager::SavedMap();                  // "SaveMap", 0 when absent
//   SaveManager::IsAutoshootingSaved();       // "IsAutoshootingSaved", true when absent (and allowed)
//   SaveManager::BotSkill();                  // "BotSkill": 0 Easy, 1 Normal (when absent), 2 Hard
//   Coins::Value(); Coins::SetValue(1200);    // "Coins", 1000 when absent; never below 0
//
// The full set of keys: "SaveMap", "IsAutoshootingSaved", "Coins", "SavedSkin_<team id>"
// (TeamData), "IsBuyed_<skin name>" (SkinData), "IsFirstPerson" (the camera's perspective),
// "BotSkill", and the player's settings: "MouseSensitivity", "TouchSensitivity",
// "GamepadSensitivity" (floats, factors on the authored look speed, 1 when absent),
// "IsLookInverted" (false), "MasterVolume" and "EffectsVolume" (floats 0..1, 1 when absent).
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

    static int SavedMap();
    static void SetSavedMap(int index);
    // False whenever the game data does not enable automatic shooting.
    static bool IsAutoshootingSaved();
    static void SetAutoshootingSaved(bool enabled);
    // The camera's saved perspective (true: first person; see Corekit::SavedPerspective).
    static bool IsFirstPersonSaved();
    static void SetFirstPersonSaved(bool firstPerson);

    // How well the bots play: 0 Easy, 1 Normal (also for an absent or unknown value), 2 Hard;
    // a value set outside that range is refused.
    static constexpr const char* BotSkillKey = "BotSkill";
    static int BotSkill();
    static void SetBotSkill(int skill);

    // The player's look and sound settings (what the settings panel changes).
    enum class LookDevice { Mouse, Touch, Gamepad };
    static constexpr const char* MouseSensitivityKey = "MouseSensitivity";
    static constexpr const char* TouchSensitivityKey = "TouchSensitivity";
    static constexpr const char* GamepadSensitivityKey = "GamepadSensitivity";
    static constexpr const char* LookInvertedKey = "IsLookInverted";
    static constexpr const char* MasterVolumeKey = "MasterVolume";
    static constexpr const char* EffectsVolumeKey = "EffectsVolume";
    static float LookSensitivity(LookDevice device);
    static void SetLookSensitivity(LookDevice device, float factor);
    static bool IsLookInverted();
    static void SetLookInverted(bool inverted);
    static float MasterVolume();
    static void SetMasterVolume(float volume);
    static float EffectsVolume();
    static void SetEffectsVolume(float volume);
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
