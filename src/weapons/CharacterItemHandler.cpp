#include "src/weapons/CharacterItemHandler.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/AnimatorParameters.h"
#include "src/core/EventHandler.h"
#include "src/core/LayerManager.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/items/ItemSlot.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/FirstPersonObjects.h"
#include "src/weapons/PerspectiveItem.h"
#include "src/weapons/ThirdPersonObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <vector>

namespace Controller::Items {

using Character::AnimatorMonitor;
using Character::BaseCharacter;
using Utils::LayerManager;

namespace {

void CollectSlots(Engine::SceneObject& root, std::map<int, Engine::Ref<ItemSlot>>& slots)
{
    std::vector<ItemSlot*> found;
    root.GetComponentsInChildren(found);
    for (ItemSlot* slot : found) {
        slots[slot->Id()] = slot;
    }
}

void SetSlotParameters(AnimatorMonitor* monitor, int slotId, int itemId)
{
    if (monitor && slotId >= 0 && slotId < AnimatorMonitor::SlotCount) {
        monitor->SetSlotItemIdParameter(slotId, itemId);
        monitor->SetSlotItemStateParameter(slotId, 0);
    }
}

} // namespace

void CharacterItemHandler::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    m_character = self.GetComponent<BaseCharacter>();
    m_firstPersonObjects = self.GetComponentInChildren<FirstPersonObjects>(true);
    m_lastEquipTime = -static_cast<double>(m_EquipDelay);
    if (BaseCharacter* character = m_character.Get()) {
        character->AttachItemHandler(this);
        if (character == Character::PlayerCharacter::Local()) {
            m_isFirstPerson = AnimatorMonitor::IsFirstPersonSaved();
        }
    }
    m_subscriptions.Add(self, CharacterEvents::OnCharacterSkinChanged,
                        Corekit::Bind<&CharacterItemHandler::OnCharacterSkinChanged>(this));
    m_subscriptions.Add(self, CharacterEvents::OnPerspectiveChanged,
                        Corekit::Bind<&CharacterItemHandler::OnPerspectiveChanged>(this));
}

void CharacterItemHandler::OnDestroy()
{
    m_subscriptions.Clear();
    if (BaseCharacter* character = m_character.Get(); character && character->ItemHandler<Engine::Component>() == this) {
        character->AttachItemHandler(nullptr);
    }
}

ActionItem* CharacterItemHandler::HeldActionItem(int slotId) const
{
    auto it = m_items.find(slotId);
    return it == m_items.end() ? nullptr : it->second.actionItem.Get();
}

ItemSlot* CharacterItemHandler::FindSlot(int slotId) const
{
    const SlotMap& slots = Slots();
    auto it = slots.find(slotId);
    return it == slots.end() ? nullptr : it->second.Get();
}

bool CharacterItemHandler::CanEquipItem(const Item& item, int slotId) const
{
    auto it = m_items.find(slotId);
    return it == m_items.end() || !it->second.item || it->second.item->Model() != item.Model();
}

bool CharacterItemHandler::EquipItem(const std::shared_ptr<Item>& item, int slotId)
{
    if (slotId < 0 || !FindSlot(slotId)) {
        Engine::Log::Error("Not existing slot: {}", slotId);
        return false;
    }
    if (!item || !item->Model()) {
        return false;
    }
    if (Engine::Time::Now() < m_lastEquipTime + m_EquipDelay) {
        return false;
    }
    int occupied[SlotCount];
    int occupiedCount = 0;
    for (const auto& [id, held] : m_items) {
        if (occupiedCount < SlotCount) {
            occupied[occupiedCount++] = id;
        }
        if (!CanEquipItem(*item, id)) {
            return false;
        }
        if (const ActionItem* action = held.actionItem.Get(); action && !action->CanUnequip()) {
            return false;
        }
    }
    for (int i = 0; i < occupiedCount; ++i) {
        UnequipItem(occupied[i], false, false);
    }

    const Engine::SceneObject* prototype = item->Model()->PerspectiveItemTemplate().Get();
    if (!prototype) {
        Engine::Log::Error("Can't equip not perspective item. PerspectiveItemTemplate is null.");
        return false;
    }
    BaseCharacter* character = m_character.Get();
    Engine::SceneObject& clone = Engine::World::Current().Instantiate(*prototype);
    ActionItem* actionItem = clone.GetComponent<ActionItem>();
    if (!actionItem || !character) {
        Engine::Log::Error("{}: the perspective item has no ActionItem", clone.GetName());
        Engine::World::Current().DestroyImmediate(clone);
        return false;
    }
    SetItemInSlot(item, *actionItem, slotId, true);
    const PerspectiveItem* perspective = actionItem->GetPerspectiveItem();
    SetSlotParameters(character->Monitor(), slotId, perspective ? perspective->AnimationId() : 0);

    std::vector<ActionItem*> actions;
    clone.GetComponents(actions);
    for (ActionItem* action : actions) {
        action->Equip(*character, item, item->Model());
    }
    m_lastEquipTime = Engine::Time::Now();
    Corekit::EventHandler::Execute(character->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem, item,
                                   actionItem, slotId, true);
    return true;
}

