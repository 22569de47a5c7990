#pragma once
// Small builders for animation tests: in-code clips and one-layer controllers, a world with
// the animation system, and receivers that record what they hear.
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Rig.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AnimTest {

using namespace Engine;

inline constexpr float Step = 0.1f;   // seconds per test frame

inline std::unique_ptr<AnimationClip> MakeClip(float length, bool loop)
{
    auto clip = std::make_unique<AnimationClip>();
    clip->m_Length = length;
    clip->m_Loop = loop;
    return clip;
}

inline void AddCurve(AnimationClip& clip, HumanBone bone, std::vector<std::pair<float, Vec3>> keys,
                     RotationInterpolation interpolation = RotationInterpolation::Slerp)
{
    BoneCurve curve;
    curve.m_Bone = bone;
    curve.m_Interpolation = interpolation;
    for (const auto& [t, e] : keys) {
        RotationKey k;
        k.m_Time = t;
        k.m_Euler = e;
        curve.m_Keys.push_back(k);
    }
    clip.m_Curves.push_back(std::move(curve));
}

// A clip that holds the hips at one yaw.
inline std::unique_ptr<AnimationClip> HipsPose(float length, bool loop, float yaw)
{
    auto clip = MakeClip(length, loop);
    AddCurve(*clip, HumanBone::Hips, {{0.0f, {0, yaw, 0}}});
    return clip;
}

inline void AddEvent(AnimationClip& clip, float time, std::string name)
{
    ClipEvent e;
    e.m_Time = time;
    e.m_Name = std::move(name);
    clip.m_Events.push_back(std::move(e));
}

inline void AddRootKey(AnimationClip& clip, float time, Vec3 position)
{
    PositionKey k;
    k.m_Time = time;
    k.m_Position = position;
    clip.m_RootMotion.push_back(k);
}

inline AnimatorState ClipState(std::string name, const AnimationClip* clip)
{
    AnimatorState s;
    s.m_Name = std::move(name);
    s.m_Clip = clip;
    return s;
}

inline std::unique_ptr<AnimatorController> OneLayer(std::vector<AnimatorState> states)
{
    auto c = std::make_unique<AnimatorController>();
    AnimatorLayer layer;
    layer.m_Name = "Base";
    layer.m_States = std::move(states);
    c->m_Layers.push_back(std::move(layer));
    return c;
}

inline void AddTrigger(AnimatorController& controller, std::string name)
{
    AnimatorParameter p;
    p.m_Name = std::move(name);
    p.m_Type = AnimatorParameterType::Trigger;
    controller.m_Parameters.push_back(std::move(p));
}

// A cross-fade to `destination` taken when `trigger` is set.
inline AnimatorTransition OnTrigger(std::string destination, std::string trigger, float duration)
{
    AnimatorTransition t;
    t.m_Destination = std::move(destination);
    t.m_Duration = duration;
    AnimatorCondition c;
    c.m_Parameter = std::move(trigger);
    c.m_Mode = AnimatorConditionMode::Trigger;
    t.m_Conditions.push_back(std::move(c));
    return t;
}

// Hears events and root motion; keeps the event names with the time they arrived.
class Listener : public Component, public IAnimationEventReceiver, public IRootMotionReceiver {
public:
    std::vector<std::pair<std::string, float>> events;
    int moves = 0;
    float clock = 0.0f;   // the test keeps it current
    void OnAnimationEvent(std::string_view name) override { events.emplace_back(std::string(name), clock); }
    void OnAnimatorMove() override { ++moves; }
    int Count(std::string_view name) const
    {
        int n = 0;
        for (const auto& e : events) {
            n += e.first == name ? 1 : 0;
        }
        return n;
    }
};

// A world with the animation system and every engine type registered.
struct Scene {
    Scene() { RegisterEngineTypes(TypeRegistry::Get()); world.AddSystem(system); }
    ~Scene() { world.RemoveSystem(system); }
    World world;
    AnimationSystem system;

    void Run(float seconds, float step = Step)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            world.Step(step);
        }
    }
};

// An animator on an object with a hips bone, playing `controller`, with a Listener beside it.
struct HipsCharacter {
    HipsCharacter(Scene& scene, const AnimatorController& controller)
    {
        AvatarBone bone;
        bone.m_Bone = HumanBone::Hips;
        bone.m_Name = "Hips";
        avatar.m_Bones.push_back(bone);
        object = &scene.world.CreateObject("Character");
        hips = &scene.world.CreateObject("Hips", &object->GetTransform());
        animator = &object->AddComponent<Animator>();
        animator->m_Controller = &controller;
        animator->m_Avatar = &avatar;
        listener = &object->AddComponent<Listener>();
    }
    HipsCharacter(const HipsCharacter&) = delete;   // the animator points at the avatar
    HipsCharacter& operator=(const HipsCharacter&) = delete;
    // Steps of `tick` (0.125 is exact in binary, so event times land on frame boundaries).
    void Run(Scene& scene, float seconds, float tick = 0.125f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += tick) {
            listener->clock += tick;
            scene.world.Step(tick);
        }
    }
    Avatar avatar;
    SceneObject* object = nullptr;
    SceneObject* hips = nullptr;
    Animator* animator = nullptr;
    Listener* listener = nullptr;
};

// A character posed by `controller` whose left arm (upper arm, forearm and hand, 1 m apart
// along +x from a hips bone 1 m up) a two-bone IK on a rig layer of `weight` reaches toward
// `target` (a child of the layer's object; place it after construction).
struct IkArmCharacter {
    IkArmCharacter(Scene& scene, const AnimatorController& controller, float weight)
    {
        character = &scene.world.CreateObject("Character");
        Transform* parent = &character->GetTransform();
        for (auto [bone, name] : {std::pair{HumanBone::Hips, "Hips"}, std::pair{HumanBone::LeftUpperArm, "Upper"},
                                  std::pair{HumanBone::LeftLowerArm, "Lower"}, std::pair{HumanBone::LeftHand, "Hand"}}) {
            AvatarBone entry;
            entry.m_Bone = bone;
            entry.m_Name = name;
            avatar.m_Bones.push_back(entry);
            parent = &scene.world.CreateObject(name, parent).GetTransform();
            parent->SetLocalPosition(chain.empty() ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
            chain.push_back(parent);
        }
        SceneObject& layerObject = scene.world.CreateObject("Rig", &character->GetTransform());
        layer = &layerObject.AddComponent<RigLayer>();
        layer->m_Weight = weight;
        target = &scene.world.CreateObject("Target", &layerObject.GetTransform()).GetTransform();
        TwoBoneIKConstraint& ik = layerObject.AddComponent<TwoBoneIKConstraint>();
        ik.m_Root = chain[1];
        ik.m_Mid = chain[2];
        ik.m_Tip = chain[3];
        ik.m_Target = target;
        Animator& animator = character->AddComponent<Animator>();
        animator.m_Controller = &controller;
        animator.m_Avatar = &avatar;
        character->AddComponent<RigBuilder>();
    }
    IkArmCharacter(const IkArmCharacter&) = delete;   // the animator points at the avatar
    IkArmCharacter& operator=(const IkArmCharacter&) = delete;
    Transform& Hand() const { return *chain[3]; }

    Avatar avatar;
    SceneObject* character = nullptr;
    std::vector<Transform*> chain;   // hips, upper arm, forearm, hand
    RigLayer* layer = nullptr;
    Transform* target = nullptr;
};

inline AssetStore& ShippedAssets()
{
    static AssetStore store(FIVEFOLD_ASSETS_DIR);
    return store;
}

} // namespace AnimTest
