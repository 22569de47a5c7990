/*
 * Hangs item clones on the character's hand slots and takes them off again. EquipItem puts away
 * what is held, gets a clone from TakeClone, places it with SetItemInSlot, equips its action items
 * and raises the event. UnequipItem runs the other way and hands the clone to Park, where
 * TakeClone finds it next time. The slot maps are rebuilt on a skin change, and the view flag
 * picks which of them is used. Equip and unequip both refill m_actionScratch, so its contents do
 * not outlast either call.
 */
#include "src/weapons/CharacterItemHandler.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/AnimatorParameters.h"
#include "src/core/EventHandler.h"
#include "src/core/LayerManager.h"
#include "src/items/Inventory.h"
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

#include <algorithm>
#include <utility>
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
    // A null monitor or an id outside the animator's own slot range is skipped silently. The state
    // returns to 0 with each change of item id, so the previous item's state does not carry over.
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
    // Starts one delay in the past so that the first equip is not held back: with 0.35, an equip
    // at time 0 tests 0 < -0.35 + 0.35, which is false.
    m_lastEquipTime = -static_cast<double>(m_EquipDelay);
    m_items.reserve(SlotCount);
    m_parked.reserve(ParkedReserve);
    m_actionScratch.reserve(ParkedReserve);
    if (BaseCharacter* character = m_character.Get()) {
        character->AttachItemHandler(this);
        // Only the local player's character takes the saved view; any other starts in third person
        // until OnPerspectiveChanged says otherwise.
        if (character == Character::PlayerCharacter::Local()) {
            m_isFirstPerson = AnimatorMonitor::IsFirstPersonSaved();
        }
    }
    m_subscriptions.Add(self, CharacterEvents::OnCharacterSkinChanged,
                        Corekit::Bind<&CharacterItemHandler::OnCharacterSkinChanged>(this));
    m_subscriptions.Add(self, CharacterEvents::OnPerspectiveChanged,
                        Corekit::Bind<&CharacterItemHandler::OnPerspectiveChanged>(this));
    m_subscriptions.Add(Events::OnMatchStarted, Corekit::Bind<&CharacterItemHandler::PrepareInventory>(this));
}

void CharacterItemHandler::PrepareInventory()
{
    // Two stacks of one model yield one clone, since PrepareItem skips a template that is already
    // parked or held.
    if (const Inventory* inventory = GetSceneObject().GetComponent<Inventory>()) {
        for (const std::shared_ptr<Item>& stack : inventory->Items()) {
            if (stack && stack->Model()) {
                PrepareItem(*stack->Model());
            }
        }
    }
    // A slot of either view holds its item and, for a moment in a reload, the other hand's clip.
    for (const SlotMap* slots : {&m_firstPersonSlots, &m_thirdPersonSlots}) {
        for (const auto& [id, ref] : *slots) {
            if (ItemSlot* slot = ref.Get()) {
                Engine::Transform& t = slot->GetTransform();
                t.ReserveChildren(static_cast<std::size_t>(t.GetChildCount()) + 2);
            }
        }
    }
}

void CharacterItemHandler::OnDestroy()
{
    m_subscriptions.Clear();
    if (BaseCharacter* character = m_character.Get(); character && character->ItemHandler<Engine::Component>() == this) {
        character->AttachItemHandler(nullptr);
    }
}

CharacterItemHandler::HeldItems::iterator CharacterItemHandler::FindHeld(int slotId)
{
    // Reuses the const search and turns its result into a mutable iterator by its distance from
    // the start. A miss gives a distance of size(), which is end().
    const auto found = std::as_const(*this).FindHeld(slotId);
    return m_items.begin() + (found - m_items.cbegin());
}

CharacterItemHandler::HeldItems::const_iterator CharacterItemHandler::FindHeld(int slotId) const
{
    return std::find_if(m_items.begin(), m_items.end(), [slotId](const auto& entry) { return entry.first == slotId; });
}

