#pragma once
// Animator: plays an AnimatorController on a humanoid model and exposes its parameters.
//
//   static constexpr int Forward = Animator::StringToHash("Forward");   // hash once
//   animator.SetFloat(Forward, input.y);
//   animator.SetFloat(Forward, input.y, 0.1f, dt);     // damped toward the value
//   animator.SetTrigger(Jump);                         // stays set until a transition uses it
//   Transform* head = animator.GetBoneTransform(HumanBone::Head);
//   skinAnimator->m_Avatar = newAvatar; animator.Rebind();   // after a model swap
//
// The AnimationSystem evaluates every enabled animator once per frame, in the animation step:
// state machines and poses first, then root motion (GetDeltaPosition, IRootMotionReceiver),
// then clip events (IAnimationEventReceiver) on the components of the animator's own object.
// Root motion comes from the base layer. Events come from the state that leads each layer of
// weight > 0: the one playing, or during a cross-fade the one above half weight (for a blend,
// its heaviest child). The events an entering state crossed before it took the lead fire when
// it does, so a short clip entered with a long cross-fade still raises every event once.
//
// Binding: the avatar's bone names are looked up below the animator's object (active objects
// first) on the first use, on Rebind(), and whenever m_Controller or m_Avatar is changed. Rebind
// restarts every layer at its default state; parameter values are kept. While it has a
// controller, every bound bone is written every frame (a bone no playing clip covers returns to
// the pose it had when first bound), so nothing accumulates and IK can work on top. Enabling the
// animator again puts every bound bone back at its bind pose, position included, so limbs that
// physics moved while it was off (a ragdoll) come back together.
//
// Parameter calls with a hash the controller does not declare (or of the wrong type) change
// nothing and return false; the first such call per animator and hash is logged. Getters
// return 0 / false for them.
#include "engine/animation/AnimationReceivers.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorHash.h"
#include "engine/animation/Avatar.h"
#include "engine/animation/HumanBone.h"
#include "engine/animation/detail/ParameterTable.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Transform;

// Working memory of one evaluation, owned by the caller (the AnimationSystem keeps one).
struct AnimatorScratch {
    static constexpr std::size_t MaxEvents = 32;   // per animator and update; more are dropped
    std::array<Quat, HumanBoneCount> pose;
    std::array<Quat, HumanBoneCount> layerSum;
    std::array<Quat, HumanBoneCount> sample;   // one clip's rotations
    std::array<float, HumanBoneCount> layerCover;
    std::array<const std::string*, MaxEvents> events;
    std::size_t eventCount = 0;
    static constexpr std::size_t MaxLayers = 16;   // deeper layers are sampled in full
    std::array<HumanBoneMask, MaxLayers> replaced{};   // per layer: bones a later layer replaces
    HumanBoneMask steady = 0;                          // bones given the last posed update's pose
    // The bone rotations an update writes, in one batch, and the bones they are for.
    std::array<Transform::LocalRotationWrite, HumanBoneCount> writes;
    std::array<std::size_t, HumanBoneCount> writtenBones;
};

class Animator : public Component {
public:
    static constexpr int StringToHash(std::string_view name) { return AnimatorNameHash(name); }

    // --- authored ----------------------------------------------------------------------------
    AssetRef<AnimatorController> m_Controller;
    AssetRef<Avatar> m_Avatar;
    bool m_ApplyRootMotion = false;
    float m_Speed = 1.0f;   // playback rate of every layer

    Animator();
    ~Animator() override;

    // --- parameters --------------------------------------------------------------------------
    bool SetFloat(int id, float value);
    // Moves the float toward value with a critically damped spring (dampTime ~ time to settle).
    bool SetFloat(int id, float value, float dampTime, float deltaTime);
    bool SetInteger(int id, int value);
    bool SetBool(int id, bool value);
    bool SetTrigger(int id);
    bool ResetTrigger(int id);
    float GetFloat(int id) const;
    int GetInteger(int id) const;
    bool GetBool(int id) const;      // a trigger reads true while set
    bool HasParameter(int id) const;

