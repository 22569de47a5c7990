#pragma once
// Ability: one thing a character does beyond plain walking (jump, fall, crouch, run, turn
// towards a target, use an item, follow a path...). A plain object listed, in priority order,
// in the character's CharacterAbilities; the list starts and stops abilities under one set of
// rules and forwards the frame, physics-step, late-frame, root-motion and trigger hooks.
//
//   // authored inside the character template's CharacterAbilities:
//   { "type": "Jump", "m_StartType": "ButtonDown", "m_InputNames": ["Jump"], "m_AbilityIndexParameter": 1 }
//
//   jump->StartAbility();          // asks the list (priority, concurrency, blocking)
//   jump->StopAbility();           // unforced stop (CanStopAbility decides)
//   ability->StartAbility(true);   // "from controller": only flips the state, bypassing the list
//
// A subclass overrides the virtual hooks below (each does nothing, or the rule written beside
// it, in the base). Lower Index = higher priority. A non-concurrent ability stops running
// non-concurrent abilities of lower priority when it starts and is refused while one of higher
// priority runs; concurrent abilities ignore priority.
//
// The references set by Initialize are null-checked where an ability uses them: a character
// without an animator monitor simply has no animation parameters.
#include "engine/core/Handle.h"
#include "engine/core/Reflected.h"

#include <string>
#include <vector>

namespace Engine {
class Collider;
class SceneObject;
class Transform;
}

namespace Controller::Network {
class INetworkInputBridge;
class INetworkPhysicsObject;
}

namespace Controller::Character {
class AnimatorMonitor;
class BaseCharacter;
class CharacterLocomotion;
}

namespace Controller::Character::Abilities {

class CharacterAbilities;

class Ability : public Engine::Reflected {
public:
    enum class AbilityStartType : int {
        Manual = 0,                 // started only by code
        Automatic = 1,              // tried every physics step while inactive
        ButtonDown = 2,             // on the frame one of its input buttons goes down
        ButtonDownContinuous = 3,   // on any frame one of its input buttons is held
    };
    enum class AbilityStopType : int {
        Manual = 0,       // stopped only by code
        Automatic = 1,    // tried every physics step while active
        ButtonDown = 2,   // on the frame one of its input buttons goes down
        ButtonUp = 3,     // on the frame one of its input buttons is released
    };

    // --- authored ------------------------------------------------------------------------------
    int m_AbilityIndexParameter = -1;   // "AbilityIndex" while active; -1: no animation state
    AbilityStartType m_StartType = AbilityStartType::Manual;
    AbilityStopType m_StopType = AbilityStopType::Manual;
    std::vector<std::string> m_InputNames;   // buttons that start or stop it
    bool m_AllowPositionalInput = true;      // may the character move by input while active
    bool m_AllowRotationalInput = true;      // may it turn by input while active

    Ability() = default;
    ~Ability() override = 0;   // abstract: every listed ability is a subclass
    Ability(const Ability&) = delete;
    Ability& operator=(const Ability&) = delete;

    // --- state ---------------------------------------------------------------------------------
    int Index() const { return m_index; }
    bool IsActive() const { return m_isActive; }
    int AbilityIndexParameter() const { return m_AbilityIndexParameter; }
    AbilityStartType StartType() const { return m_StartType; }
    AbilityStopType StopType() const { return m_StopType; }
    // Position in m_InputNames of the button that fired the current start or stop; valid while
    // OnAbilityStarted / OnAbilityStopped run, -1 otherwise.
    int InputIndex() const { return m_inputIndex; }
    bool AllowPositionalInput() const { return GetAllowPositionalInput(); }
    bool AllowRotationalInput() const { return GetAllowRotationalInput(); }

    // --- operations ----------------------------------------------------------------------------
    // Called once by the list on creation: sets Index and the character references. The
    // locomotion may be null (a character without one); the other companions are looked up on
    // the list's scene object.
    void Initialize(CharacterAbilities& abilities, CharacterLocomotion* locomotion, int index);

