#pragma once
// The names of the events raised on the bus (src/core/EventHandler.h), one table per area, with
// their argument types. "character" events are raised on the character's root scene object;
// the others are global.
//
//   Corekit::EventHandler::Execute(character, CharacterEvents::OnCharacterDeath, damage);
//   Corekit::EventHandler::Subscribe(Events::OnMatchStarted, Corekit::Bind<&Hud::OnMatchStarted>(this));
//
// The tables hold names only; raisers and listeners agree on the arguments listed here.
#include <string_view>

namespace Controller {

struct CharacterEvents {
    static constexpr std::string_view OnCharacterIsGroundedChanged = "OnCharacterIsGroundedChanged";   // bool grounded
    static constexpr std::string_view OnCharacterAbilityActive = "OnCharacterAbilityActive";           // Ability*, bool active
    static constexpr std::string_view OnHeightChangeAdjustHeight = "OnHeightChangeAdjustHeight";       // float adjustment
    static constexpr std::string_view OnLocalCharacterSpawned = "OnLocalCharacterSpawned";             // BaseCharacter* (global)
    static constexpr std::string_view OnCharacterAttachLookSource = "OnCharacterAttachLookSource";     // ILookSource*
    static constexpr std::string_view OnCharacterSkinChanged = "OnCharacterSkinChanged";               // CharacterSkin*
    static constexpr std::string_view OnCharacterWillChangeSkin = "OnCharacterWillChangeSkin";         // CharacterSkin* old, new
    static constexpr std::string_view OnCharacterDeath = "OnCharacterDeath";                           // DamageData
    static constexpr std::string_view OnCharacterDeathGlobal = "OnCharacterDeathGlobal";               // DamageData (global)
    static constexpr std::string_view OnCharacterDamage = "OnCharacterDamage";                         // DamageData
    static constexpr std::string_view OnCharacterOriginateDamage = "OnCharacterOriginateDamage";       // DamageData (on the attacker)
    static constexpr std::string_view OnCharacterHeal = "OnCharacterHeal";   // int amount, SceneObject* healer, Engine::Object* healObject
    static constexpr std::string_view OnCharacterRevive = "OnCharacterRevive";                         // none
    static constexpr std::string_view OnPerspectiveChanged = "OnPerspectiveChanged";                   // bool firstPerson
    static constexpr std::string_view OnCharacterEquipedUnequipedItem = "OnCharacterEquipedUnequipedItem";   // Item, ActionItem*, int slot, bool equipped
};

struct ItemEvents {
    static constexpr std::string_view OnItemTryReload = "OnItemTryReload";           // IReloadable*, bool immediate
    static constexpr std::string_view OnActionItemRefresh = "OnActionItemRefresh";   // ActionItem*
};

// Raised by the animator monitor when a clip's animation event fires (no arguments).
struct AnimatorEvents {
    static constexpr std::string_view OnCharacterAnimatorClimbingComplete = "OnCharacterAnimatorClimbingComplete";
    static constexpr std::string_view OnAnimatorItemUseStart = "OnAnimatorItemUseStart";
    static constexpr std::string_view OnAnimatorItemUseEnd = "OnAnimatorItemUseEnd";
    static constexpr std::string_view OnAnimatorItemUseComplete = "OnAnimatorItemUseComplete";
    static constexpr std::string_view OnAnimatorItemReloadComplete = "OnAnimatorItemReloadComplete";
    static constexpr std::string_view OnAnimatorItemReloadDetachClip = "OnAnimatorItemReloadDetachClip";
    static constexpr std::string_view OnAnimatorItemReloadAttachClip = "OnAnimatorItemReloadAttachClip";
};

// Match flow (global).
struct Events {
    static constexpr std::string_view OnMatchWillStart = "OnMatchWillStart";         // none
    static constexpr std::string_view OnMatchStarted = "OnMatchStarted";             // none
    static constexpr std::string_view OnCharactersSpawned = "OnCharactersSpawned";   // none
    static constexpr std::string_view OnMatchEnded = "OnMatchEnded";                 // none
    static constexpr std::string_view OnMatchPaused = "OnMatchPaused";               // bool paused
    static constexpr std::string_view OnGameFinished = "OnGameFinished";             // GameFinish outcome
};

// Round flow (global).
struct RoundEvents {
    static constexpr std::string_view OnPlayerEquipRoundWeapon = "OnPlayerEquipRoundWeapon";   // none
    static constexpr std::string_view OnRoundPrepare = "OnRoundPrepare";                       // none
    static constexpr std::string_view OnRoundStarted = "OnRoundStarted";                       // std::shared_ptr<Round>
    static constexpr std::string_view OnRoundEnded = "OnRoundEnded";                           // std::shared_ptr<Round>
    static constexpr std::string_view OnRoundFinished = "OnRoundFinished";                     // std::shared_ptr<Round>
    static constexpr std::string_view OnCharactersRespawned = "OnCharactersRespawned";         // none
};

} // namespace Controller
