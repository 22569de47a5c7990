/*
 * Stores carried items as shared stacks and keeps their amounts within the stack and slot limits.
 * Adding fills stacks of the same kind first and then appends new ones through AddItem, which
 * takes a spare from the kept pool when one is free. Removing by amount lowers the stacks first
 * and then drops the empty ones through TryRemoveItem. Listeners hear only of stacks that appear
 * or disappear; a change of amount within a stack raises no event.
 */
#include "src/items/Inventory.h"

#include <algorithm>
#include <cmath>

namespace Controller::Items {

namespace {
// A stack without a model matches nothing, so callers may use the stack's model after a true
// result.
bool IsOfKind(const Item& item, const ItemModel& model)
{
    return item.Model() && item.Model()->IsSameKind(model);
}
} // namespace

// The type is written in full because inside Item the plain name Inventory means the member
// function.
Item::Item(Controller::Items::Inventory* inventory, const ItemModel* model, int amount)
    : m_inventory(inventory ? inventory->GetHandle() : Engine::Handle{}), m_model(model), m_amount(amount)
{
}

Inventory* Item::Inventory() const
{
    return static_cast<Controller::Items::Inventory*>(Engine::HandleTable::Resolve(m_inventory));
}

// The stack keeps a plain pointer to this model, so the model must outlive it.
std::shared_ptr<Item> ItemModel::CreateItem(Inventory* inventory, int amount) const
{
    return std::make_shared<Item>(inventory, this, amount);
}

// Entries go through TryAddItem and so share stacks where they can. A second call would add them
// all again.
void Inventory::Initialize()
{
    for (const ItemModelAmount& entry : m_PreAddedItems) {
        if (entry.ItemModel()) {
            TryAddItem(entry.ItemModel(), entry.Amount());
        }
    }
}

int Inventory::TryAddItem(const ItemModel* model, int amount)
{
    if (!model || amount <= 0) {
        // With no model the whole amount comes back as not stored; a negative amount counts as 0.
        return std::max(amount, 0);
    }
    // A model authored with a stack size below 1 would never store anything and divide by zero
    // below; it holds one per stack instead.
    const int maxStack = std::max(model->MaxStackSize(), 1);

    for (const std::shared_ptr<Item>& stack : m_items) {
        if (!IsOfKind(*stack, *model)) {
            continue;
        }
        // The stack's own model sets its limit, because a model of the same kind can be another
        // asset with another stack size.
        const int stackMax = std::max(stack->Model()->MaxStackSize(), 1);
        // "Everything fits" is amount <= room, written so that a huge amount cannot overflow.
        const int room = std::max(stackMax - stack->Amount(), 0);
        const int put = std::min(amount, room);
        stack->ChangeAmount(stack->Amount() + put);
        amount -= put;
        if (amount == 0) {
            return 0;
        }
    }

    const int stacks = static_cast<int>(m_items.size());
    if (stacks >= MaxSlotsCount) {
        return amount;
    }
    // For example, with a stack size of 30, adding 75 to a stack of 20 puts 10 there and leaves
    // 65. That needs 3 new stacks, holding 30, 30 and 5.
    const int needed = static_cast<int>(std::ceil(static_cast<double>(amount) / maxStack));
    const int free = MaxSlotsCount - stacks;
    if (needed > free) {
        for (int i = 0; i < free; ++i) {
            AddItem(model, maxStack);
        }
        // More stacks needed than free means maxStack * free is below amount, so the product
        // cannot overflow. With 65 left, a stack size of 30 and 2 free slots, 60 are stored and 5
        // returned.
        return amount - maxStack * free;
    }
    for (int i = 0; i < needed; ++i) {
        if (amount < maxStack) {
            AddItem(model, amount);
            amount = 0;
        } else {
            AddItem(model, maxStack);
            amount -= maxStack;
        }
    }
    return 0;
}

void Inventory::AddItem(const ItemModel* model, int amount)
{
    if (!model) {
        return;
    }
    std::shared_ptr<Item> stack = NewStack(model, amount);
    m_items.push_back(stack);
    // The stack is already in the list here, so listeners find it in Items().
    OnItemAdded.Invoke(stack);
}

std::shared_ptr<Item> Inventory::NewStack(const ItemModel* model, int amount)
{
    for (const std::shared_ptr<Item>& kept : m_keptStacks) {
        // A count of 1 means only the pool holds the stack. Handing it out raises the count, so it
        // is passed over until every other holder lets go. The whole Item is overwritten, which
        // also sets the loaded rounds back to 0.
        if (kept.use_count() == 1) {
            *kept = Item(this, model, amount);
            return kept;
        }
    }
    return model->CreateItem(this, amount);
}

void Inventory::KeepStacks(std::size_t count)
{
    m_keptStacks.reserve(count);
    while (m_keptStacks.size() < count) {
        // Placeholders have no model and stay outside m_items until NewStack fills them in.
        m_keptStacks.push_back(std::make_shared<Item>(this, nullptr, 0));
    }
}

bool Inventory::TryRemoveItem(const std::shared_ptr<Item>& item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (!item || it == m_items.end()) {
        return false;
    }
    // Keep the stack alive for the listeners even if the caller passed the list's own pointer.
    std::shared_ptr<Item> removed = *it;
    // Erased before the event, so listeners see the inventory without the stack.
    m_items.erase(it);
    OnItemRemoved.Invoke(removed);
    return true;
}

bool Inventory::TryRemoveItemModelAmount(const ItemModel* model, int amount)
{
    // Nothing asked, nothing taken: a negative amount would otherwise grow the first stack.
    if (amount <= 0) {
        return true;
    }
    if (!model) {
        return false;
    }
    // Empty stacks are collected first because TryRemoveItem erases from m_items, which would
    // invalidate the loop over it. Taking 40 from stacks of 30, 5 and 30 removes the first two and
    // leaves 25 in the third.
    std::vector<std::shared_ptr<Item>> emptied;
    for (const std::shared_ptr<Item>& stack : m_items) {
        if (IsOfKind(*stack, *model)) {
            const int take = std::min(amount, stack->Amount());
            stack->ChangeAmount(stack->Amount() - take);
            if (stack->Amount() <= 0) {
                emptied.push_back(stack);
            }
            amount -= take;
        }
        if (amount <= 0) {
            break;
        }
    }
    for (const std::shared_ptr<Item>& stack : emptied) {
        TryRemoveItem(stack);
    }
    return amount <= 0;
}

bool Inventory::ClearItems()
{
    // Front first, as many as there were: a listener may add stacks meanwhile, which stay.
    for (std::size_t left = m_items.size(); left > 0 && !m_items.empty(); --left) {
        const std::shared_ptr<Item> stack = m_items.front();
        if (!TryRemoveItem(stack)) {
            return false;
        }
    }
    return true;
}

void Inventory::GetItemsWithSlot(int slotId, std::vector<std::shared_ptr<Item>>& out) const
{
    for (const std::shared_ptr<Item>& stack : m_items) {
        if (stack->Model() && stack->Model()->SlotId() == slotId) {
            out.push_back(stack);
        }
    }
}

int Inventory::GetItemModelCount(const ItemModel* model) const
{
    int count = 0;
    if (!model) {
        return 0;
    }
    for (const std::shared_ptr<Item>& stack : m_items) {
        if (IsOfKind(*stack, *model)) {
            count += stack->Amount();
        }
    }
    return count;
}

// Stricter than TryGetItem, which also returns a stack whose amount is 0.
bool Inventory::HasItem(const ItemModel* model) const
{
    if (!model) {
        return false;
    }
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const std::shared_ptr<Item>& s) { return IsOfKind(*s, *model) && s->Amount() > 0; });
}

std::shared_ptr<Item> Inventory::TryGetItem(const ItemModel* model) const
{
    if (!model) {
        return nullptr;
    }
    for (const std::shared_ptr<Item>& stack : m_items) {
        if (IsOfKind(*stack, *model)) {
            return stack;
        }
    }
    return nullptr;
}

} // namespace Controller::Items
