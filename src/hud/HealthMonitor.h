#pragma once
// HealthMonitor: the local player's health as a number and a fill bar. Redrawn on the
// character's damage, healing and revival, and when a new character is attached.
//
//   {"type": "HealthMonitor", "m_TextValue": {"ref": "healthText", "component": "Text"},
//    "m_ImageValue": {"ref": "healthFill", "component": "Image"}, "m_ShowAsPercents": true}
//
// With m_ShowAsPercents the number is current ÷ maximum × 100 rounded to the nearest integer,
// halves to the even neighbour (37 of 120 shows "31", 1 of 8 shows "12"); otherwise the
// current health. Either element may be left out.
#include "src/character/DamageData.h"
#include "src/hud/CharacterMonitor.h"

#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Hud {

class HealthMonitor : public CharacterMonitor {
public:
    Engine::Ref<Engine::Text> m_TextValue;
    Engine::Ref<Engine::Image> m_ImageValue;   // a filled image: the bar
    bool m_ShowAsPercents = false;

    // The number shown for a health value.
    static std::string FormatHealth(int current, int maximum, bool asPercents);

    void Refresh();
    void OnCharacterDamage(const Controller::Character::DamageData& /*damage*/) { Refresh(); }
    void OnCharacterHeal(int /*amount*/, Engine::SceneObject* /*healer*/, Engine::Object* /*healObject*/) { Refresh(); }
    void OnCharacterRevive() { Refresh(); }

    void OnAttachCharacter(Controller::Character::BaseCharacter* character) override;

protected:
    virtual void UpdateTextValue();
    virtual void UpdateImageValue();
};

} // namespace Hud
