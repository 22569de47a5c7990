#include "../game/GameTestSupport.h"

#include "src/items/Inventory.h"
#include "src/items/ItemSlot.h"

#include "engine/diagnostics/AllocCounter.h"

#include <limits>
#include <memory>

using namespace Controller::Items;

namespace {

class InventoryTest : public GameTest::GameFixture {
protected:
    InventoryTest()
    {
        ammo = Engine::AssetStore::Main().Load<ItemModel>("Items/Ammo");
        ammoCopy = Engine::AssetStore::Main().Load<ItemModel>("Items/Copy/Ammo");
        grenade = Engine::AssetStore::Main().Load<ItemModel>("Items/Grenade");
        rifle = Engine::AssetStore::Main().Load<WeaponModel>("Weapons/Rifle");
        inventory = &world.CreateObject("Carrier").AddComponent<CharacterInventory>();
        inventory->OnItemAdded.Add(Engine::Delegate<std::shared_ptr<Item>>::FromCallable(onAdded));
        inventory->OnItemRemoved.Add(Engine::Delegate<std::shared_ptr<Item>>::FromCallable(onRemoved));
    }

    std::vector<int> Amounts() const
    {
        std::vector<int> amounts;
        for (const auto& item : inventory->Items()) {
            amounts.push_back(item->Amount());
        }
        return amounts;
    }

    const ItemModel* ammo = nullptr;
    const ItemModel* ammoCopy = nullptr;
    const ItemModel* grenade = nullptr;
    const WeaponModel* rifle = nullptr;
    CharacterInventory* inventory = nullptr;
    int added = 0;
    int removed = 0;
    std::function<void(const std::shared_ptr<Item>&)> onAdded = [this](const std::shared_ptr<Item>&) { ++added; };
    std::function<void(const std::shared_ptr<Item>&)> onRemoved = [this](const std::shared_ptr<Item>&) { ++removed; };
};

} // namespace

TEST_F(InventoryTest, FixtureModelsLoad)
{
    ASSERT_NE(ammo, nullptr);
    ASSERT_NE(ammoCopy, nullptr);
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->MaxStackSize(), 1);
    EXPECT_EQ(rifle->Title(), "Rifle");
}