    // Asks the list to start it (TryStartAbility, unforced).
    bool StartAbility() { return StartAbility(false); }
    // fromController true: only marks the ability active and calls OnAbilityStarted, bypassing
    // the list (no list entry, no event, no animation parameter); returns true.
    bool StartAbility(bool fromController);
    // Asks the list to stop it (TryStopAbility, unforced).
    bool StopAbility() { return StopAbility(false, false); }
    // fromController true: only marks it inactive and calls OnAbilityStopped; returns true.
    bool StopAbility(bool fromController, bool force);
    // Writes "AbilityIntData" through the animator monitor (nothing without one).
    void SetAbilityIntDataParameter(int value);

    // --- hooks, in slot order ------------------------------------------------------------------
    virtual bool CanReceiveMultipleStarts() const { return false; }
    // Concurrent abilities never stop or block others by priority.
    virtual bool IsConcurrent() const { return false; }
    // Before every start attempt, even a forced one. Base: while active, CanReceiveMultipleStarts.
    virtual bool CanStartAbility();
    // Before every unforced stop.
    virtual bool CanStopAbility() { return true; }
    // Each frame for inactive abilities of the player: a button of m_InputNames by the start
    // type (ButtonDown: went down, ButtonDownContinuous: held); sets InputIndex on success.
    virtual bool CanInputStartAbility(Network::INetworkInputBridge& input);
    // Each frame for active abilities: ButtonDown: went down, ButtonUp: was released.
    virtual bool CanInputStopAbility(Network::INetworkInputBridge& input);
    // On every active ability whenever any ability starts or stops.
    virtual void OnAbilityActive(Ability& /*ability*/, bool /*isActive*/) {}
    // On every active ability before another starts; true refuses the start.
    virtual bool ShouldBlockAbilityStart(Ability& /*startingAbility*/) { return false; }
    // On the starting ability for every active one; true stops that one.
    virtual bool ShouldStopActiveAbility(Ability& /*activeAbility*/) { return false; }
    // While active, when the animation system applies root motion to the character.
    virtual void OnAnimatorMove() {}
    virtual void UpdateAbility() {}           // every physics step while active
    virtual void UpdateInactiveAbility() {}   // every physics step while inactive
    virtual void UpdatePosition() {}          // in the locomotion's position update, while active
    virtual void UpdateRotation() {}          // in the locomotion's rotation update, while active
    virtual void LateUpdate() {}              // every frame after all per-frame updates, while active
    virtual void Update() {}                  // every frame while active
    virtual void OnAbilityStarted() {}        // right after it became active
    virtual void OnAbilityStopped() {}        // right after it became inactive
    virtual void OnAwake() {}                 // once, after every ability of the character is initialised
    virtual void OnStart() {}                 // once, before the character's first frame
    virtual void OnDestroy() {}               // when the character is destroyed
    // On every ability, active or not, when a collider enters / leaves the character's trigger.
    virtual void OnTriggerEnter(Engine::Collider& /*other*/) {}
    virtual void OnTriggerExit(Engine::Collider& /*other*/) {}
    virtual bool GetAllowPositionalInput() const { return m_AllowPositionalInput; }
    virtual bool GetAllowRotationalInput() const { return m_AllowRotationalInput; }

protected:
    // The character's companions, for subclasses (null when the character lacks one).
    CharacterLocomotion* Locomotion() const;
    CharacterAbilities* Abilities() const;
    BaseCharacter* Character() const;
    AnimatorMonitor* Monitor() const;
    Network::INetworkPhysicsObject* PhysicsObject() const;
    Engine::SceneObject* CharacterObject() const;
    Engine::Transform* CharacterTransform() const;

private:
    friend class CharacterAbilities;

    int m_index = -1;
    bool m_isActive = false;
    int m_inputIndex = -1;

    Engine::Ref<Engine::Transform> m_transform;
    Engine::Ref<Engine::SceneObject> m_sceneObject;
    Engine::Ref<CharacterLocomotion> m_characterLocomotion;
    Engine::Ref<CharacterAbilities> m_characterAbilities;
    Engine::Ref<BaseCharacter> m_character;
    Engine::Ref<AnimatorMonitor> m_animatorMonitor;
    Engine::Handle m_networkPhysicsObject;   // the component implementing INetworkPhysicsObject
};

} // namespace Controller::Character::Abilities