    // --- layers and states -------------------------------------------------------------------
    int GetLayerCount() const;
    int GetLayerIndex(std::string_view name) const;   // -1 when absent
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);     // clamped to 0..1; resets on Rebind
    // StringToHash of the state's name; 0 for a layer without states (or out of range).
    int GetCurrentStateHash(int layer) const;
    int GetNextStateHash(int layer) const;            // 0 unless in a transition
    bool IsInTransition(int layer) const;
    float GetCurrentStateTime(int layer) const;       // normalized, counting cycles (1.5 = mid second loop)

    // --- skeleton ----------------------------------------------------------------------------
    // True when the avatar's hips were found below the animator.
    bool IsHuman() const;
    Transform* GetBoneTransform(HumanBone bone) const;   // null when not mapped or not found
    void Rebind();

    // --- root motion -------------------------------------------------------------------------
    // World-space movement of the root over the last update (the base layer's clips).
    Vec3 GetDeltaPosition() const { return m_deltaPosition; }

    // --- evaluation --------------------------------------------------------------------------
    // One update of deltaTime seconds: state machines, pose, root motion, events. The
    // AnimationSystem calls this; tools and tests may too. Without `pose` the bones keep the
    // pose of the last posed update: state machines, root motion and events still advance.
    void Evaluate(float deltaTime, AnimatorScratch& scratch, bool pose = true);
    // Whether the last update wrote the pose (a rig solves only on top of a fresh pose); false
    // before the first update after enabling.
    bool WasPosed() const { return m_posed; }
    // Whether the last update left the bones as they were (a rig solving again would bend a
    // partly weighted limb further); false before any update, when the bind pose is fresh.
    bool KeptPose() const { return m_keptPose; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Time before the first advance of a state, so that events at 0 fire on that advance.
    static constexpr float FreshStart = -1e-4f;

    struct Playing {
        std::int32_t state = -1;
        float time = 0.0f;                // normalized, counting cycles
        float previous = 0.0f;            // time before the last advance
        float eventsFrom = FreshStart;    // events after this time are still owed
        bool fresh = true;                // entered and not yet advanced
        // The blend weights of its children and its cycle duration, as of a parameter revision
        // and the blend parameters' values then: both follow from those values alone.
        bool weighed = false;
        std::uint32_t weighedRevision = 0;
        Vec2 weighedAt{0.0f};
        float duration = 1.0f;
        std::array<float, AnimDetail::MaxBlendChildren> weights{};
    };
    struct LayerState {
        Playing current;
        Playing next;            // state >= 0 while in a transition
        float elapsed = 0.0f;
        float duration = 0.0f;
        float weight = 1.0f;
        // The state and parameter revision at which no transition could be taken (-1: none):
        // none can be until the state moves or a parameter its transitions read changes,
        // unless one waits for an exit time.
        std::int32_t quietState = -1;
        std::uint32_t quietRevision = 0;
        // What the layer played at the last posed update (-1: a cross-fade or a blend).
        std::int32_t posedState = -1;
        float posedWeight = -1.0f;
    };
    struct BoneBinding {
        Ref<Transform> transform;
        Quat rest{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 restPosition{0.0f};
        Quat lastPose{1.0f, 0.0f, 0.0f, 0.0f};      // the pose last written
        Quat lastWritten{1.0f, 0.0f, 0.0f, 0.0f};   // the local rotation that write left
    };
    template <typename I>
    struct Receiver {
        Ref<Component> component;
        I* target;
    };

    void EnsureBound();
    void Bind();
    void BindBones();
    void RestoreBindPose();
    void ScanReceivers();
    int ParameterIndex(int id, AnimatorParameterType a, AnimatorParameterType b) const;
    int ParameterIndex(int id) const;
    void WarnOnce(int id, const char* what) const;

    void StepLayer(std::size_t layer, float deltaTime);
    void Advance(Playing& p, float deltaTime) const;
    bool TryTransitions(std::size_t layer);
    bool CanTake(const LayerState& ls, std::uint32_t transition, bool fromAnyState) const;
    void Take(LayerState& ls, std::uint32_t transition);
    std::size_t Weights(std::int32_t state, float* weights) const;
    // Brings p's weights and duration up to the parameters' revision.
    void Weigh(Playing& p) const;
    // Before a posed update, in one pass over the layers: scratch.steady, the bones whose pose is
    // the last posed update's (every layer plays what it played then, one clip or none, and no
    // clip turns them over time), and scratch.replaced, per layer the bones a later layer sets
    // whatever lies below it. Notes what the layers play.
    void PlanPose(AnimatorScratch& scratch);
    void SampleLayer(std::size_t layer, AnimatorScratch& scratch, Vec3& rootMotion, bool pose);
    // Events in (p.eventsFrom, p.time] are collected when collectEvents is set. Adds to the
    // layer's sums of the bones in `covered`, starts those of the others and adds them to it.
    void SamplePlaying(Playing& p, float stateWeight, HumanBoneMask mask, bool collectEvents, bool rootMotion,
                       AnimatorScratch& scratch, Vec3& rootDelta, HumanBoneMask& covered) const;
    void Dispatch(const AnimatorScratch& scratch);

    const AnimDetail::CompiledController* m_compiled = nullptr;
    const AnimatorController* m_boundController = nullptr;
    const Avatar* m_boundAvatar = nullptr;
    bool m_bound = false;
    bool m_registered = false;
    AnimDetail::ParameterTable m_parameters;
    std::vector<LayerState> m_layers;
    std::array<BoneBinding, HumanBoneCount> m_bones;
    HumanBoneMask m_boundMask = 0;
    HumanBoneMask m_drivenMask = 0;   // bones written every update: the bound ones, with a controller
    HumanBoneMask m_writtenMask = 0;  // bones whose lastPose and lastWritten hold a write
    std::vector<Receiver<IRootMotionReceiver>> m_moveReceivers;
    std::vector<Receiver<IAnimationEventReceiver>> m_eventReceivers;
    int m_scannedComponents = -1;
    Vec3 m_deltaPosition{0.0f};
    mutable std::vector<int> m_warned;
    bool m_warnedEventOverflow = false;
    bool m_posed = false;
    bool m_keptPose = false;
    bool m_steadyKnown = false;   // the layers' posed states are those of the last posed update
};

} // namespace Engine
