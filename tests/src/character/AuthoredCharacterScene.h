#pragma once
// A physics, animation and input world with the real assets, for tests of the authored character
// templates and skins: spawn a template dressed in a skin, step whole seconds.
#include "../game/GameTestSupport.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace TestSupport {

class AuthoredCharacterScene : public ::testing::Test {
protected:
    AuthoredCharacterScene() : store(FIVEFOLD_ASSETS_DIR)
    {
        GameTest::RegisterAllTypes();
        world.AddSystem(animation);
        world.AddSystem(input);
        input.LoadLayouts(store);
    }
    ~AuthoredCharacterScene() override
    {
        world.RemoveSystem(input);
        world.RemoveSystem(animation);
    }

    Engine::SceneObject& Box(const Engine::Vec3& center, const Engine::Vec3& size)
    {
        Engine::SceneObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(center);
        o.AddComponent<Engine::BoxCollider>().SetSize(size);
        return o;
    }
    // The template at `at`, wearing a fresh copy of the skin model.
    Controller::Character::BaseCharacter& Spawn(const char* path, const Engine::Vec3& at,
                                                const char* skin = "Skins/Models/BlueTrooper")
    {
        const Engine::Template* t = store.LoadTemplate(path);
        EXPECT_NE(t, nullptr);
        auto* character = world.Instantiate(t->GetRoot(), at, Engine::Quat(1, 0, 0, 0))
                              .GetComponent<Controller::Character::BaseCharacter>();
        const Engine::Template* model = store.LoadTemplate(skin);
        character->SkinHandler()->SetSkin(
            world.Instantiate(model->GetRoot()).GetComponent<Controller::Character::CharacterSkin>());
        return *character;
    }
    void Seconds(float s)
    {
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) {
            world.Step(1.0f / 60.0f);
        }
    }

    Engine::World world;
    Engine::PhysicsWorld physics{world};
    Engine::AnimationSystem animation;
    Engine::Input input;
    Engine::AssetStore store;
};

} // namespace TestSupport
