// The weapon picked at the second round's preparation is drawn in first person, whether the
// player lived through the first round or died in it: its object is alive, on the overlay
// layer, hangs under the first-person camera's look source and sits in front of that camera,
// and the renderer walks both that camera and every mesh of the weapon and the arms (the
// overlay camera is switched off for the ragdoll view of a death and on again at revival).
#include "../game/GameAssetsMatch.h"

#include "src/camera/CameraController.h"
#include "src/character/CameraRig.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/core/LayerManager.h"
#include "src/items/ItemModel.h"
#include "src/ui/UIWeaponSelect.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/FirstPersonObjects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/EnabledList.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <string>
#include <vector>

using Controller::Character::PlayerCharacter;

namespace {

// The weapon string is used three ways: as the title looked up in the selection, as the expected
// name of the held object, and as part of the test's name.
struct PickCase {
    const char* weapon;
    bool diesInFirstRound;
};

class FirstPersonWeaponTest : public GameTest::GameAssetsMatch, public ::testing::WithParamInterface<PickCase> {};

// Climbs the parent chain starting at the parent, so a transform does not count as being under
// itself; reaching the root without a match gives false.
bool IsUnder(const Engine::Transform& child, const Engine::Transform& ancestor)
{
    for (const Engine::Transform* t = child.GetParent(); t; t = t->GetParent()) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

// Asks for exactly one entry, so a component registered twice fails just like a missing one.
template <typename T>
bool IsListed(const T* component)
{
    const std::vector<T*>& items = Engine::EnabledList<T>::Items();
    return std::count(items.begin(), items.end(), component) == 1;
}

// The meshes under `root` that the renderer would not walk.
std::vector<std::string> UnlistedMeshes(const Engine::SceneObject& root)
{
    std::vector<Engine::MeshRenderer*> meshes;
    root.GetComponentsInChildren(meshes);
    // Names are collected instead of a yes or no, so a failed comparison with the empty list
    // prints which meshes are left out.
    std::vector<std::string> unlisted;
    for (const Engine::MeshRenderer* mesh : meshes) {
        if (!IsListed(mesh)) {
            unlisted.push_back(mesh->GetSceneObject().GetName());
        }
    }
    return unlisted;
}

} // namespace

// Plays to the first round, kills the player in half of the cases, waits for the selection to come
// back and picks the weapon. The checks then follow what drawing needs: the overlay camera, the
// held object's state and layer, its place relative to the camera, and last its meshes.
TEST_P(FirstPersonWeaponTest, WeaponPickedAtThePreparationIsDrawnInFirstPerson)
{
    const PickCase& pick = GetParam();
    LoadBaseScene();
    ASSERT_TRUE(StepUntil([&] { return round != nullptr; }, 1200)) << "the weapon selection starts the first round";
    PlayerCharacter* player = PlayerCharacter::Local();
    ASSERT_NE(player, nullptr);
    if (pick.diesInFirstRound) {
        player->Health()->ApplyDamage(1000, player->GetTransform().GetPosition(), Engine::Vec3(0, 0, 1), nullptr,
                                      nullptr, {}, false);
        StepFrames(10);
        // Guards the case itself: with a player who survived the damage, the test would silently
        // repeat the one without a death.
        ASSERT_FALSE(player->Health()->IsAlive());
    }

    std::vector<UI::UIWeaponSelect*> screens;
    Engine::World::Current().FindObjectsOfType(screens, true);
    // Exactly one screen may exist, since the reference taken below is used both for the wait and
    // for the pick.
    ASSERT_EQ(screens.size(), 1u);
    UI::UIWeaponSelect& selection = *screens[0];
    // The limit is far larger than the one for the first round, because the rest of that round has
    // to play out before the next preparation.
    ASSERT_TRUE(StepUntil([&] { return selection.GetSceneObject().IsActiveSelf(); }, 20000))
        << "the second round's preparation shows the selection";
    const Controller::Items::WeaponModel* model = nullptr;
    for (const Controller::Items::WeaponModel* weapon : UI::UIWeaponSelect::SortedWeapons()) {
        if (weapon->Title() == pick.weapon) {
            model = weapon;
        }
    }
    ASSERT_NE(model, nullptr) << pick.weapon;
    selection.Select(model);
    // Gives the pick a few frames to reach the player's hands before anything is checked.
    StepFrames(5);

    // The cast yields null when there is no current rig or when it is of another type; the assert
    // stops the test before it is used.
    auto* camera = dynamic_cast<Controller::Camera::CameraController*>(Controller::Character::ICameraRig::Current());
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->IsFirstPersonView());
    const Engine::Camera* overlay = camera->FirstPersonCamera();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->IsActiveAndEnabled());
    // Being enabled and being in the list the renderer walks are checked separately, as one could
    // hold without the other.
    EXPECT_TRUE(IsListed(overlay)) << "the renderer draws the overlay camera";

    const Controller::Items::ActionItem* held = player->ItemHandler()->HeldActionItem(0);
    ASSERT_NE(held, nullptr);
    const Engine::SceneObject& item = held->GetSceneObject();
    EXPECT_EQ(item.GetName(), std::string(pick.weapon));
    EXPECT_TRUE(player->ItemHandler()->IsFirstPerson());
    EXPECT_TRUE(item.IsActiveInHierarchy());
    EXPECT_EQ(item.GetLayer(), Controller::Utils::LayerManager::OverlayLayer);
    // The layer has to match on both sides: the item sits on the overlay layer and this camera
    // includes that layer.
    EXPECT_TRUE(overlay->SeesLayer(item.GetLayer()));
    EXPECT_TRUE(IsUnder(item.GetTransform(), camera->GetTransform())) << "follows the look source";
    // In the camera's own space z is the distance ahead of it: an item 0.5 in front passes, while
    // one behind gives a negative z and fails the lower bound.
    const Engine::Vec3 seen = overlay->GetTransform().InverseTransformPoint(item.GetTransform().GetPosition());
    EXPECT_GT(seen.z, 0.1f) << "in front of the first-person camera";
    EXPECT_LT(seen.z, 2.0f);
    EXPECT_EQ(UnlistedMeshes(item), std::vector<std::string>{});
    // Searches upwards from the item, so the subtree checked below takes in the arms as well as
    // the weapon.
    const auto* arms = item.GetComponentInParent<Controller::Items::FirstPersonObjects>();
    ASSERT_NE(arms, nullptr);
    EXPECT_EQ(UnlistedMeshes(arms->GetSceneObject()), std::vector<std::string>{});
}

// Four weapons, each with and without a death in the first round, make eight cases.
INSTANTIATE_TEST_SUITE_P(EveryWeapon, FirstPersonWeaponTest,
                         ::testing::Values(PickCase{"Rifle", false}, PickCase{"Shotgun", false},
                                           PickCase{"Pistol", false}, PickCase{"Marksman", false},
                                           PickCase{"Rifle", true}, PickCase{"Shotgun", true},
                                           PickCase{"Pistol", true}, PickCase{"Marksman", true}),
                         [](const ::testing::TestParamInfo<PickCase>& info) {
                             // Gives names such as "Rifle" and "RifleAfterDeath". GoogleTest needs
                             // them unique and made of letters, digits and underscores, so the
                             // suffix keeps the two cases of a weapon apart, and a title with a
                             // space would not do here.
                             return std::string(info.param.weapon) + (info.param.diesInFirstRound ? "AfterDeath" : "");
                         });