ActionItem* CharacterItemHandler::HeldActionItem(int slotId) const
{
    auto it = FindHeld(slotId);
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
    auto it = FindHeld(slotId);
    // Only the model is compared, so a second stack of the held model is refused as well. An entry
    // without a stack counts as free.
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
    // After an equip at 10.0 s with a delay of 0.35 s, calls before 10.35 s are refused. The time
    // is stamped only at the end of a successful equip, so a refused call does not lengthen the
    // wait.
    if (Engine::Time::Now() < m_lastEquipTime + m_EquipDelay) {
        return false;
    }
    // The ids are copied because UnequipItem erases from m_items, which would invalidate the
    // iterators of a loop over it. The same pass asks every held slot, not just the target, before
    // anything is put away, so a refusal in this loop leaves both hands as they were.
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
        // Every held slot is emptied, not only the target: equipping into slot 1 also puts away
        // the item in slot 0.
        UnequipItem(occupied[i], false, false);
    }

    const Engine::SceneObject* prototype = item->Model()->PerspectiveItemTemplate().Get();
    if (!prototype) {
        Engine::Log::Error("Can't equip not perspective item. PerspectiveItemTemplate is null.");
        return false;
    }
    BaseCharacter* character = m_character.Get();
    if (!character) {
        return false;
    }
    Engine::SceneObject* clone = TakeClone(*prototype);
    if (!clone) {
        return false;
    }
    ActionItem* actionItem = clone->GetComponent<ActionItem>();
    SetItemInSlot(item, *actionItem, slotId, true);
    // SetItemInSlot creates a new entry without a template, so it is filled in here. UnequipItem
    // passes this pointer to Park, and TakeClone matches on it.
    FindHeld(slotId)->second.prototype = prototype;
    // Left under the inactive park, the clone would stay inactive although it counts as held.
    if (clone->GetTransform().GetParent() == &ParkTransform()) {
        clone->GetTransform().SetParent(nullptr, false);   // no skin to hang it on (logged)
    }
    const PerspectiveItem* perspective = actionItem->GetPerspectiveItem();
    SetSlotParameters(character->Monitor(), slotId, perspective ? perspective->AnimationId() : 0);

    m_actionScratch.clear();
    clone->GetComponents(m_actionScratch);
    // The action items are equipped once the clone has been placed, and the event follows all of
    // them, so listeners see a fully equipped item.
    for (ActionItem* action : m_actionScratch) {
        action->Equip(*character, item, item->Model());
    }
    m_lastEquipTime = Engine::Time::Now();
    Corekit::EventHandler::Execute(character->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem, item,
                                   actionItem, slotId, true);
    return true;
}

bool CharacterItemHandler::UnequipItem(int slotId, bool force, bool dropItem)
{
    auto it = FindHeld(slotId);
    if (it == m_items.end()) {
        return false;
    }
    ActionItem* held = it->second.actionItem.Get();
    m_actionScratch.clear();
    if (held) {
        held->GetSceneObject().GetComponents(m_actionScratch);
    }
    // All action items are asked before any is unequipped, so one refusal leaves the others
    // equipped. Force skips the asking.
    if (!force) {
        for (const ActionItem* action : m_actionScratch) {
            if (!action->CanUnequip()) {
                return false;
            }
        }
    }
    for (ActionItem* action : m_actionScratch) {
        action->Unequip();
    }
    if (dropItem) {
        DropItem(slotId);
    }
    // Parking comes before the event, so listeners receive an action item whose clone already sits
    // under the inactive park.
    if (held) {
        Park(held->GetSceneObject(), it->second.prototype);
    }
    if (BaseCharacter* character = m_character.Get()) {
        const std::shared_ptr<Item> stack = it->second.item;   // the entry may move during the event
        SetSlotParameters(character->Monitor(), slotId, 0);
        Corekit::EventHandler::Execute(character->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem,
                                       stack, held, slotId, false);
    }
    // Searched again because a listener may have changed m_items, which can invalidate the earlier
    // iterator.
    if (auto entry = FindHeld(slotId); entry != m_items.end()) {
        m_items.erase(entry);
    }
    return true;
}

