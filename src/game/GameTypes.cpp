/*
 * Describes the item, character and game flow classes to the engine's type registry, and clears
 * the state that outlives a match. RegisterGameTypes passes one registry through the three local
 * functions and the locomotion and ability registrations. Each type gets a text name, and its
 * fields pair a text name with a member pointer. Within this file a base is registered before the
 * types that name it in Base. ResetDomain is separate from all this and touches no registry.
 */
#include "src/game/GameTypes.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterFootEffects.h"
#include "engine/audio/AudioSource.h"
#include "src/character/CharacterSkin.h"
#include "src/character/DamageData.h"
#include "src/character/Health.h"
#include "src/character/NpcCharacter.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/abilities/AbilityTypes.h"
#include "src/character/locomotion/LocomotionTypes.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/character/network/NetworkPhysicsObject.h"
#include "src/core/EntityModel.h"
#include "src/game/CharacterManager.h"
#include "src/game/DebugControllerStart.h"
#include "src/game/GameData.h"
#include "src/game/GameManager.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/NetworkManager.h"
#include "src/game/RespawnTrigger.h"
#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"
#include "src/game/SkinData.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/game/TeamSpawnData.h"
#include "src/items/Inventory.h"
#include "src/items/ItemModel.h"
#include "src/items/ItemSlot.h"

#include "engine/data/TypeRegistry.h"

