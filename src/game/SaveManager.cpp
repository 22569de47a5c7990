/*
 * Reads and writes the player's saved progress and settings through the preference store, holding
 * no copy of its own. Getters supply a default for an absent key. Bot skill, sensitivities and
 * volumes are also range-checked on reading, so a stray stored value cannot reach the game.
 * Changing the coin balance additionally notifies listeners, after the store has been written.
 */
#include "src/game/SaveManager.h"

#include "src/core/StoredPrefs.h"
#include "src/game/GameData.h"

#include "engine/platform/PreferenceStore.h"

namespace Game {

int SaveManager::SavedMap()
{
    return Engine::PreferenceStore::Instance().GetInt(SaveMapKey, 0);
}

void SaveManager::SetSavedMap(int index)
{
    Engine::PreferenceStore::Instance().SetInt(SaveMapKey, index);
}

bool SaveManager::IsAutoshootingSaved()
{
    // The game data decides first: without it, or with the feature off, the stored choice is not
    // even read. That choice stays in the store and counts again once the feature is enabled.
    const GameData* data = GameData::Main();
    if (!data || !data->AutoShootingEnabled()) {
        return false;
    }
    return Corekit::StoredPrefs::GetBool(AutoshootingKey, true);
}

void SaveManager::SetAutoshootingSaved(bool enabled)
{
    Corekit::StoredPrefs::SetBool(AutoshootingKey, enabled);
}

bool SaveManager::IsFirstPersonSaved()
{
    return Corekit::SavedPerspective::IsFirstPerson();
}

void SaveManager::SetFirstPersonSaved(bool firstPerson)
{
    Corekit::SavedPerspective::SetFirstPerson(firstPerson);
}

int SaveManager::BotSkill()
{
    const int skill = Engine::PreferenceStore::Instance().GetInt(BotSkillKey, 1);
    // An unknown level reads as 1 instead of the nearest valid one, so a stored 3 gives 1, not 2.
    return skill >= 0 && skill <= 2 ? skill : 1;
}

void SaveManager::SetBotSkill(int skill)
{
    if (skill >= 0 && skill <= 2) {
        Engine::PreferenceStore::Instance().SetInt(BotSkillKey, skill);
    }
}

namespace {

const char* SensitivityKey(SaveManager::LookDevice device)
{
    switch (device) {
    case SaveManager::LookDevice::Touch: return SaveManager::TouchSensitivityKey;
    case SaveManager::LookDevice::Gamepad: return SaveManager::GamepadSensitivityKey;
    // Mouse leaves the switch and shares the final return, which also gives any value outside the
    // enumeration a usable key.
    case SaveManager::LookDevice::Mouse: break;
    }
    return SaveManager::MouseSensitivityKey;
}

// A stored value outside the range (edited by hand, or from another build) reads as the default.
float StoredFloat(const char* key, float defaultValue, float min, float max)
{
    const float value = Engine::PreferenceStore::Instance().GetFloat(key, defaultValue);
    // Out-of-range values are replaced, not clamped: a stored sensitivity of 20 reads as 1, not
    // 10. NaN fails both comparisons and therefore also gives the default.
    return value >= min && value <= max ? value : defaultValue;
}

} // namespace

float SaveManager::LookSensitivity(LookDevice device)
{
    return StoredFloat(SensitivityKey(device), 1.0f, 0.05f, 10.0f);
}

void SaveManager::SetLookSensitivity(LookDevice device, float factor)
{
    Engine::PreferenceStore::Instance().SetFloat(SensitivityKey(device), factor);
}

bool SaveManager::IsLookInverted()
{
    return Corekit::StoredPrefs::GetBool(LookInvertedKey, false);
}

void SaveManager::SetLookInverted(bool inverted)
{
    Corekit::StoredPrefs::SetBool(LookInvertedKey, inverted);
}

float SaveManager::MasterVolume()
{
    return StoredFloat(MasterVolumeKey, 1.0f, 0.0f, 1.0f);
}

void SaveManager::SetMasterVolume(float volume)
{
    Engine::PreferenceStore::Instance().SetFloat(MasterVolumeKey, volume);
}

float SaveManager::EffectsVolume()
{
    return StoredFloat(EffectsVolumeKey, 1.0f, 0.0f, 1.0f);
}

void SaveManager::SetEffectsVolume(float volume)
{
    Engine::PreferenceStore::Instance().SetFloat(EffectsVolumeKey, volume);
}

int Coins::Value()
{
    return Engine::PreferenceStore::Instance().GetInt(Key, DefaultValue);
}

void Coins::SetValue(int value)
{
    // A negative amount is swapped for the current balance, which is then written back and
    // announced like any other. With 1200 coins, SetValue(-50) stores 1200 and listeners receive
    // 1200.
    if (value < 0) {
        value = Value();
    }
    Engine::PreferenceStore::Instance().SetInt(Key, value);
    OnValueChanged().Invoke(value);
}

Engine::Listeners<int>& Coins::OnValueChanged()
{
    // Created on the first call and shared by every caller, so listeners can register at any time
    // without depending on static initialization order across source files.
    static Engine::Listeners<int> list;
    return list;
}

} // namespace Game