bool CharacterItemHandler::UnequipItem(int slotId, bool force, bool dropItem)
{
    auto it = m_items.find(slotId);
    if (it == m_items.end()) {
        return false;
    }
    ActionItem* held = it->second.actionItem.Get();
    std::vector<ActionItem*> actions;
    if (held) {
        held->GetSceneObject().GetComponents(actions);
    }
    if (!force) {
        for (const ActionItem* action : actions) {
            if (!action->CanUnequip()) {
                return false;
            }
        }
    }
    for (ActionItem* action : actions) {
        action->Unequip();
    }
    if (dropItem) {
        DropItem(slotId);
    }
    if (held) {
        Engine::World::Current().Destroy(held->GetSceneObject());
    }
    BaseCharacter* character = m_character.Get();
    if (character) {
        SetSlotParameters(character->Monitor(), slotId, 0);
        Corekit::EventHandler::Execute(character->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem,
                                       it->second.item, held, slotId, false);
    }
    m_items.erase(slotId);
    return true;
}

void CharacterItemHandler::SetItemInSlot(const std::shared_ptr<Item>& item, ActionItem& actionItem, int slotId,
                                         bool updatePosition)
{
    m_items[slotId] = HeldItem{item, &actionItem};
    PerspectiveItem* perspective = actionItem.GetPerspectiveItem();
    Engine::SceneObject& itemObject = perspective ? perspective->GetSceneObject() : actionItem.GetSceneObject();
    itemObject.SetLayerRecursively(m_isFirstPerson ? LayerManager::OverlayLayer : LayerManager::DefaultLayer);

    Engine::Vec3 position(0.0f);
    Engine::Vec3 rotation(0.0f);
    BaseCharacter* character = m_character.Get();
    const Character::CharacterSkinHandler* skins = character ? character->SkinHandler() : nullptr;
    if (skins && skins->CurrentSkin()) {
        if (perspective) {
            position = perspective->SpawnData().m_LocalSpawnPosition;
            rotation = perspective->SpawnData().m_LocalSpawnRotation;
        }
        itemObject.GetTransform().SetParent(GetSpawnParent(slotId, item ? item->Model() : nullptr), false);
    } else {
        Engine::Log::Error("Skin of {} is null!", character ? character->GetSceneObject().GetName() : GetSceneObject().GetName());
    }
    if (m_isFirstPerson && perspective) {
        if (FirstPersonObjects* arms = m_firstPersonObjects.Get()) {
            Engine::Transform& t = arms->GetTransform();
            t.SetLocalPosition(perspective->SpawnData().m_FirstPersonHandsPosition);
            t.SetLocalRotation(Engine::Math::Euler(perspective->SpawnData().m_FirstPersonHandsRotation));
        }
    }
    if (updatePosition) {
        itemObject.GetTransform().SetLocalPosition(position);
        itemObject.GetTransform().SetLocalRotation(Engine::Math::Euler(rotation));
    }
}

Engine::Transform* CharacterItemHandler::GetSpawnParent(int slotId, const ItemModel* itemModel) const
{
    if (slotId < 0 || slotId >= SlotCount) {
        return nullptr;
    }
    ItemSlot* slot = FindSlot(slotId);
    if (!slot) {
        return nullptr;
    }
    if (Engine::Transform* parent = slot->GetItemParent(itemModel)) {
        return parent;
    }
    return &slot->GetTransform();
}

Engine::Transform* CharacterItemHandler::GetClipReloadParent(int slotId) const
{
    if (slotId < 0 || slotId >= SlotCount) {
        return nullptr;
    }
    ItemSlot* slot = FindSlot(slotId);
    return slot ? &slot->GetTransform() : nullptr;
}

void CharacterItemHandler::DropItem(int slotId)
{
    Engine::Log::Error("{}: dropping items is not implemented (slot {})", GetSceneObject().GetName(), slotId);
}

void CharacterItemHandler::OnPerspectiveChanged(bool isFirstPerson)
{
    m_isFirstPerson = isFirstPerson;
    HeldItem held[SlotCount];
    int slots[SlotCount];
    int count = 0;
    for (const auto& [id, entry] : m_items) {
        if (count < SlotCount) {
            held[count] = entry;
            slots[count++] = id;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (ActionItem* action = held[i].actionItem.Get()) {
            SetItemInSlot(held[i].item, *action, slots[i], true);
        }
    }
}

void CharacterItemHandler::OnCharacterSkinChanged(Character::CharacterSkin* skin)
{
    m_thirdPersonSlots.clear();
    m_firstPersonSlots.clear();
    if (skin) {
        CollectSlots(skin->GetSceneObject(), m_thirdPersonSlots);
        std::vector<ThirdPersonObject*> bodies;
        skin->GetSceneObject().GetComponentsInChildren(bodies);
        for (ThirdPersonObject* body : bodies) {
            body->Follow(GetSceneObject(), m_isFirstPerson);
        }
    }
    if (FirstPersonObjects* arms = m_firstPersonObjects.Get()) {
        CollectSlots(arms->GetSceneObject(), m_firstPersonSlots);
    }
}

} // namespace Controller::Items
