/*
 * Shows the attached character's health as text and as a bar fill. The damage, heal and revive
 * handlers all lead to Refresh, which reads the current values from the character rather than from
 * the event, so a missed event is made good by the next one.
 */
#include "src/hud/HealthMonitor.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"

#include <cmath>

namespace Hud {

using Controller::CharacterEvents;
using Controller::Character::BaseCharacter;
using Corekit::Bind;

namespace {

// Nearest integer, halves to the even one, whatever the floating-point rounding mode is.
long RoundHalfToEven(double value)
{
    // 12.5 has floor 12 and rest 0.5, and 12 is even, so it stays 12; 13.5 goes up to 14.
    // Comparing the remainder with != 0 also catches odd negatives, where % gives -1.
    const double floor = std::floor(value);
    const double rest = value - floor;
    long result = static_cast<long>(floor);
    if (rest > 0.5 || (rest == 0.5 && result % 2 != 0)) {
        ++result;
    }
    return result;
}

} // namespace

std::string HealthMonitor::FormatHealth(int current, int maximum, bool asPercents)
{
    if (!asPercents) {
        return std::to_string(current);
    }
    // Avoids dividing by zero.
    if (maximum == 0) {
        return "0";
    }
    return std::to_string(RoundHalfToEven(static_cast<double>(current) / static_cast<double>(maximum) * 100.0));
}

void HealthMonitor::OnAttachCharacter(BaseCharacter* character)
{
    CharacterMonitor::OnAttachCharacter(character);
    if (!character) {
        return;
    }
    Engine::SceneObject& object = character->GetSceneObject();
    CharacterListeners().Add(object, CharacterEvents::OnCharacterDamage, Bind<&HealthMonitor::OnCharacterDamage>(this));
    CharacterListeners().Add(object, CharacterEvents::OnCharacterHeal, Bind<&HealthMonitor::OnCharacterHeal>(this));
    CharacterListeners().Add(object, CharacterEvents::OnCharacterRevive, Bind<&HealthMonitor::OnCharacterRevive>(this));
    // Draws the starting values, since no event has arrived yet.
    Refresh();
}

void HealthMonitor::Refresh()
{
    if (m_TextValue) {
        UpdateTextValue();
    }
    if (m_ImageValue) {
        UpdateImageValue();
    }
}

// Refresh has already checked m_TextValue; a direct caller must do the same. Without a health
// component the old text stays.
void HealthMonitor::UpdateTextValue()
{
    const BaseCharacter* character = Character();
    const Controller::Character::CharacterHealth* health = character ? character->Health() : nullptr;
    if (health) {
        m_TextValue->SetText(FormatHealth(health->CurrentHealth(), health->MaxHealth(), m_ShowAsPercents));
    }
}

void HealthMonitor::UpdateImageValue()
{
    const BaseCharacter* character = Character();
    const Controller::Character::CharacterHealth* health = character ? character->Health() : nullptr;
    if (health && health->MaxHealth() != 0) {
        // Cast before dividing, as integer division would turn 37 / 120 into 0 instead of about
        // 0.31.
        m_ImageValue->SetFillAmount(static_cast<float>(health->CurrentHealth()) / static_cast<float>(health->MaxHealth()));
    }
}

} // namespace Hud