TEST_F(InventoryTest, AddingSplitsIntoStacksThenTopsUpWithoutNewStacks)
{
    EXPECT_EQ(inventory->TryAddItem(ammo, 7), 0);
    EXPECT_EQ(Amounts(), (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(added, 3);
    for (const auto& item : inventory->Items()) {
        EXPECT_EQ(item->Inventory(), inventory);
        EXPECT_EQ(item->Charged(), 0);
    }

    EXPECT_EQ(inventory->TryAddItem(ammo, 2), 0);
    EXPECT_EQ(Amounts(), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(added, 3);   // topping up raises nothing

    EXPECT_EQ(inventory->GetItemModelCount(ammo), 9);
}

TEST_F(InventoryTest, RoomRunsOutAtTwentyStacks)
{
    struct Case {
        int heldStacks;
        int amount;
        int expectedLeft;
        int expectedStacks;
    };
    // 19 stacks held: room for one stack of 4 out of 10; 20 held: nothing fits.
    const Case cases[] = {{19, 10, 6, 20}, {20, 10, 10, 20}, {20, 0, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heldStacks << " stacks, adding " << c.amount);
        ASSERT_TRUE(inventory->ClearItems());
        for (int i = 0; i < c.heldStacks; ++i) {
            inventory->AddItem(ammo, 3);   // full stacks of another kind
        }
        EXPECT_EQ(inventory->TryAddItem(grenade, c.amount), c.expectedLeft);
        EXPECT_EQ(static_cast<int>(inventory->Items().size()), c.expectedStacks);
        if (c.heldStacks == 19) {
            EXPECT_EQ(inventory->Items().back()->Amount(), 4);
        }
    }
}

TEST_F(InventoryTest, RemovingAnAmountEmptiesStacksInOrder)
{
    inventory->AddItem(ammo, 3);
    inventory->AddItem(grenade, 2);
    inventory->AddItem(ammo, 2);
    const std::shared_ptr<Item> second = inventory->Items()[2];

    EXPECT_TRUE(inventory->TryRemoveItemModelAmount(ammo, 4));
    ASSERT_EQ(inventory->Items().size(), 2u);
    EXPECT_EQ(inventory->Items()[1], second);
    EXPECT_EQ(second->Amount(), 1);
    EXPECT_EQ(removed, 1);

    // More than is carried: everything of the kind goes, and the answer is false.
    EXPECT_FALSE(inventory->TryRemoveItemModelAmount(ammo, 6));
    EXPECT_EQ(inventory->GetItemModelCount(ammo), 0);
    EXPECT_FALSE(inventory->HasItem(ammo));
    ASSERT_EQ(inventory->Items().size(), 1u);
    EXPECT_EQ(inventory->Items()[0]->Model(), grenade);
}

TEST_F(InventoryTest, KindIsTheAssetNameButSlotsMatchTheAssetItself)
{
    inventory->TryAddItem(ammo, 2);
    // A model with the same asset name tops up, counts and removes as the same kind.
    EXPECT_EQ(inventory->TryAddItem(ammoCopy, 1), 0);
    EXPECT_EQ(inventory->Items().size(), 1u);
    EXPECT_EQ(inventory->GetItemModelCount(ammoCopy), 3);
    EXPECT_NE(inventory->TryGetItem(ammoCopy), nullptr);
    EXPECT_TRUE(inventory->TryRemoveItemModelAmount(ammoCopy, 3));
    EXPECT_TRUE(inventory->Items().empty());

    Engine::SceneObject& slotObject = world.CreateObject("Hand");
    slotObject.SetActive(false);
    auto& slot = slotObject.AddComponent<ItemSlot>();
    Engine::SceneObject& mount = world.CreateObject("AmmoMount", &slotObject.GetTransform());
    mount.AddComponent<ItemModelParent>().m_ItemModel = ammo;
    slotObject.SetActive(true);
    EXPECT_EQ(slot.GetItemParent(ammo), &mount.GetTransform());
    EXPECT_EQ(slot.GetItemParent(ammoCopy), nullptr);
    EXPECT_EQ(slot.GetItemParent(grenade), nullptr);
}

TEST_F(InventoryTest, CountsSlotsAndStacksWithNothingHeld)
{
    EXPECT_TRUE(inventory->ClearItems());   // empty: true
    EXPECT_EQ(removed, 0);
    EXPECT_FALSE(inventory->HasItem(ammo));
    EXPECT_EQ(inventory->TryGetItem(ammo), nullptr);

    inventory->AddItem(ammo, 0);   // a stack of nothing, added without checks
    EXPECT_FALSE(inventory->HasItem(ammo));
    inventory->TryAddItem(grenade, 5);
    inventory->TryAddItem(rifle, 1);

    std::vector<std::shared_ptr<Item>> slot1;
    inventory->GetItemsWithSlot(1, slot1);
    ASSERT_EQ(slot1.size(), 2u);
    EXPECT_EQ(slot1[0]->Amount(), 4);
    EXPECT_EQ(slot1[1]->Amount(), 1);

    EXPECT_FALSE(inventory->TryRemoveItem(std::make_shared<Item>(inventory, ammo, 1)));
    const int before = removed;
    EXPECT_TRUE(inventory->ClearItems());
    EXPECT_EQ(removed - before, 4);
    EXPECT_TRUE(inventory->Items().empty());
}

TEST_F(InventoryTest, StartContentsAndBadAmountsLoseNothing)
{
    inventory->m_PreAddedItems.resize(2);
    inventory->m_PreAddedItems[0].m_ItemModel = ammo;
    inventory->m_PreAddedItems[0].m_Amount = 4;
    inventory->m_PreAddedItems[1].m_ItemModel = rifle;
    inventory->m_PreAddedItems[1].m_Amount = 1;
    inventory->Initialize();
    EXPECT_EQ(Amounts(), (std::vector<int>{3, 1, 1}));

    // A negative amount neither adds nor takes anything away from a partial stack, and
    // removing a negative amount takes nothing (rather than growing the first stack).
    EXPECT_EQ(inventory->TryAddItem(ammo, -2), 0);
    EXPECT_EQ(inventory->GetItemModelCount(ammo), 4);
    EXPECT_TRUE(inventory->TryRemoveItemModelAmount(ammo, -2));
    EXPECT_EQ(Amounts(), (std::vector<int>{3, 1, 1}));

    // A model authored with a stack size of 0 holds one per stack instead of dividing by zero.
    const ItemModel* broken = Engine::AssetStore::Main().Load<ItemModel>("Items/Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(inventory->TryAddItem(broken, 2), 0);
    EXPECT_EQ(inventory->GetItemModelCount(broken), 2);
    EXPECT_EQ(inventory->Items().size(), 5u);

    // The largest amount tops up the partial stack, fills the 15 free stacks and hands back
    // the rest, without overflowing on the way.
    const int most = std::numeric_limits<int>::max();
    EXPECT_EQ(inventory->TryAddItem(ammo, most), most - 2 - 15 * 3);
    EXPECT_EQ(inventory->Items().size(), 20u);
    EXPECT_EQ(inventory->GetItemModelCount(ammo), 4 + 2 + 15 * 3);
}

TEST_F(InventoryTest, KeptStacksComeBackAsNewOnlyOnceNobodyHoldsThem)
{
    // A round's choice: clear, add one weapon. Someone else (a put-away weapon) keeps the stack
    // of an earlier round; that one must stay as it was.
    inventory->KeepStacks(2);
    inventory->TryAddItem(rifle, 1);
    const std::shared_ptr<Item> held = inventory->Items()[0];
    held->ChangeCharged(7);
    inventory->ClearItems();

    const std::uint64_t before = AllocCounter::Count();
    inventory->TryAddItem(grenade, 2);
    const Item* second = inventory->Items()[0].get();
    inventory->ClearItems();
    inventory->TryAddItem(ammo, 3);   // the grenade's stack is free again
    EXPECT_EQ(AllocCounter::Count() - before, 0u);

    EXPECT_NE(second, held.get());
    EXPECT_EQ(inventory->Items()[0].get(), second);
    EXPECT_EQ(held->Model(), rifle);
    EXPECT_EQ(held->Charged(), 7);
    const Item& reused = *inventory->Items()[0];
    EXPECT_EQ(reused.Model(), ammo);
    EXPECT_EQ(reused.Amount(), 3);
    EXPECT_EQ(reused.Charged(), 0);
    EXPECT_EQ(reused.Inventory(), inventory);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(removed, 2);
}
