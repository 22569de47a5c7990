// Animation step for a crowd: N characters of the test model (22 bones, a two-layer controller
// with a 2D locomotion blend and an item layer, two hand IK constraints), parameters driven
// every frame the way locomotion and items drive them.
#include "AllocReport.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Rig.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Engine;

namespace {

const int Horizontal = Animator::StringToHash("Horizontal");
const int Forward = Animator::StringToHash("Forward");
const int IsMoving = Animator::StringToHash("IsMoving");
const int Slot0ItemId = Animator::StringToHash("Slot0ItemId");
const int Slot0ItemState = Animator::StringToHash("Slot0ItemState");
const int Slot0ItemStateChange = Animator::StringToHash("Slot0ItemStateChange");

class EventSink : public Component, public IAnimationEventReceiver, public IRootMotionReceiver {
public:
    int events = 0;
    Vec3 moved{0.0f};
    Animator* animator = nullptr;
    void OnAnimationEvent(std::string_view) override { benchmark::DoNotOptimize(++events); }
    void OnAnimatorMove() override { moved += animator->GetDeltaPosition(); }
};

// Locomotion input wanders; every character fires its item now and then.
void Drive(std::vector<Animator*>& animators, int frame, float dt)
{
    for (std::size_t i = 0; i < animators.size(); ++i) {
        Animator& a = *animators[i];
        const float phase = static_cast<float>(frame) * dt * 0.7f + static_cast<float>(i);
        a.SetFloat(Horizontal, std::sin(phase), 0.1f, dt);
        a.SetFloat(Forward, std::cos(phase * 0.6f), 0.1f, dt);
        a.SetBool(IsMoving, std::fabs(std::cos(phase * 0.2f)) > 0.2f);
        if ((frame + static_cast<int>(i)) % 45 == 0) {
            a.SetInteger(Slot0ItemState, 1);
            a.SetTrigger(Slot0ItemStateChange);
        }
    }
}

// N copies of the test model playing `controllerPath`, each holding item `itemId` in slot 0.
struct Crowd {
    AssetStore store{FIVEFOLD_ASSETS_DIR};
    World world;
    AnimationSystem animation;
    std::vector<Animator*> animators;

    bool Populate(int count, const char* controllerPath, int itemId)
    {
        RegisterEngineTypes(TypeRegistry::Get());
        const Template* model = store.LoadTemplate("Animation/Test/Character");
        const AnimatorController* controller = store.Load<AnimatorController>(controllerPath);
        if (!model || !controller) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            SceneObject& o = world.Instantiate(model->GetRoot(), Vec3(static_cast<float>(i % 10) * 2.0f, 0.0f,
                                                                      static_cast<float>(i / 10) * 2.0f),
                                               Quat(1, 0, 0, 0));
            Animator* a = o.GetComponent<Animator>();
            a->m_Controller = controller;
            a->SetInteger(Slot0ItemId, itemId);
            EventSink& sink = o.AddComponent<EventSink>();
            sink.animator = a;
            o.GetTransform().Find("HandsRig")->GetSceneObject().GetComponent<RigLayer>()->m_Weight = 1.0f;
            animators.push_back(a);
        }
        return true;
    }
};

} // namespace

static void BM_Animation_Evaluate(benchmark::State& state)
{
    Crowd crowd;
    if (!crowd.Populate(static_cast<int>(state.range(0)), "Animation/Test/BenchController", 7)) {
        state.SkipWithError("test model or controller missing");
        return;
    }
    constexpr float dt = 1.0f / 60.0f;
    int frame = 0;
    for (; frame < 240; ++frame) {   // bind, and visit the states once
        Drive(crowd.animators, frame, dt);
        crowd.animation.Evaluate(crowd.world, dt);
    }
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        Drive(crowd.animators, frame++, dt);
        crowd.animation.Evaluate(crowd.world, dt);
    }
    AllocCounter::Report(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Animation_Evaluate)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Ten characters on the game's own controller holding a rifle: standing (the base layer's idle
// clip under the item layer's hold, as a waiting match has them) or moving (the locomotion blend
// with damped parameters that change every frame, as a fight has them).
static void BM_Animation_ShippedCharacter(benchmark::State& state)
{
    Crowd crowd;
    if (!crowd.Populate(10, "Animation/Character/Controller", 1)) {
        state.SkipWithError("test model or the character controller missing");
        return;
    }
    const bool moving = state.range(0) != 0;
    constexpr float dt = 1.0f / 60.0f;
    int frame = 0;
    const auto step = [&] {
        for (std::size_t i = 0; i < crowd.animators.size(); ++i) {
            Animator& a = *crowd.animators[i];
            const float phase = static_cast<float>(frame) * dt * 0.7f + static_cast<float>(i);
            a.SetBool(IsMoving, moving);
            a.SetFloat(Horizontal, moving ? std::sin(phase) : 0.0f, 0.1f, dt);
            a.SetFloat(Forward, moving ? 1.0f + 0.5f * std::cos(phase * 0.6f) : 0.0f, 0.1f, dt);
        }
        crowd.animation.Evaluate(crowd.world, dt);
        ++frame;
    };
    for (int warm = 0; warm < 240; ++warm) {   // bind, settle into the state
        step();
    }
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        step();
    }
    AllocCounter::Report(state, before);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_Animation_ShippedCharacter)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
