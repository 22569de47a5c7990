// One trigger pull at match scale: a shooter and nine bots in the 40 x 40 m arena, the bots
// standing in a file down the shooter's line of fire so that every ray crosses bodies and
// scenery. The argument is the rays per pull (a rifle's 1, a shotgun's 6). Only the pull is
// timed; between pulls the world runs a few frames (untimed) so that the flash and the bullet
// holes go back to the pool as in a match. Must not allocate once the pool holds as many effects
// as a steady fire keeps alive: the hits go into the weapon's fixed buffer.
#include "AllocReport.h"
#include "BenchArena.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/Health.h"
#include "src/items/Inventory.h"
#include "src/items/Item.h"
#include "src/setup/GameTypeSetup.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ShootableWeapon.h"
#include "src/weapons/ShootableWeaponModel.h"

#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;
using namespace Controller::Character;
using namespace Controller::Items;
using namespace Controller::Items::Weapons;

constexpr int CharacterCount = 10;

bool RegisterTypes()
{
    static const bool registered = (Setup::RegisterAllTypes(TypeRegistry::Get()), true);
    return registered;
}

struct FiringRange {
    bool registered = RegisterTypes();
    Log::ScopedCapture quiet;
    AssetStore store{FIVEFOLD_ASSETS_DIR};
    World world;
    PhysicsWorld physics{world};
    BaseCharacter* shooter = nullptr;

    BaseCharacter* Spawn(const Template& bot, const Template& skin, const Vec3& at, int actorId)
    {
        SceneObject& o = world.Instantiate(bot.GetRoot(), at, Math::Identity);
        auto* character = o.GetComponent<BaseCharacter>();
        character->PlaceAt(at, Math::Identity);
        character->Initialize(actorId);
        character->SkinHandler()->SetSkin(world.Instantiate(skin.GetRoot()).GetComponent<CharacterSkin>());
        return character;
    }
};

// rays: the pellets of one pull (the rifle's model, its FireCount set for the run).
void BM_Weapon_Fire(benchmark::State& state)
{
    FiringRange range;
    BenchArena::BuildArena(range.world);
    const Template* bot = range.store.LoadTemplate("Characters/Bot");
    const Template* skin = range.store.LoadTemplate("Skins/Models/RedTrooper");
    const auto* model = range.store.Load<ItemModel>("Weapons/Rifle");
    if (!bot || !skin || !model) {
        state.SkipWithError("the bot, skin or rifle did not load");
        return;
    }
    range.shooter = range.Spawn(*bot, *skin, Vec3(0.5f, 0.05f, -17.0f), 1);
    for (int i = 1; i < CharacterCount; ++i) {
        BaseCharacter* target = range.Spawn(*bot, *skin, Vec3(0.5f, 0.05f, -17.0f + 3.0f * static_cast<float>(i)), i + 1);
        target->Health()->m_MaxHealth = 1 << 30;   // nobody dies during the run
        target->Health()->Revive();
    }
    for (int i = 0; i < 60; ++i) {
        range.world.Step(Time::FixedDeltaTime());
    }
    auto* inventory = range.shooter->GetSceneObject().GetComponent<CharacterInventory>();
    inventory->TryAddItem(model, 1);
    if (!range.shooter->ItemHandler()->EquipItem(inventory->TryGetItem(model), 0)) {
        state.SkipWithError("the rifle could not be equipped");
        return;
    }
    auto* weapon = dynamic_cast<ShootableWeapon*>(range.shooter->ItemHandler()->HeldActionItem(0));
    auto* tuned = const_cast<ShootableWeaponModel*>(weapon->ShootableModel());
    tuned->m_FireCount = static_cast<int>(state.range(0));

    auto refill = [&] {
        if (weapon->ClipRemaining() == 0 && weapon->TryReload(true)) {
            weapon->Reload();
            weapon->OnItemReloadComplete(true);
        }
    };
    // A pull every four frames: the flash (0.05 s) is back before the next one.
    auto between = [&] {
        for (int i = 0; i < 4; ++i) {
            range.world.Step(Time::FixedDeltaTime());
        }
    };
    // Warm-up past the bullet holes' lifetime (8 s): the pool reaches what steady fire keeps out.
    for (int i = 0; i < 150; ++i) {
        weapon->Use();
        refill();
        between();
    }
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        weapon->Use();
        refill();
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    AllocCounter::Report(state, before);
    state.counters["characters"] = CharacterCount;
}
BENCHMARK(BM_Weapon_Fire)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

} // namespace
