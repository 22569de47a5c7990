#pragma once
// The events raised on the bus (src/core/EventHandler.h), one table per area. Each constant
// carries its argument types, so a listener or a raise of other types does not compile.
// "character" events are raised on the character's root scene object; the others are global.
//
//   Corekit::EventHandler::Execute(character, CharacterEvents::OnCharacterDeath, damage);
//   m_subscriptions.Add(Events::OnMatchStarted, Corekit::Bind<&Hud::OnMatchStarted>(this));
//
// The argument types are only declared here, to keep this header light.
#include "src/core/Event.h"

#include <cstdint>
#include <memory>

namespace Engine {
class Object;
class SceneObject;
} // namespace Engine

namespace Game {
enum class GameFinish : std::int32_t;
struct Round;
} // namespace Game

namespace Controller::Items {
class Item;
class ActionItem;
class IReloadable;
} // namespace Controller::Items

namespace Controller::Character {
class BaseCharacter;
class CharacterSkin;
class DamageData;
class ILookSource;
} // namespace Controller::Character

namespace Controller::Character::Abilities {
class Ability;
} // namespace Controller::Character::Abilities

namespace Controller {

struct CharacterEvents {
    static constexpr Corekit::Event<bool> OnCharacterIsGroundedChanged{"OnCharacterIsGroundedChanged"};   // grounded
    // the ability, started (true) or stopped
    static constexpr Corekit::Event<Character::Abilities::Ability*, bool> OnCharacterAbilityActive{
        "OnCharacterAbilityActive"};
    static constexpr Corekit::Event<float> OnHeightChangeAdjustHeight{"OnHeightChangeAdjustHeight"};      // adjustment
    // the local player's character (global)
    static constexpr Corekit::Event<Character::BaseCharacter*> OnLocalCharacterSpawned{
        "OnLocalCharacterSpawned"};
    static constexpr Corekit::Event<Character::ILookSource*> OnCharacterAttachLookSource{"OnCharacterAttachLookSource"};
    static constexpr Corekit::Event<Character::CharacterSkin*> OnCharacterSkinChanged{"OnCharacterSkinChanged"};
    // old, new
    static constexpr Corekit::Event<Character::CharacterSkin*, Character::CharacterSkin*> OnCharacterWillChangeSkin{
        "OnCharacterWillChangeSkin"};
    static constexpr Corekit::Event<Character::DamageData> OnCharacterDeath{"OnCharacterDeath"};
    // every death (global)
    static constexpr Corekit::Event<Character::DamageData> OnCharacterDeathGlobal{
        "OnCharacterDeathGlobal"};
    static constexpr Corekit::Event<Character::DamageData> OnCharacterDamage{"OnCharacterDamage"};
    // raised on the attacker
    static constexpr Corekit::Event<Character::DamageData> OnCharacterOriginateDamage{
        "OnCharacterOriginateDamage"};
    // amount, healer, heal object
    static constexpr Corekit::Event<int, Engine::SceneObject*, Engine::Object*> OnCharacterHeal{"OnCharacterHeal"};
    static constexpr Corekit::Event<> OnCharacterRevive{"OnCharacterRevive"};
    static constexpr Corekit::Event<bool> OnPerspectiveChanged{"OnPerspectiveChanged"};   // first person
    // the stack, its action item, slot, equipped
    static constexpr Corekit::Event<std::shared_ptr<Items::Item>, Items::ActionItem*, int, bool> OnCharacterEquipedUnequipedItem{
        "OnCharacterEquipedUnequipedItem"};
};

struct ItemEvents {
    static constexpr Corekit::Event<Items::IReloadable*, bool> OnItemTryReload{"OnItemTryReload"};   // immediate
    static constexpr Corekit::Event<Items::ActionItem*> OnActionItemRefresh{"OnActionItemRefresh"};
};

// Raised by the animator monitor when a clip's animation event fires. The monitor raises by the
// name the clip carries, so these are also the names a clip may use.
struct AnimatorEvents {
    static constexpr Corekit::Event<> OnCharacterAnimatorClimbingComplete{"OnCharacterAnimatorClimbingComplete"};
    static constexpr Corekit::Event<> OnAnimatorItemUseStart{"OnAnimatorItemUseStart"};
    static constexpr Corekit::Event<> OnAnimatorItemUseEnd{"OnAnimatorItemUseEnd"};
    static constexpr Corekit::Event<> OnAnimatorItemUseComplete{"OnAnimatorItemUseComplete"};
    static constexpr Corekit::Event<> OnAnimatorItemReloadComplete{"OnAnimatorItemReloadComplete"};
    static constexpr Corekit::Event<> OnAnimatorItemReloadDetachClip{"OnAnimatorItemReloadDetachClip"};
    static constexpr Corekit::Event<> OnAnimatorItemReloadAttachClip{"OnAnimatorItemReloadAttachClip"};
};

// Match flow (global).
struct Events {
    static constexpr Corekit::Event<> OnMatchWillStart{"OnMatchWillStart"};
    static constexpr Corekit::Event<> OnMatchStarted{"OnMatchStarted"};
    static constexpr Corekit::Event<> OnCharactersSpawned{"OnCharactersSpawned"};
    static constexpr Corekit::Event<> OnMatchEnded{"OnMatchEnded"};
    static constexpr Corekit::Event<bool> OnMatchPaused{"OnMatchPaused"};   // paused
    static constexpr Corekit::Event<Game::GameFinish> OnGameFinished{"OnGameFinished"};
};

// Round flow (global).
struct RoundEvents {
    static constexpr Corekit::Event<> OnPlayerEquipRoundWeapon{"OnPlayerEquipRoundWeapon"};
    static constexpr Corekit::Event<> OnRoundPrepare{"OnRoundPrepare"};
    static constexpr Corekit::Event<std::shared_ptr<Game::Round>> OnRoundStarted{"OnRoundStarted"};
    static constexpr Corekit::Event<std::shared_ptr<Game::Round>> OnRoundEnded{"OnRoundEnded"};
    static constexpr Corekit::Event<std::shared_ptr<Game::Round>> OnRoundFinished{"OnRoundFinished"};
    static constexpr Corekit::Event<> OnCharactersRespawned{"OnCharactersRespawned"};
};

} // namespace Controller
