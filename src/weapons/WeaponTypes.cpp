/*
 * Describes the item, weapon, rig and ability types to the type registry, so that data can name a
 * type and set its members. One function does it all, going from the plain structs and item
 * components through the firearm and its model to the character's components and abilities. Each
 * entry pairs a text name with a C++ type or member pointer, and Base links a derived type to its
 * parent's entry.
 */
#include "src/weapons/WeaponTypes.h"

#include "src/character/ik/IKRig.h"
#include "src/items/ItemModel.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/CharacterIK.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/FirstPersonHands.h"
#include "src/weapons/FirstPersonObjects.h"
#include "src/weapons/ItemAbilities.h"
#include "src/weapons/PerspectiveItem.h"
#include "src/weapons/ShootableWeapon.h"
#include "src/weapons/ShootableWeaponModel.h"
#include "src/weapons/ThirdPersonObject.h"
#include "src/weapons/UsableItem.h"

#include "engine/data/TypeRegistry.h"

namespace Controller::Items {

void RegisterWeaponTypes(Engine::TypeRegistry& r)
{
    using namespace Weapons;
    using namespace Character::Abilities;

    // The strings are the keys that data uses, separate from the C++ identifiers. Renaming a
    // member leaves its key as it was, while changing a string cuts off the data written with the
    // old one.
    r.Plain<PerspectiveItemSpawnData>("PerspectiveItemSpawnData")
        .Field("m_LocalSpawnPosition", &PerspectiveItemSpawnData::m_LocalSpawnPosition)
        .Field("m_LocalSpawnRotation", &PerspectiveItemSpawnData::m_LocalSpawnRotation)
        .Field("m_FirstPersonHandsPosition", &PerspectiveItemSpawnData::m_FirstPersonHandsPosition)
        .Field("m_FirstPersonHandsRotation", &PerspectiveItemSpawnData::m_FirstPersonHandsRotation);
    r.Plain<PerspectiveItemIKData>("PerspectiveItemIKData")
        .Field("m_LeftHandIKTarget", &PerspectiveItemIKData::m_LeftHandIKTarget)
        .Field("m_LeftHandIKHint", &PerspectiveItemIKData::m_LeftHandIKHint)
        .Field("m_RightHandIKTarget", &PerspectiveItemIKData::m_RightHandIKTarget)
        .Field("m_RightHandIKHint", &PerspectiveItemIKData::m_RightHandIKHint);
    r.Component<PerspectiveItem>("PerspectiveItem")
        .Field("m_AnimationId", &PerspectiveItem::m_AnimationId)
        .Field("m_SpawnData", &PerspectiveItem::m_SpawnData)
        .Field("m_IKData", &PerspectiveItem::m_IKData);

    r.Component<ActionItem>("ActionItem").Field("m_SlotUI", &ActionItem::m_SlotUI);
    // The trigger is set as a nested object under this key, for example with m_Duration 0.2. The
    // parent entry supplies m_SlotUI, so it is not repeated here.
    r.Component<UsableItem>("UsableItem").Base<ActionItem>().Field("m_UseCompleteEvent", &UsableItem::m_UseCompleteEvent);
    // Weapon adds no members but keeps the chain whole: ShootableWeapon reaches m_UseCompleteEvent
    // and m_SlotUI through it.
    r.Component<Weapon>("Weapon").Base<UsableItem>();
    // Registered as a plain type because the weapon component holds it by value; it is not a
    // component itself.
    r.Plain<ShootableWeaponProperties>("ShootableWeaponProperties")
        .Field("m_ReloadableClip", &ShootableWeaponProperties::m_ReloadableClip)
        .Field("m_MuzzleFlashLocation", &ShootableWeaponProperties::m_MuzzleFlashLocation)
        .Field("m_MuzzleFlash", &ShootableWeaponProperties::m_MuzzleFlash)
        .Field("m_BulletHole", &ShootableWeaponProperties::m_BulletHole)
        .Field("m_FireSound", &ShootableWeaponProperties::m_FireSound)
        .Field("m_DryFireSound", &ShootableWeaponProperties::m_DryFireSound)
        .Field("m_ReloadSound", &ShootableWeaponProperties::m_ReloadSound);
    // Only the authored properties are exposed. Runtime state such as the clip count and the
    // firing flags stays out of data, and the IReloadable interface is not named as a base.
    r.Component<ShootableWeapon>("ShootableWeapon").Base<Weapon>().Field("m_Properties", &ShootableWeapon::m_Properties);

    // Data spells the choice as text: "Single" selects the value 1, a reload of one round. A new
    // enumerator needs its own pair here before data can name it.
    r.Enum<ReloadClipType>("ReloadClipType", {{"Full", ReloadClipType::Full}, {"Single", ReloadClipType::Single}});
    // Check attaches the model's Validate, which reports its problems as text. A new tuning number
    // needs a Field line here as well as the member in the class.
    r.Asset<ShootableWeaponModel>("ShootableWeaponModel")
        .Base<WeaponModel>()
        .Check<&ShootableWeaponModel::Validate>()
        .Field("m_FireCount", &ShootableWeaponModel::m_FireCount)
        .Field("m_DamageAmount", &ShootableWeaponModel::m_DamageAmount)
        .Field("m_FireRate", &ShootableWeaponModel::m_FireRate)
        .Field("m_Spread", &ShootableWeaponModel::m_Spread)
        .Field("m_ClipSize", &ShootableWeaponModel::m_ClipSize)
        .Field("m_ResetFireDelay", &ShootableWeaponModel::m_ResetFireDelay)
        .Field("m_ReloadType", &ShootableWeaponModel::m_ReloadType)
        .Field("m_ReloadDuration", &ShootableWeaponModel::m_ReloadDuration)
        .Field("m_ConsumableModel", &ShootableWeaponModel::m_ConsumableModel);

    r.Component<CharacterItemHandler>("CharacterItemHandler").Field("m_EquipDelay", &CharacterItemHandler::m_EquipDelay);
    r.Component<FirstPersonObjects>("FirstPersonObjects");
    r.Component<ThirdPersonObject>("ThirdPersonObject");
    r.Component<FirstPersonHands>("FirstPersonHands")
        .Field("m_LeftHand", &FirstPersonHands::m_LeftHand)
        .Field("m_LeftForearm", &FirstPersonHands::m_LeftForearm)
        .Field("m_LeftElbow", &FirstPersonHands::m_LeftElbow)
        .Field("m_RightHand", &FirstPersonHands::m_RightHand)
        .Field("m_RightForearm", &FirstPersonHands::m_RightForearm)
        .Field("m_RightElbow", &FirstPersonHands::m_RightElbow)
        .Field("m_ForearmThickness", &FirstPersonHands::m_ForearmThickness);
    Character::RegisterIKTypes(r);
    r.Component<CharacterIK>("CharacterIK");

    // Abilities are plain types deriving from Ability, not scene components. EquipUnequip and
    // AutoShooting expose no fields of their own, so data can only set what the base entry offers.
    r.Plain<EquipUnequip>("EquipUnequip").Base<Ability>();
    r.Plain<Use>("Use").Base<Ability>().Field("m_RequireGrounded", &Use::m_RequireGrounded);
    r.Plain<AutoShooting>("AutoShooting").Base<Ability>();
    r.Plain<Reload>("Reload").Base<Ability>().Field("m_WaitForAnimationEvent", &Reload::m_WaitForAnimationEvent);
}

} // namespace Controller::Items
