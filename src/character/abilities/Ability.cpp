/*
 * Holds what abilities share: references to the character's companions, the active flag and the
 * button tests. Starting and stopping have two paths: with fromController false the request goes
 * to the ability list, and with true the flag flips and the hook runs. A button test records the
 * matching button in m_inputIndex, the hook may read it, and the flipping path then clears it.
 * Initialize must come first, since without a list such requests return false.
 */
#include "src/character/abilities/Ability.h"

#include "src/character/BaseCharacter.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/network/NetworkCharacter.h"

#include "engine/core/SceneObject.h"

namespace Controller::Character::Abilities {

// A pure virtual destructor still needs a body, because subclass destructors call it.
Ability::~Ability() = default;

void Ability::Initialize(CharacterAbilities& abilities, CharacterLocomotion* locomotion, int index)
{
    m_index = index;
    m_characterAbilities = &abilities;
    Engine::SceneObject& self = abilities.GetSceneObject();
    m_sceneObject = &self;
    m_transform = &self.GetTransform();
    m_characterLocomotion = locomotion;
    m_character = self.GetComponent<BaseCharacter>();
    // Taken from the list rather than looked up, so the list must have its monitor before it
    // initialises abilities.
    m_animatorMonitor = abilities.Monitor();
    // The interface is found through its component, so the component's handle is kept and
    // PhysicsObject() casts back to the interface on use.
    Engine::Component* physicsObject = self.GetComponentImplementing<Network::INetworkPhysicsObject>();
    m_networkPhysicsObject = physicsObject ? physicsObject->GetHandle() : Engine::Handle{};
}

CharacterLocomotion* Ability::Locomotion() const { return m_characterLocomotion.Get(); }
CharacterAbilities* Ability::Abilities() const { return m_characterAbilities.Get(); }
BaseCharacter* Ability::Character() const { return m_character.Get(); }
AnimatorMonitor* Ability::Monitor() const { return m_animatorMonitor.Get(); }
Engine::SceneObject* Ability::CharacterObject() const { return m_sceneObject.Get(); }
Engine::Transform* Ability::CharacterTransform() const { return m_transform.Get(); }

Network::INetworkPhysicsObject* Ability::PhysicsObject() const
{
    return dynamic_cast<Network::INetworkPhysicsObject*>(Engine::HandleTable::Resolve(m_networkPhysicsObject));
}

bool Ability::StartAbility(bool fromController)
{
    if (!fromController) {
        CharacterAbilities* abilities = Abilities();
        return abilities && abilities->TryStartAbility(this, false);
    }
    // Set before the hook, so IsActive() is already true inside OnAbilityStarted.
    m_isActive = true;
    OnAbilityStarted();
    m_inputIndex = -1;
    return true;
}

bool Ability::StopAbility(bool fromController, bool force)
{
    if (!fromController) {
        CharacterAbilities* abilities = Abilities();
        return abilities && abilities->TryStopAbility(this, force);
    }
    m_isActive = false;
    OnAbilityStopped();
    // Cleared only after the hook, which can still ask which button caused the stop.
    m_inputIndex = -1;
    return true;
}

void Ability::SetAbilityIntDataParameter(int value)
{
    if (AnimatorMonitor* monitor = Monitor()) {
        monitor->SetAbilityIntDataParameter(value);
    }
}

bool Ability::CanStartAbility()
{
    // An inactive ability passes; an active one passes only if it accepts repeated starts.
    return !m_isActive || CanReceiveMultipleStarts();
}

bool Ability::CanInputStartAbility(Network::INetworkInputBridge& input)
{
    if (m_StartType != AbilityStartType::ButtonDown && m_StartType != AbilityStartType::ButtonDownContinuous) {
        return false;
    }
    const bool held = m_StartType == AbilityStartType::ButtonDownContinuous;
    for (std::size_t i = 0; i < m_InputNames.size(); ++i) {
        if (held ? input.GetButton(m_InputNames[i]) : input.GetButtonDown(m_InputNames[i])) {
            // The first match in list order wins: with two names and only the second pressed, the
            // index is 1.
            m_inputIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool Ability::CanInputStopAbility(Network::INetworkInputBridge& input)
{
    if (m_StopType != AbilityStopType::ButtonDown && m_StopType != AbilityStopType::ButtonUp) {
        return false;
    }
    const bool up = m_StopType == AbilityStopType::ButtonUp;
    for (std::size_t i = 0; i < m_InputNames.size(); ++i) {
        if (up ? input.GetButtonUp(m_InputNames[i]) : input.GetButtonDown(m_InputNames[i])) {
            m_inputIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

} // namespace Controller::Character::Abilities
