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
    return skill >= 0 && skill <= 2 ? skill : 1;
}

void SaveManager::SetBotSkill(int skill)
{
    if (skill >= 0 && skill <= 2) {
        Engine::PreferenceStore::Instance().SetInt(BotSkillKey, skill);
    }
}

int Coins::Value()
{
    return Engine::PreferenceStore::Instance().GetInt(Key, DefaultValue);
}

void Coins::SetValue(int value)
{
    if (value < 0) {
        value = Value();
    }
    Engine::PreferenceStore::Instance().SetInt(Key, value);
    OnValueChanged().Invoke(value);
}

Engine::Listeners<int>& Coins::OnValueChanged()
{
    static Engine::Listeners<int> list;
    return list;
}

} // namespace Game
