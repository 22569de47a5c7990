/*
 * Plays a controller's layered state machines on a skeleton and turns them into bone rotations,
 * root motion and events. Binding resolves the controller and the bones, and is repeated on demand
 * when either asset is replaced. An update steps the states of all layers, plans which bones need
 * sampling, blends the layers bottom up in the caller's scratch, writes changed rotations in one
 * batch and calls the receivers last. The scratch is shared between animators, so whatever must
 * survive an update is kept in the layer states and bone bindings.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/BlendSpace.h"
#include "engine/animation/detail/ActiveList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Engine {

namespace {

using AnimDetail::CompiledController;

// Direct children are tried before anything deeper, so a direct child wins over a deeper namesake.
// After that each child's subtree is searched in turn, and the first match ends the search.
Transform* FindBelow(const Transform& parent, std::string_view name, bool activeOnly)
{
    for (Transform* child : parent.GetChildren()) {
        const SceneObject& o = child->GetSceneObject();
        if (o.GetName() == name && (!activeOnly || o.IsActiveInHierarchy())) {
            return child;
        }
    }
    for (Transform* child : parent.GetChildren()) {
        if (Transform* found = FindBelow(*child, name, activeOnly)) {
            return found;
        }
    }
    return nullptr;
}

// Turns a time in cycles into seconds within the clip. At 2.25 cycles a looping clip of 2 s is
// read at 0.25 * 2 = 0.5 s, while one that does not loop stays at its end, 2 s.
float ClipTime(const AnimationClip& clip, float normalizedTime)
{
    const float fraction = clip.IsLooping() ? Math::Repeat(normalizedTime, 1.0f) : Math::Clamp01(normalizedTime);
    return fraction * clip.GetLength();
}

// Compares bits, not values: 0.0 and -0.0 differ, and so do q and -q although they are the same
// rotation. A needless difference costs Evaluate one extra write, while equal bits mean that
// skipping the write loses nothing.
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

// Visits the set bits from the lowest up. mask & (mask - 1) clears the lowest one, so 0b1010 gives
// bones 1 and 3. The mask is a copy, so fn may change the variable it was taken from.
template <typename Fn>
void ForEachBone(HumanBoneMask mask, Fn&& fn)
{
    for (; mask != 0; mask &= mask - 1) {
        fn(static_cast<std::size_t>(std::countr_zero(mask)));
    }
}

} // namespace

Animator::Animator() = default;

Animator::~Animator()
{
    // The active list was given this pointer, so an animator destroyed while registered has to
    // leave it. After OnDisable the flag is already false and nothing is removed twice.
    if (m_registered) {
        AnimDetail::ActiveAnimators().Remove(this);
    }
}

// --- lifecycle ---------------------------------------------------------------------------------

void Animator::OnCreate() { EnsureBound(); }

// Puts the bones back to rest so that neither the last pose nor anything done while disabled
// lingers. Without the reset of m_steadyKnown, PlanPose could take a bone's old pose as still
// current. Parameters and state machines are not reset: they go on from where they stopped.
void Animator::OnEnable()
{
    m_posed = false;   // the first update poses, seen or not
    m_keptPose = false;
    m_steadyKnown = false;
    if (m_bound) {
        RestoreBindPose();
    }
    if (!m_registered) {
        AnimDetail::ActiveAnimators().Add(this);
        m_registered = true;
    }
}

void Animator::OnDisable()
{
    if (m_registered) {
        AnimDetail::ActiveAnimators().Remove(this);
        m_registered = false;
    }
}

// --- binding -----------------------------------------------------------------------------------

void Animator::EnsureBound()
{
    // The assets are compared by address, so assigning another controller or avatar takes effect
    // at the next call that gets here. It then costs a full Bind, which resets the parameters and
    // puts the layers back in their default states.
    if (!m_bound || m_boundController != m_Controller.Get() || m_boundAvatar != m_Avatar.Get()) {
        Bind();
    }
}

void Animator::Rebind() { Bind(); }

// Starts the animator over from its two assets. m_compiled has to be set before BindBones, which
// reads it to decide whether bones are driven at all. Without a controller there are no layers and
// no driven bones, and Evaluate returns before it would pose or dispatch.
void Animator::Bind()
{
    m_boundController = m_Controller.Get();
    m_boundAvatar = m_Avatar.Get();
    m_compiled = m_boundController ? &m_boundController->GetCompiled() : nullptr;
    m_parameters.Reset(m_compiled);
    m_layers.assign(m_compiled ? m_compiled->layers.size() : 0, LayerState{});
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        m_layers[i].current.state = m_compiled->layers[i].defaultState;
        m_layers[i].weight = m_compiled->layers[i].weight;
    }
    BindBones();
    ScanReceivers();
    m_deltaPosition = Vec3(0.0f);
    m_bound = true;
    m_steadyKnown = false;
}

// The old bindings are copied before being cleared because they hold the rest poses of bones found
// again. By now those bones may be in an animated pose, and reading it as the rest pose would bend
// the skeleton for good. Clearing m_writtenMask makes the next posed update write the driven bones
// anew.
void Animator::BindBones()
{
    const std::array<BoneBinding, HumanBoneCount> previous = m_bones;
    m_bones = {};
    m_boundMask = 0;
    m_writtenMask = 0;
    if (m_boundAvatar) {
        const Transform& root = GetTransform();
        for (std::size_t b = 0; b < HumanBoneCount; ++b) {
            const std::string_view name = m_boundAvatar->GetBoneName(static_cast<HumanBone>(b));
            if (name.empty()) {
                continue;
            }
            // An active match is preferred, so a hidden skeleton with the same bone names does not
            // take the binding from the visible one. An inactive bone is accepted only when no
            // active one is found.
            Transform* bone = FindBelow(root, name, true);
            if (!bone) {
                bone = FindBelow(root, name, false);
            }
            if (!bone) {
                continue;
            }
            m_bones[b].transform = bone;
            // Rebinding the same bone keeps its first rest pose, not the last animated one.
            const bool same = previous[b].transform.Get() == bone;
            m_bones[b].rest = same ? previous[b].rest : bone->GetLocalRotation();
            m_bones[b].restPosition = same ? previous[b].restPosition : bone->GetLocalPosition();
            m_boundMask |= HumanBoneMask{1} << b;
        }
    }
    // Bones no clip animates are written too (with their rest pose): IK turns them, and what it
    // did last frame must not carry into this one.
    m_drivenMask = m_compiled ? m_boundMask : 0;
}

// Positions are restored as well, although Evaluate writes only rotations. Bones that no longer
// exist are passed over.
void Animator::RestoreBindPose()
{
    ForEachBone(m_boundMask, [&](std::size_t b) {
        if (Transform* t = m_bones[b].transform.Get()) {
            t->SetLocalPosition(m_bones[b].restPosition);
            t->SetLocalRotation(m_bones[b].rest);
        }
    });
}

// A component that implements both interfaces goes into both lists. The Ref is stored beside the
// interface pointer because that bare pointer cannot tell whether its component still exists;
// Dispatch asks the Ref before using it.
void Animator::ScanReceivers()
{
    m_moveReceivers.clear();
    m_eventReceivers.clear();
    const SceneObject& o = GetSceneObject();
    for (int i = 0; i < o.GetComponentCount(); ++i) {
        Component& c = o.GetComponentAt(i);
        if (auto* move = dynamic_cast<IRootMotionReceiver*>(&c)) {
            m_moveReceivers.push_back({Ref<Component>(&c), move});
        }
        if (auto* events = dynamic_cast<IAnimationEventReceiver*>(&c)) {
            m_eventReceivers.push_back({Ref<Component>(&c), events});
        }
    }
    m_scannedComponents = o.GetComponentCount();
}

// The answer rests on the hips alone: it is false without an avatar, and also when no transform
// below this one carries the avatar's name for the hips.
bool Animator::IsHuman() const
{
    const_cast<Animator*>(this)->EnsureBound();   // binding is a cache
    return (m_boundMask & MaskOf(HumanBone::Hips)) != 0;
}

Transform* Animator::GetBoneTransform(HumanBone bone) const
{
    // Lets callers ask for a bone before the first update. The result is null for an invalid bone,
    // one the avatar does not name and one not found below this object.
    const_cast<Animator*>(this)->EnsureBound();
    return IsValid(bone) ? m_bones[IndexOf(bone)].transform.Get() : nullptr;
}

// --- parameters --------------------------------------------------------------------------------

void Animator::WarnOnce(int id, const char* what) const
{
    // Keyed by the hash alone: an id already reported as missing is not reported again for a wrong
    // type. Bind does not clear the list, so a new controller does not repeat the warnings either.
    if (std::find(m_warned.begin(), m_warned.end(), id) != m_warned.end()) {
        return;
    }
    m_warned.push_back(id);
    Log::Warning("Animator on '{}': controller '{}' has {} parameter with hash {}", GetSceneObject().GetName(),
                 m_boundController ? m_boundController->GetAssetPath() : std::string("(none)"), what, id);
}

int Animator::ParameterIndex(int id) const
{
    const_cast<Animator*>(this)->EnsureBound();
    const int index = m_parameters.IndexOf(id);
    if (index < 0) {
        WarnOnce(id, "no");
    }
    return index;
}

// Accepts either of two types; callers that want just one pass it twice. A wrong type gives -1,
// the same answer as an unknown parameter, so one check of the sign covers both.
int Animator::ParameterIndex(int id, AnimatorParameterType a, AnimatorParameterType b) const
{
    const int index = ParameterIndex(id);
    if (index >= 0 && m_parameters.TypeAt(index) != a && m_parameters.TypeAt(index) != b) {
        WarnOnce(id, "a differently typed");
        return -1;
    }
    return index;
}

// False means that the controller has no float parameter with this hash and nothing was stored.
// The other setters report in the same way, each for its own type.
bool Animator::SetFloat(int id, float value)
{
    const int i = ParameterIndex(id, AnimatorParameterType::Float, AnimatorParameterType::Float);
    if (i >= 0) {
        m_parameters.SetFloat(i, value);
    }
    return i >= 0;
}

bool Animator::SetFloat(int id, float value, float dampTime, float deltaTime)
{
    const int i = ParameterIndex(id, AnimatorParameterType::Float, AnimatorParameterType::Float);
    if (i >= 0) {
        m_parameters.SetFloatDamped(i, value, dampTime, deltaTime);
    }
    return i >= 0;
}

bool Animator::SetInteger(int id, int value)
{
    const int i = ParameterIndex(id, AnimatorParameterType::Int, AnimatorParameterType::Int);
    if (i >= 0) {
        m_parameters.SetInt(i, value);
    }
    return i >= 0;
}

bool Animator::SetBool(int id, bool value)
{
    const int i = ParameterIndex(id, AnimatorParameterType::Bool, AnimatorParameterType::Bool);
    if (i >= 0) {
        m_parameters.SetBool(i, value);
    }
    return i >= 0;
}

// The trigger stays set across updates until a transition uses it up in Take, ResetTrigger clears
// it or a rebind resets the parameters.
bool Animator::SetTrigger(int id)
{
    const int i = ParameterIndex(id, AnimatorParameterType::Trigger, AnimatorParameterType::Trigger);
    if (i >= 0) {
        m_parameters.SetBool(i, true);
    }
    return i >= 0;
}

bool Animator::ResetTrigger(int id)
{
    const int i = ParameterIndex(id, AnimatorParameterType::Trigger, AnimatorParameterType::Trigger);
    if (i >= 0) {
        m_parameters.SetBool(i, false);
    }
    return i >= 0;
}

float Animator::GetFloat(int id) const
{
    const int i = ParameterIndex(id, AnimatorParameterType::Float, AnimatorParameterType::Float);
    return i >= 0 ? m_parameters.GetFloat(i) : 0.0f;
}

int Animator::GetInteger(int id) const
{
    const int i = ParameterIndex(id, AnimatorParameterType::Int, AnimatorParameterType::Int);
    return i >= 0 ? m_parameters.GetInt(i) : 0;
}

bool Animator::GetBool(int id) const
{
    // A trigger may be read as a bool as well: it is true while set and not yet used up. The
    // setters keep the two types apart.
    const int i = ParameterIndex(id, AnimatorParameterType::Bool, AnimatorParameterType::Trigger);
    return i >= 0 && m_parameters.GetBool(i);
}

bool Animator::HasParameter(int id) const
{
    const_cast<Animator*>(this)->EnsureBound();
    return m_parameters.IndexOf(id) >= 0;
}

// --- layers ------------------------------------------------------------------------------------

int Animator::GetLayerCount() const
{
    const_cast<Animator*>(this)->EnsureBound();
    return static_cast<int>(m_layers.size());
}

// The first layer of that name wins if several share it. -1 stands for an unknown name as well as
// for a missing controller.
int Animator::GetLayerIndex(std::string_view name) const
{
    const_cast<Animator*>(this)->EnsureBound();
    if (!m_compiled) {
        return -1;
    }
    for (std::size_t i = 0; i < m_compiled->layers.size(); ++i) {
        if (*m_compiled->layers[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

float Animator::GetLayerWeight(int layer) const
{
    const_cast<Animator*>(this)->EnsureBound();
    return layer >= 0 && layer < static_cast<int>(m_layers.size()) ? m_layers[static_cast<std::size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    // Binding has to come first, since a later Bind would overwrite the weight with the
    // controller's own.
    EnsureBound();
    if (layer >= 0 && layer < static_cast<int>(m_layers.size())) {
        m_layers[static_cast<std::size_t>(layer)].weight = Math::Clamp01(weight);
    }
}

// 0 stands for a layer out of range or without a state, so it cannot be told apart from a state
// whose hash is 0.
int Animator::GetCurrentStateHash(int layer) const
{
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) {
        return 0;
    }
    const std::int32_t s = m_layers[static_cast<std::size_t>(layer)].current.state;
    return s >= 0 ? m_compiled->states[static_cast<std::size_t>(s)].nameHash : 0;
}

int Animator::GetNextStateHash(int layer) const
{
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) {
        return 0;
    }
    const std::int32_t s = m_layers[static_cast<std::size_t>(layer)].next.state;
    return s >= 0 ? m_compiled->states[static_cast<std::size_t>(s)].nameHash : 0;
}

bool Animator::IsInTransition(int layer) const
{
    const_cast<Animator*>(this)->EnsureBound();
    return layer >= 0 && layer < static_cast<int>(m_layers.size()) && m_layers[static_cast<std::size_t>(layer)].next.state >= 0;
}

// The time is in cycles and keeps growing: 2.5 is halfway through the third cycle of a looping
// state.
float Animator::GetCurrentStateTime(int layer) const
{
    const_cast<Animator*>(this)->EnsureBound();
    return layer >= 0 && layer < static_cast<int>(m_layers.size()) ? m_layers[static_cast<std::size_t>(layer)].current.time : 0.0f;
}

// --- state machine -----------------------------------------------------------------------------

std::size_t Animator::Weights(std::int32_t stateIndex, float* weights) const
{
    // A state's motions lie side by side from firstMotion. Thresholds and positions are indexed in
    // step with them, so one offset serves all three arrays.
    const AnimDetail::State& s = m_compiled->states[static_cast<std::size_t>(stateIndex)];
    const std::size_t n = s.motionCount;
    if (n == 0) {
        return 0;
    }
    switch (s.blend) {
    case BlendType::Blend1D:
        BlendSpace::Weights1D({m_compiled->thresholds.data() + s.firstMotion, n}, m_parameters.AsFloat(s.parameterX),
                              {weights, n});
        break;
    case BlendType::Blend2D:
        BlendSpace::Weights2D({m_compiled->positions.data() + s.firstMotion, n},
                              Vec2(m_parameters.AsFloat(s.parameterX), m_parameters.AsFloat(s.parameterY)), {weights, n});
        break;
    case BlendType::None:
    default:
        // Without blending the first motion takes all the weight. The others are set to zero
        // because the caller's array may still hold older weights.
        std::fill(weights, weights + n, 0.0f);
        weights[0] = 1.0f;
        break;
    }
    return n;
}

// Caches the weights and the cycle length at two levels. An unchanged parameter revision ends the
// work at once; otherwise the blend values are compared, so a change to some other parameter does
// not cause a new weighing. The length is the weighted mean of the clips: weights 0.25 and 0.75 on
// clips of 1 s and 2 s give 1.75 s.
void Animator::Weigh(Playing& p) const
{
    const std::uint32_t revision = m_parameters.GetRevision();
    if (p.weighed && p.weighedRevision == revision) {
        return;
    }
    const AnimDetail::State& s = m_compiled->states[static_cast<std::size_t>(p.state)];
    const Vec2 at(s.parameterX >= 0 ? m_parameters.AsFloat(s.parameterX) : 0.0f,
                  s.parameterY >= 0 ? m_parameters.AsFloat(s.parameterY) : 0.0f);
    p.weighedRevision = revision;
    if (p.weighed && std::memcmp(&at, &p.weighedAt, sizeof(Vec2)) == 0) {
        return;   // other parameters moved
    }
    p.weighedAt = at;
    const std::size_t n = Weights(p.state, p.weights.data());
    float duration = 0.0f;
    for (std::size_t m = 0; m < n; ++m) {
        duration += p.weights[m] * m_compiled->motions[s.firstMotion + m].clip->GetCycleDuration();
    }
    // Advance divides by this, so a state without motions or with clips of no length counts as
    // lasting one second.
    p.duration = duration > 0.0f ? duration : 1.0f;
    p.weighed = true;
}

// Time is kept in cycles: 0.1 s at speed 1 in a state lasting 2 s adds 0.05. Weigh must run before
// the division so that the length fits the current blend. previous keeps the start of the step for
// exit times and root motion.
void Animator::Advance(Playing& p, float deltaTime) const
{
    const AnimDetail::State& s = m_compiled->states[static_cast<std::size_t>(p.state)];
    p.previous = p.fresh ? FreshStart : p.time;
    Weigh(p);
    p.time += deltaTime * s.speed / p.duration;
    p.fresh = false;
}

// Only decides and changes nothing; Take does the rest. The exit time and all conditions must hold
// in the same update, and a transition without conditions depends on its exit time alone.
bool Animator::CanTake(const LayerState& ls, std::uint32_t index, bool fromAnyState) const
{
    const AnimDetail::Transition& t = m_compiled->transitions[index];
    if (fromAnyState && t.destination == ls.current.state && !t.canTransitionToSelf) {
        return false;
    }
    if (t.hasExitTime) {
        const Playing& p = ls.current;
        const bool loops = m_compiled->states[static_cast<std::size_t>(p.state)].loops;
        // Here the exit time is a point on the state's total time, and once passed it stays
        // passed. An exit time of 2.0 on a looping state therefore opens after two full cycles.
        if (!loops || t.exitTime >= 1.0f) {
            if (p.time < t.exitTime) {
                return false;
            }
        } else {
            // A looping state passes an exit time inside its cycle once per cycle.
            const float from = p.previous;
            // k is the cycle of the first exit point after the previous time. With exit time 0.75
            // and a step from 1.6 to 1.8, k is 1 and the point 1.75 has been crossed. From 1.8 to
            // 1.9, k is 2 and 2.75 is still ahead. A step starting exactly on the point does not
            // count it again.
            float k = std::floor(from - t.exitTime) + 1.0f;
            k = std::max(k, 0.0f);
            if (!(k + t.exitTime <= p.time)) {
                return false;
            }
        }
    }
    for (std::uint32_t c = 0; c < t.conditionCount; ++c) {
        if (!m_parameters.Holds(m_compiled->conditions[t.firstCondition + c])) {
            return false;
        }
    }
    return true;
}

void Animator::Take(LayerState& ls, std::uint32_t index)
{
    const AnimDetail::Transition& t = m_compiled->transitions[index];
    // Triggers are used up by the transition that is taken, not by one that was merely tested, so
    // a failed CanTake leaves them set. A condition in IfNot mode clears nothing.
    for (std::uint32_t c = 0; c < t.conditionCount; ++c) {
        const AnimDetail::Condition& cond = m_compiled->conditions[t.firstCondition + c];
        if (m_parameters.TypeAt(cond.parameter) == AnimatorParameterType::Trigger && cond.mode != AnimatorConditionMode::IfNot) {
            m_parameters.SetBool(cond.parameter, false);
        }
    }
    Playing destination;
    destination.state = t.destination;
    // Without a duration the new state replaces the current one straight away and no transition is
    // running. Otherwise the current state plays on beside the new one until StepLayer finds the
    // time used up.
    if (t.duration <= 0.0f) {
        ls.current = destination;
        ls.next = Playing{};
    } else {
        ls.next = destination;
        ls.elapsed = 0.0f;
        ls.duration = t.duration;
    }
}

// Any-state transitions come before the state's own, and within each group the first that passes
// is taken. The order in the controller is therefore the priority, and a call takes at most one.
bool Animator::TryTransitions(std::size_t layer)
{
    LayerState& ls = m_layers[layer];
    const AnimDetail::Layer& l = m_compiled->layers[layer];
    for (std::uint32_t i = 0; i < l.anyTransitionCount; ++i) {
        if (CanTake(ls, l.firstAnyTransition + i, true)) {
            Take(ls, l.firstAnyTransition + i);
            return true;
        }
    }
    const AnimDetail::State& s = m_compiled->states[static_cast<std::size_t>(ls.current.state)];
    for (std::uint32_t i = 0; i < s.transitionCount; ++i) {
        if (CanTake(ls, s.firstTransition + i, false)) {
            Take(ls, s.firstTransition + i);
            return true;
        }
    }
    return false;
}

// Advances one layer and then looks for a way out. Transitions are tried only while none is
// running, so a running cross-fade cannot be interrupted by another.
void Animator::StepLayer(std::size_t layer, float deltaTime)
{
    LayerState& ls = m_layers[layer];
    if (ls.current.state < 0) {
        return;
    }
    Advance(ls.current, deltaTime);
    if (ls.next.state >= 0) {
        Advance(ls.next, deltaTime);
        ls.elapsed += deltaTime;
        // The entered state becomes current together with the time and pending events it gathered
        // during the fade. The check below then runs for it in the same update.
        if (ls.elapsed >= ls.duration) {
            ls.current = ls.next;
            ls.next = Playing{};
        }
    }
    if (ls.next.state < 0) {
        const std::uint32_t revision = m_parameters.GetRevision();
        // Quiet until a parameter its ways out read changes.
        if (ls.current.state == ls.quietState &&
            !m_parameters.ChangedSince(m_compiled->states[static_cast<std::size_t>(ls.quietState)].watched, ls.quietRevision)) {
            // None of the watched parameters changed up to this revision, so the next check can
            // start from here.
            ls.quietRevision = revision;
            return;
        }
        const bool taken = TryTransitions(layer);
        // A state is quiet when no transition was taken and none of its exits depends on time, so
        // that only a parameter can open one. An exitTimed state has to be tried at each update,
        // because time alone may open its way out.
        const bool quiet = !taken && !m_compiled->states[static_cast<std::size_t>(ls.current.state)].exitTimed;
        ls.quietState = quiet ? ls.current.state : -1;
        ls.quietRevision = revision;
    }
}

// --- pose --------------------------------------------------------------------------------------

void Animator::SamplePlaying(Playing& p, float stateWeight, HumanBoneMask mask, bool collectEvents, bool rootMotion,
                             AnimatorScratch& scratch, Vec3& rootDelta, HumanBoneMask& covered) const
{
    if (stateWeight <= 0.0f) {
        return;
    }
    // Needed although Advance weighs too: a state entered during this update has not been weighed
    // yet, and parameters may have changed since.
    Weigh(p);
    const float* weights = p.weights.data();
    const AnimDetail::State& s = m_compiled->states[static_cast<std::size_t>(p.state)];
    const std::size_t n = s.motionCount;
    std::size_t dominant = 0;
    for (std::size_t m = 0; m < n; ++m) {
        // The motion with the largest weight supplies the state's events, so blended clips with
        // similar events do not fire them twice. On a tie the earlier motion keeps the role.
        if (weights[m] > weights[dominant]) {
            dominant = m;
        }
        const float w = stateWeight * weights[m];
        if (w <= 0.0f) {
            continue;
        }
        const AnimationClip& clip = *m_compiled->motions[s.firstMotion + m].clip;
        const float t = ClipTime(clip, p.time);
        ForEachBone(clip.SampleRotations(mask, t, scratch.sample), [&](std::size_t b) {
            Quat q = scratch.sample[b];
            if (glm::dot(q, scratch.pose[b]) < 0.0f) {
                q = -q;   // accumulate on one hemisphere
            }
            // A bone's first sample of the layer starts its sum (from zero, as adding to it would).
            const HumanBoneMask bit = HumanBoneMask{1} << b;
            const bool started = (covered & bit) != 0;
            // The sum holds weighted rotations and layerCover the weight behind them. Both arrays
            // keep values from earlier layers and animators, so the covered bit, not their
            // content, decides whether a bone has been started.
            scratch.layerSum[b] = (started ? scratch.layerSum[b] : Quat(0.0f, 0.0f, 0.0f, 0.0f)) + q * w;
            scratch.layerCover[b] = (started ? scratch.layerCover[b] : 0.0f) + w;
            covered |= bit;
        });
        if (rootMotion && clip.HasRootMotion()) {
            // A state that has just started has FreshStart as its previous time. It is raised to
            // zero so that no movement from before the clip's start is added.
            const float from = std::max(p.previous, 0.0f);
            rootDelta += (clip.SampleRootPosition(p.time) - clip.SampleRootPosition(from)) * w;
        }
    }
    if (collectEvents && n > 0) {
        const AnimationClip& clip = *m_compiled->motions[s.firstMotion + dominant].clip;
        clip.ForEachEventCrossed(p.eventsFrom, p.time, [&](const AnimationClip::Event& e) {
            // Events beyond the capacity are dropped, with one warning per animator rather than
            // one per update.
            if (scratch.eventCount < AnimatorScratch::MaxEvents) {
                scratch.events[scratch.eventCount++] = e.name;
            } else if (!m_warnedEventOverflow) {
                const_cast<Animator*>(this)->m_warnedEventOverflow = true;
                Log::Warning("Animator on '{}': more than {} events in one update; the rest are dropped",
                             GetSceneObject().GetName(), AnimatorScratch::MaxEvents);
            }
        });
    }
}

// Finds the bones whose sampling can be spared. Steady bones must come out as in the last posed
// update, because each layer still plays the same single clip at the same weight and that clip
// holds them constant. Replaced bones are overwritten whole by a higher layer. It has to run after
// the layers are stepped and before any is sampled, and it records the states and weights for the
// next comparison.
void Animator::PlanPose(AnimatorScratch& scratch)
{
    bool same = m_steadyKnown;
    HumanBoneMask steady = m_drivenMask;
    HumanBoneMask replacedBeyond = 0;   // by layers past the scratch's count
    for (std::size_t layer = 0; layer < m_layers.size(); ++layer) {
        LayerState& ls = m_layers[layer];
        std::int32_t playing = ls.next.state >= 0 ? -1 : ls.current.state;
        HumanBoneMask replaced = 0;
        if (playing >= 0) {
            const AnimDetail::State& s = m_compiled->states[static_cast<std::size_t>(playing)];
            // A blend can change with its parameters even while the state stays the same, so it is
            // treated like a cross-fade: nothing is taken as steady or replaced.
            if (s.motionCount > 1 || (s.motionCount == 1 && s.blend != BlendType::None)) {
                playing = -1;
            } else if (s.motionCount == 1) {
                const AnimationClip& clip = *m_compiled->motions[s.firstMotion].clip;
                // Bones that the clip moves over time are taken out; those it holds constant, or
                // does not animate, may stay steady.
                steady &= ~(clip.GetAnimatedBones() & ~clip.GetConstantBones());
                // Full weight, no cross-fade and one clip playing: that clip's bones get its pose
                // exactly, whatever the layers below left there.
                if (!(ls.weight < 1.0f)) {
                    replaced = clip.GetAnimatedBones() & m_compiled->layers[layer].mask & m_drivenMask;
                }
            }
        }
        if (layer < AnimatorScratch::MaxLayers) {
            scratch.replaced[layer] = replaced;
        } else {
            replacedBeyond |= replaced;
        }
        // A layer without a state is settled, as it adds nothing. A layer with a state that is
        // cross-fading or blending has playing at -1 and is not, which rules out steady bones for
        // the whole animator.
        const bool settled = (playing >= 0) == (ls.current.state >= 0);
        same = same && settled && playing == ls.posedState && ls.weight == ls.posedWeight;
        ls.posedState = playing;
        ls.posedWeight = ls.weight;
    }
    m_steadyKnown = true;
    scratch.steady = same ? steady & m_writtenMask : 0;   // only a pose that was written is known
    // Layers are applied bottom up: a bone that a later layer replaces whole is not sampled below it.
    HumanBoneMask replacedAbove = replacedBeyond;
    // Walking down from the top turns each entry from what the layer replaces itself into what the
    // layers above it replace. Own masks A, B and C become B|C, C and nothing, plus whatever
    // layers beyond the scratch replace.
    for (std::size_t layer = std::min(m_layers.size(), AnimatorScratch::MaxLayers); layer-- > 0;) {
        const HumanBoneMask own = scratch.replaced[layer];
        scratch.replaced[layer] = replacedAbove;
        replacedAbove |= own;
    }
}

void Animator::SampleLayer(std::size_t layer, AnimatorScratch& scratch, Vec3& rootMotion, bool pose)
{
    LayerState& ls = m_layers[layer];
    if (ls.current.state < 0) {
        return;
    }
    // Unposed or silent, the layer only moves the root and collects its events.
    const bool audible = ls.weight > 0.0f;
    const HumanBoneMask mask = !pose || !audible ? HumanBoneMask{0}
                                     : m_compiled->layers[layer].mask & m_drivenMask & ~scratch.steady &
                                           ~(layer < AnimatorScratch::MaxLayers ? scratch.replaced[layer] : HumanBoneMask{0});
    HumanBoneMask covered = 0;   // bones some clip of this layer has sampled
    const bool inTransition = ls.next.state >= 0;
    // The share of the entered state: 0.1 s into a fade of 0.25 s gives 0.4, which leaves 0.6 for
    // the current state.
    const float toNext = inTransition && ls.duration > 0.0f ? Math::Clamp01(ls.elapsed / ls.duration) : 0.0f;
    // Only the first layer moves the object, and it does so whatever its weight, even when it is
    // silent.
    const bool root = layer == 0;
    // Events come from the state that dominates the layer: the only one, or the one past half.
    // The leaving state's events past that point are dropped; the entering state's wait for it
    // to lead (a silent layer drops both).
    const bool nextLeads = inTransition && toNext > 0.5f;
    SamplePlaying(ls.current, 1.0f - toNext, mask, audible && (!inTransition || toNext < 0.5f), root, scratch, rootMotion,
                  covered);
    ls.current.eventsFrom = ls.current.time;
    if (inTransition) {
        SamplePlaying(ls.next, toNext, mask, audible && nextLeads, root, scratch, rootMotion, covered);
        // While the entering state does not lead, its start point stays put, so the events it has
        // crossed are delivered in one go once it does. For a silent layer the point moves on, and
        // raising the weight later does not release old events.
        if (nextLeads || !audible) {
            ls.next.eventsFrom = ls.next.time;
        }
    }
    if (!audible) {
        return;
    }
    ForEachBone(covered, [&](std::size_t b) {
        // Cover falls below 1 when only some of the playing clips animate the bone; the rest is
        // then left to the layers below. A clip weighing 0.6 in a layer of weight 0.5 gives 0.3,
        // so the bone turns 30% of the way. The minimum guards against weights that add up to
        // slightly more than 1.
        const float cover = std::min(scratch.layerCover[b], 1.0f);
        if (cover <= 0.0f) {
            return;
        }
        const Quat q = glm::normalize(scratch.layerSum[b]);
        const float w = cover * ls.weight;
        scratch.pose[b] = w >= 1.0f ? q : Math::Slerp(scratch.pose[b], q, w);
    });
}

void Animator::Evaluate(float deltaTime, AnimatorScratch& scratch, bool pose)
{
    EnsureBound();
    if (GetSceneObject().GetComponentCount() != m_scannedComponents) {
        ScanReceivers();
    }
    // The scratch still holds the events of the animator evaluated before this one. The delta is
    // cleared here too, so that an update without a controller does not leave the old movement
    // readable.
    scratch.eventCount = 0;
    m_deltaPosition = Vec3(0.0f);
    m_posed = pose;
    m_keptPose = !pose;
    if (!m_compiled) {
        return;
    }
    // Time does not run backwards: a negative speed or delta holds the state machines still.
    const float dt = std::max(0.0f, deltaTime * m_Speed);
    Vec3 rootMotion(0.0f);
    // All layers are stepped before any is sampled, because PlanPose needs their final states.
    // They share the parameters, so a trigger used up by a lower layer is already gone when a
    // higher one looks for it.
    for (std::size_t layer = 0; layer < m_layers.size(); ++layer) {
        StepLayer(layer, dt);
    }
    scratch.steady = 0;
    if (pose) {
        PlanPose(scratch);
        // Steady bones are sampled by no layer: their pose is read off their binding when written.
        ForEachBone(m_drivenMask & ~scratch.steady, [&](std::size_t b) { scratch.pose[b] = m_bones[b].rest; });
    }
    for (std::size_t layer = 0; layer < m_layers.size(); ++layer) {
        SampleLayer(layer, scratch, rootMotion, pose);
    }
    if (!pose) {
        // Root motion is sampled in the object's own space. Rotating it gives the world movement
        // that Dispatch adds to the position.
        m_deltaPosition = GetTransform().GetRotation() * rootMotion;
        Dispatch(scratch);
        return;
    }
    std::size_t writeCount = 0;
    ForEachBone(m_drivenMask, [&](std::size_t b) {
        BoneBinding& bone = m_bones[b];
        if (Transform* t = bone.transform.Get()) {
            // The pose of the last update onto the rotation it gave: writing it again changes nothing.
            const HumanBoneMask bit = HumanBoneMask{1} << b;
            const bool steady = (scratch.steady & bit) != 0;
            // A steady bone has no entry in scratch.pose for this update, so its last pose is
            // used. It is still written if something else, such as IK, has turned the transform
            // since.
            const Quat& q = steady ? bone.lastPose : scratch.pose[b];
            if ((m_writtenMask & bit) != 0 && (steady || SameBits(q, bone.lastPose)) &&
                SameBits(t->GetLocalRotation(), bone.lastWritten)) {
                return;
            }
            scratch.writes[writeCount] = {t, q};
            scratch.writtenBones[writeCount] = b;
            ++writeCount;
        }
    });
    // One batch: the bones below a turning one are marked stale once, not once per bone above.
    Transform::SetLocalRotations(std::span(scratch.writes.data(), writeCount));
    // lastPose is what was asked for and lastWritten what the transform reports afterwards.
    // Reading the rotation back keeps the bitwise check above valid even if storing it altered
    // some bits. It has to happen after the batch.
    for (std::size_t i = 0; i < writeCount; ++i) {
        BoneBinding& bone = m_bones[scratch.writtenBones[i]];
        bone.lastPose = scratch.writes[i].rotation;
        bone.lastWritten = scratch.writes[i].transform->GetLocalRotation();
        m_writtenMask |= HumanBoneMask{1} << scratch.writtenBones[i];
    }
    m_deltaPosition = GetTransform().GetRotation() * rootMotion;
    Dispatch(scratch);
}

// Root motion goes out before the events, so event receivers find the object already moved. Events
// are delivered even when m_ApplyRootMotion is off.
void Animator::Dispatch(const AnimatorScratch& scratch)
{
    // Callbacks may do anything, destroying this animator included: copy what they could
    // disturb and check that we still exist after each one.
    std::array<const std::string*, AnimatorScratch::MaxEvents> events;
    const std::size_t eventCount = scratch.eventCount;
    std::copy_n(scratch.events.begin(), eventCount, events.begin());
    const Ref<Animator> self(this);

    if (m_ApplyRootMotion) {
        bool received = false;
        for (std::size_t i = 0; i < m_moveReceivers.size(); ++i) {
            // The entry is copied and the list is read by index, because a callback may cause a
            // rescan that rebuilds the vector.
            const Receiver<IRootMotionReceiver> r = m_moveReceivers[i];
            Component* c = r.component.Get();
            if (c && c->IsActiveAndEnabled()) {
                received = true;
                r.target->OnAnimatorMove();
                if (!self.Get()) {
                    return;
                }
            }
        }
        // A disabled receiver does not count: if none was called, the animator moves the object
        // itself. A zero delta is skipped to spare the transform a write.
        if (!received && m_deltaPosition != Vec3(0.0f)) {
            Transform& t = GetTransform();
            t.SetPosition(t.GetPosition() + m_deltaPosition);
        }
    }
    // Each event reaches all enabled receivers before the next one is sent, so they hear the
    // events in the same order.
    for (std::size_t e = 0; e < eventCount; ++e) {
        for (std::size_t i = 0; i < m_eventReceivers.size(); ++i) {
            const Receiver<IAnimationEventReceiver> r = m_eventReceivers[i];
            Component* c = r.component.Get();
            if (c && c->IsActiveAndEnabled()) {
                r.target->OnAnimationEvent(*events[e]);
                if (!self.Get()) {
                    return;
                }
            }
        }
    }
}

} // namespace Engine