void CharacterItemHandler::SetItemInSlot(const std::shared_ptr<Item>& item, ActionItem& actionItem, int slotId,
                                         bool updatePosition)
{
    if (auto held = FindHeld(slotId); held != m_items.end()) {
        held->second.item = item;
        held->second.actionItem = &actionItem;
    } else {
        // Inserting before the first larger id keeps the list ascending: with slot 1 held, slot 0
        // goes in front of it.
        auto at = std::find_if(m_items.begin(), m_items.end(), [slotId](const auto& entry) { return entry.first > slotId; });
        m_items.insert(at, {slotId, HeldItem{item, &actionItem}});
    }
    PerspectiveItem* perspective = actionItem.GetPerspectiveItem();
    Engine::SceneObject& itemObject = perspective ? perspective->GetSceneObject() : actionItem.GetSceneObject();
    itemObject.SetLayerRecursively(m_isFirstPerson ? LayerManager::OverlayLayer : LayerManager::DefaultLayer);

    Engine::Vec3 position(0.0f);
    Engine::Vec3 rotation(0.0f);
    BaseCharacter* character = m_character.Get();
    const Character::CharacterSkinHandler* skins = character ? character->SkinHandler() : nullptr;
    // Without a skin the parent is left alone and the offsets stay zero. The log names the
    // character, or this object when there is no character.
    if (skins && skins->CurrentSkin()) {
        if (perspective) {
            position = perspective->SpawnData().m_LocalSpawnPosition;
            rotation = perspective->SpawnData().m_LocalSpawnRotation;
        }
        itemObject.GetTransform().SetParent(GetSpawnParent(slotId, item ? item->Model() : nullptr), false);
    } else {
        Engine::Log::Error("Skin of {} is null!", character ? character->GetSceneObject().GetName() : GetSceneObject().GetName());
    }
    // In first person the arms as a whole move to this item's offsets, so the item placed last
    // decides where they sit.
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

// Unlike GetSpawnParent, this does not ask the slot for a model's own parent, so the result does
// not depend on the item held.
Engine::Transform* CharacterItemHandler::GetClipReloadParent(int slotId) const
{
    if (slotId < 0 || slotId >= SlotCount) {
        return nullptr;
    }
    ItemSlot* slot = FindSlot(slotId);
    return slot ? &slot->GetTransform() : nullptr;
}

void CharacterItemHandler::PrepareItem(const ItemModel& model)
{
    const Engine::SceneObject* prototype = model.PerspectiveItemTemplate().Get();
    if (!prototype) {
        return;
    }
    for (const auto& [slot, held] : m_items) {
        // An entry whose action item is gone does not count, so a destroyed clone can be replaced
        // by a new one.
        if (held.prototype == prototype && held.actionItem.Get()) {
            return;
        }
    }
    for (const ParkedClone& parked : m_parked) {
        if (parked.prototype == prototype && parked.clone.Get()) {
            return;
        }
    }
    Engine::SceneObject& clone = Engine::World::Current().Instantiate(*prototype, &ParkTransform());
    if (!clone.GetComponent<ActionItem>()) {
        Engine::Log::Error("{}: the perspective item has no ActionItem", clone.GetName());
        Engine::World::Current().DestroyImmediate(clone);
        return;
    }
    m_parked.push_back({prototype, &clone});
}

Engine::SceneObject* CharacterItemHandler::TakeClone(const Engine::SceneObject& prototype)
{
    for (auto it = m_parked.begin(); it != m_parked.end(); ++it) {
        Engine::SceneObject* parked = it->clone.Get();
        // Entries whose clone is gone are passed over. Erasing the match keeps one clone from
        // being handed out twice.
        if (it->prototype == &prototype && parked) {
            m_parked.erase(it);
            return parked;
        }
    }
    // Not prepared: cloned now, under the (inactive) park so that it comes alive on its slot.
    Engine::SceneObject& clone = Engine::World::Current().Instantiate(prototype, &ParkTransform());
    if (!clone.GetComponent<ActionItem>()) {
        Engine::Log::Error("{}: the perspective item has no ActionItem", clone.GetName());
        Engine::World::Current().DestroyImmediate(clone);
        return nullptr;
    }
    return &clone;
}

void CharacterItemHandler::Park(Engine::SceneObject& clone, const Engine::SceneObject* prototype)
{
    clone.GetTransform().SetParent(&ParkTransform(), false);
    m_parked.push_back({prototype, &clone});
}

Engine::Transform& CharacterItemHandler::ParkTransform()
{
    // Made on first use, and again if the earlier object is gone. It is a child of this object.
    if (!m_park.Get()) {
        Engine::SceneObject& park = Engine::World::Current().CreateObject("Parked Items", &GetTransform());
        park.SetActive(false);
        m_park = &park;
    }
    return m_park->GetTransform();
}

void CharacterItemHandler::DropItem(int slotId)
{
    Engine::Log::Error("{}: dropping items is not implemented (slot {})", GetSceneObject().GetName(), slotId);
}

void CharacterItemHandler::OnPerspectiveChanged(bool isFirstPerson)
{
    // Set first, because SetItemInSlot picks the layer and the slot map by this flag.
    m_isFirstPerson = isFirstPerson;
    // Works on copies, so the calls below do not depend on iterators into m_items, and the copied
    // pointers keep the stacks alive meanwhile.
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
    // Both maps are emptied even for a null skin, which leaves no third-person slots. The arms do
    // not belong to the skin, so their slots are gathered again either way.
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