namespace Game {

namespace {

// The registry knows types and fields by the strings given here. Renaming a C++ member leaves its
// registered name as it was until the string is changed too, and data that uses the old name has
// to change along with the string.
void RegisterItemTypes(Engine::TypeRegistry& r)
{
    using namespace Controller::Items;
    r.Asset<ItemModel>("ItemModel")
        .Base<Core::EntityModel>()
        .Field("m_MaxStackSize", &ItemModel::m_MaxStackSize)
        .Field("m_SlotId", &ItemModel::m_SlotId)
        .Field("m_PerspectiveItemTemplate", &ItemModel::m_PerspectiveItemTemplate);
    // Only m_Order is listed, because the stack size, slot and template fields are already on
    // ItemModel, which Base names. ItemModel therefore has to stay above this line.
    r.Asset<WeaponModel>("WeaponModel").Base<ItemModel>().Field("m_Order", &WeaponModel::m_Order);
    // Plain marks a simple value type that is neither an asset nor a component: here a pairing of
    // an item model with an amount.
    r.Plain<ItemModelAmount>("ItemModelAmount")
        .Field("m_ItemModel", &ItemModelAmount::m_ItemModel)
        .Field("m_Amount", &ItemModelAmount::m_Amount);
    r.Component<Inventory>("Inventory").Field("m_PreAddedItems", &Inventory::m_PreAddedItems);
    r.Component<CharacterInventory>("CharacterInventory").Base<Inventory>();
    r.Component<ItemSlot>("ItemSlot").Field("m_ID", &ItemSlot::m_ID);
    r.Component<ItemModelParent>("ItemModelParent").Field("m_ItemModel", &ItemModelParent::m_ItemModel);
}

// Several components here have a name and no fields. A member added to one of them stays unknown
// to the registry until a Field line is added for it.
void RegisterCharacterTypes(Engine::TypeRegistry& r)
{
    using namespace Controller::Character;
    using namespace Controller::Network;
    // Comes before the player and the NPC, which both name it as their base.
    r.Component<BaseCharacter>("BaseCharacter");
    r.Component<PlayerCharacter>("PlayerCharacter").Base<BaseCharacter>();
    r.Component<NpcCharacter>("NpcCharacter").Base<BaseCharacter>();
    r.Component<NetworkCharacter>("NetworkCharacter");
    r.Component<NetworkPhysicsObject>("NetworkPhysicsObject");
    r.Component<Health>("Health")
        .Field("m_MinHealth", &Health::m_MinHealth)
        .Field("m_MaxHealth", &Health::m_MaxHealth)
        .Field("m_IsInvincible", &Health::m_IsInvincible)
        .Field("m_TakeDamageAudioClipSet", &Health::m_TakeDamageAudioClipSet)
        .Field("m_DeathAudioClipSet", &Health::m_DeathAudioClipSet)
        .Field("m_HealthAudioSource", &Health::m_HealthAudioSource);
    // Adds no fields of its own; the limits, the invincibility flag and the audio fields are
    // listed once, on Health above.
    r.Component<CharacterHealth>("CharacterHealth").Base<Health>();
    r.Component<CharacterDamageProcessor>("CharacterDamageProcessor")
        .Field("m_InitiatingDamageMultiplier", &CharacterDamageProcessor::m_InitiatingDamageMultiplier);
    r.Component<CharacterSkin>("CharacterSkin");
    r.Component<CharacterSkinHandler>("CharacterSkinHandler").Field("m_SkinParent", &CharacterSkinHandler::m_SkinParent);
    r.Component<CharacterFootEffects>("CharacterFootEffects")
        .Field("m_MoveDirectionFrameCount", &CharacterFootEffects::m_MoveDirectionFrameCount)
        .Field("m_AudioSource", &CharacterFootEffects::m_AudioSource)
        .Field("m_StepClips", &CharacterFootEffects::m_StepClips)
        .Field("m_LandClips", &CharacterFootEffects::m_LandClips)
        .Field("m_WalkSpreadDistance", &CharacterFootEffects::m_WalkSpreadDistance)
        .Field("m_RunSpreadDistance", &CharacterFootEffects::m_RunSpreadDistance)
        .Field("m_CrouchSpreadDistance", &CharacterFootEffects::m_CrouchSpreadDistance);
}

// Goes from enums to the plain type, then the assets, then the components. Within the assets and
// the components, the base mode types come before the round mode types that build on them.
void RegisterFlowTypes(Engine::TypeRegistry& r)
{
    // Each text is tied to its enumerator, not to its place in the list. A new enumerator has no
    // text until a pair is added here.
    r.Enum<GameFinish>("GameFinish", {{"None", GameFinish::None},
                                      {"Win", GameFinish::Win},
                                      {"Lose", GameFinish::Lose},
                                      {"Draw", GameFinish::Draw}});
    // The text "GAME" gives SceneDefs::GAME, whose value is 2, and would do so in any order of the
    // pairs.
    r.Enum<SceneDefs>("SceneDefs", {{"LAUNCH", SceneDefs::LAUNCH}, {"MENU", SceneDefs::MENU}, {"GAME", SceneDefs::GAME}});

    r.Plain<ResultData>("ResultData")
        .Field("m_Result", &ResultData::m_Result)
        .Field("m_Color", &ResultData::m_Color)
        .Field("m_RoundFinishText", &ResultData::m_RoundFinishText)
        .Field("m_GameFinishText", &ResultData::m_GameFinishText);
    r.Asset<GameData>("GameData")
        .Field("m_Results", &GameData::m_Results)
        .Field("m_AutoShootingEnabled", &GameData::m_AutoShootingEnabled)
        .Field("m_Weapons", &GameData::m_Weapons);

    r.Asset<TeamData>("TeamData")
        .Field("m_Id", &TeamData::m_Id)
        .Field("m_DefaultPlayerSkin", &TeamData::m_DefaultPlayerSkin)
        .Field("m_TeamColor", &TeamData::m_TeamColor);
    // Check takes the member function as a template argument, so SkinData must keep a Validate
    // that can be named at compile time.
    r.Asset<SkinData>("SkinData")
        .Check<&SkinData::Validate>()
        .Field("m_SkinTemplate", &SkinData::m_SkinTemplate)
        .Field("m_Price", &SkinData::m_Price)
        .Field("m_SortIndex", &SkinData::m_SortIndex)
        .Field("m_Icon", &SkinData::m_Icon)
        .Field("m_Team", &SkinData::m_Team);
    // The scene name is a std::string like the title, but it is registered as a path of the scene
    // kind, so the registry can tell a scene such as "Maps/Harbour" from free text.
    r.Asset<MapData>("MapData")
        .Field("m_Icon", &MapData::m_Icon)
        .Field("m_Title", &MapData::m_Title)
        .Field("m_Index", &MapData::m_Index)
        .PathField("m_SceneName", &MapData::m_SceneName, Engine::PathKind::Scene)
        .Required();
    // GameMatch depends on both fields: it asks for the data by mode index and clones the
    // template.
    r.Asset<BaseModeData>("BaseModeData")
        .Check<&BaseModeData::Validate>()
        .Field("m_Index", &BaseModeData::m_Index)
        .Field("m_ModeTemplate", &BaseModeData::m_ModeTemplate);
    // Names a Validate of its own and adds the team size and teams to the index and template
    // listed on BaseModeData.
    r.Asset<RoundModeData>("RoundModeData")
        .Base<BaseModeData>()
        .Check<&RoundModeData::Validate>()
        .Field("m_TeamSize", &RoundModeData::m_TeamSize)
        .Field("m_Teams", &RoundModeData::m_Teams);

    r.Component<GameManager>("GameManager").Field("m_NetworkTemplate", &GameManager::m_NetworkTemplate);
    r.Component<GameComponents>("GameComponents")
        .Field("m_CameraController", &GameComponents::m_CameraController)
        .Field("m_CharacterManager", &GameComponents::m_CharacterManager);
    r.Component<CharacterManager>("CharacterManager")
        .Field("m_PlayerCharacterTemplate", &CharacterManager::m_PlayerCharacterTemplate)
        .Field("m_BotCharacterTemplate", &CharacterManager::m_BotCharacterTemplate);
    r.Component<DebugControllerStart>("DebugControllerStart");
    // Written with its full namespace because this function, unlike RegisterCharacterTypes, has no
    // using directive for Controller::Network. The registered name leaves the namespace out.
    r.Component<Controller::Network::NetworkManager>("NetworkManager");
    r.Component<MapManager>("MapManager");
    // Only the authored inputs are registered. The team map and the bot point list are left out
    // because Map::OnCreate builds them from these two fields.
    r.Component<Map>("Map")
        .Field("m_TeamSpawnDatas", &Map::m_TeamSpawnDatas)
        .Field("m_BotPointParent", &Map::m_BotPointParent);
    r.Component<SpawnPoint>("SpawnPoint").Field("m_Color", &SpawnPoint::m_Color);
    r.Component<Waypoint>("Waypoint");
    r.Component<TeamSpawnData>("TeamSpawnData")
        .Field("m_Team", &TeamSpawnData::m_Team)
        .Field("m_FinishCameraPoint", &TeamSpawnData::m_FinishCameraPoint);
    r.Component<TeamMember>("TeamMember");
    r.Component<TeamManager>("TeamManager");
    r.Component<RespawnTrigger>("RespawnTrigger");
    r.Component<SkinManager>("SkinManager");
    r.Component<BaseMode>("BaseMode");
    // The Base link matches the C++ inheritance that GameMatch relies on: it looks for a BaseMode
    // on the cloned template, and TryGetMode then casts that to the concrete mode.
    r.Component<RoundMode>("RoundMode")
        .Base<BaseMode>()
        .Field("m_RoundTime", &RoundMode::m_RoundTime)
        .Field("m_AfterRoundTime", &RoundMode::m_AfterRoundTime)
        .Field("m_RoundCount", &RoundMode::m_RoundCount)
        .Field("m_AutomaticWeaponSelectTime", &RoundMode::m_AutomaticWeaponSelectTime);
    r.Component<RoundCharacter>("RoundCharacter");
}

} // namespace

// A type added to one of the local functions gets registered through here; a new local function
// must also be called here, or its types never reach the registry.
void RegisterGameTypes(Engine::TypeRegistry& registry)
{
    RegisterItemTypes(registry);
    RegisterCharacterTypes(registry);
    Controller::Character::RegisterLocomotionTypes(registry);
    Controller::Character::RegisterAbilityTypes(registry);
    RegisterFlowTypes(registry);
}

// These values are static, so they last from one match or test to the next unless cleared. New
// static state of the game flow that must not carry over needs its own reset here.
void ResetDomain()
{
    RoundMode::ResetTotalRoundsPlayed();
    GameData::ResetCache();
    SkinManager::ResetInstance();
    Controller::Network::NetworkManager::ResetInstance();
    Controller::Character::PlayerCharacter::ResetLocal();
}

} // namespace Game
