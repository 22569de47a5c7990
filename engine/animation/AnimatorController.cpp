/*
 * Turns an authored controller into flat arrays of parameters, layers, states, motions,
 * transitions and conditions that refer to one another by index. The compiler walks the parameters
 * and then the layers; a part it cannot use is dropped or replaced by a fallback, and a line of
 * text describing the problem is kept instead of stopping. GetCompiled runs this once, on first
 * use, and hands out the same result from then on; Validate reads the problems from that result.
 * Compiled entries keep pointers to names inside the controller, so its authored lists have to
 * stay unchanged while the compiled data is in use.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/animation/AnimatorHash.h"
#include "engine/animation/detail/CompiledController.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace Engine {

namespace AnimDetail {

// Linear search by hash alone; the index it returns is the one conditions and blend states store.
// Gives -1 when nothing matches.
int CompiledController::FindParameter(int hash) const
{
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].hash == hash) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

const char* TypeName(AnimatorParameterType t)
{
    switch (t) {
    case AnimatorParameterType::Float: return "Float";
    case AnimatorParameterType::Int: return "Int";
    case AnimatorParameterType::Bool: return "Bool";
    case AnimatorParameterType::Trigger: return "Trigger";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// Decides whether a condition's mode can test a parameter of this type. Equals and NotEqual also
// accept a Bool, while Greater on a Bool is refused, and AddTransition then drops the whole
// transition. A mode outside the enumerators fits nothing.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type)
{
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (mode) {
    case M::Greater:
    case M::Less: return type == T::Float || type == T::Int;
    case M::Equals:
    case M::NotEqual: return type != T::Trigger;
    case M::If:
    case M::IfNot: return type == T::Bool || type == T::Trigger;
    case M::Trigger: return type == T::Trigger;
    }
    return false;
}

class Compiler {
public:
    Compiler(const AnimatorController& c, CompiledController& out)
        : m_c(c), m_out(out), m_label(c.GetAssetPath().empty() ? std::string("AnimatorController") : c.GetAssetPath())
    {
    }

    // Parameters have to be in the output before any layer is added, because blend states and
    // conditions look them up there and would otherwise report each one as unknown.
    void Run()
    {
        for (std::size_t i = 0; i < m_c.m_Parameters.size(); ++i) {
            AddParameter(m_c.m_Parameters[i], i);
        }
        for (std::size_t i = 0; i < m_c.m_Layers.size(); ++i) {
            AddLayer(m_c.m_Layers[i], i);
        }
    }

private:
    void Problem(std::string text) { m_out.problems.push_back(m_label + ": " + std::move(text)); }

    // A rejected parameter takes no slot, so compiled indices can differ from authored ones: with
    // the names "A", "" and "B", B is authored at 2 but compiled at 1. Look parameters up by hash,
    // never by authored position.
    void AddParameter(const AnimatorParameter& p, std::size_t index)
    {
        if (p.m_Name.empty()) {
            Problem(fmt::format("parameter {} has no name; ignored", index));
            return;
        }
        const int hash = AnimatorNameHash(p.m_Name);
        if (m_out.FindParameter(hash) >= 0) {
            Problem(fmt::format("parameter '{}' is declared twice; the first is used", p.m_Name));
            return;
        }
        m_out.parameters.push_back({hash, p.m_Type, p.m_DefaultFloat, p.m_DefaultInt, p.m_DefaultBool, &p.m_Name});
    }

    // `consequence` says what happens without it ("transition ignored").
    int ResolveParameter(const std::string& name, const std::string& where, bool numeric, const char* consequence)
    {
        // Reports the problem itself and returns -1, so callers only have to choose their
        // fallback. Blend states ask for a numeric parameter here; conditions pass false, since
        // ModeFits makes the finer check for them.
        const int index = m_out.FindParameter(AnimatorNameHash(name));
        if (index < 0) {
            Problem(fmt::format("{}: unknown parameter '{}'; {}", where, name, consequence));
            return -1;
        }
        const AnimatorParameterType t = m_out.parameters[static_cast<std::size_t>(index)].type;
        if (numeric && t != AnimatorParameterType::Float && t != AnimatorParameterType::Int) {
            Problem(fmt::format("{}: parameter '{}' is a {}, not a number; {}", where, name, TypeName(t), consequence));
            return -1;
        }
        return index;
    }

    // Adds one layer in passes: all its states, the default state, each state's transitions, the
    // any-state transitions, and last the watched masks, which need both kinds of transition.
    void AddLayer(const AnimatorLayer& layer, std::size_t layerIndex)
    {
        const std::string layerWhere = fmt::format("layer {} ('{}')", layerIndex, layer.m_Name);
        Layer out{};
        out.nameHash = AnimatorNameHash(layer.m_Name);
        out.name = &layer.m_Name;
        out.weight = layer.m_Weight;
        if (layer.m_Weight < 0.0f || layer.m_Weight > 1.0f) {
            Problem(fmt::format("{}: weight {} outside 0..1; clamped", layerWhere, layer.m_Weight));
            out.weight = std::clamp(layer.m_Weight, 0.0f, 1.0f);
        }
        // An empty list means every bone. A list that names only invalid bones leaves the mask at
        // 0, which covers none.
        out.mask = layer.m_Mask.empty() ? AllHumanBones : 0;
        for (HumanBone b : layer.m_Mask) {
            if (IsValid(b)) {
                out.mask |= MaskOf(b);
            }
        }
        out.firstState = static_cast<std::uint32_t>(m_out.states.size());
        // The authored count is right because AddState appends exactly one state on each of its
        // paths, even for a duplicate name or a state without clips. The transition pass relies on
        // this to pair firstState + s with m_States[s].
        out.stateCount = static_cast<std::uint32_t>(layer.m_States.size());
        out.defaultState = -1;

        // States first, so that transitions can name any state of the layer.
        for (std::size_t s = 0; s < layer.m_States.size(); ++s) {
            const AnimatorState& state = layer.m_States[s];
            const std::string where = fmt::format("{} state '{}'", layerWhere, state.m_Name);
            for (std::size_t other = 0; other < s; ++other) {
                if (layer.m_States[other].m_Name == state.m_Name) {
                    Problem(where + ": the name is used twice in the layer; transitions go to the first");
                    break;
                }
            }
            AddState(state, where);
        }
        if (layer.m_States.empty()) {
            // The default state stays at -1 here, since there is no first state to fall back on.
            Problem(layerWhere + ": no states; the layer plays nothing");
        } else if (layer.m_DefaultState.empty()) {
            out.defaultState = static_cast<std::int32_t>(out.firstState);
        } else {
            out.defaultState = FindState(out, layer.m_DefaultState);
            if (out.defaultState < 0) {
                Problem(fmt::format("{}: unknown default state '{}'; the first state is used", layerWhere,
                                    layer.m_DefaultState));
                out.defaultState = static_cast<std::int32_t>(out.firstState);
            }
        }

        for (std::size_t s = 0; s < layer.m_States.size(); ++s) {
            const AnimatorState& state = layer.m_States[s];
            // This reference stays valid through the loop below because AddTransition never
            // appends to the states.
            State& compiled = m_out.states[out.firstState + s];
            compiled.firstTransition = static_cast<std::uint32_t>(m_out.transitions.size());
            for (std::size_t t = 0; t < state.m_Transitions.size(); ++t) {
                AddTransition(out, state.m_Transitions[t], fmt::format("{} state '{}' transition {}", layerWhere, state.m_Name, t),
                              false);
            }
            // Counted from the growth of the array, not from the authored list, because rejected
            // transitions are not stored: three authored with one rejected gives 2.
            compiled.transitionCount = static_cast<std::uint32_t>(m_out.transitions.size()) - compiled.firstTransition;
            // Running to the end of the array covers just this state's transitions only because
            // they were the last ones added. Any-state transitions need no such check, as
            // AddTransition clears their exit time.
            compiled.exitTimed = std::any_of(m_out.transitions.begin() + compiled.firstTransition, m_out.transitions.end(),
                                             [](const Transition& t) { return t.hasExitTime; });
        }
        out.firstAnyTransition = static_cast<std::uint32_t>(m_out.transitions.size());
        for (std::size_t t = 0; t < layer.m_AnyStateTransitions.size(); ++t) {
            AddTransition(out, layer.m_AnyStateTransitions[t], fmt::format("{} any-state transition {}", layerWhere, t), true);
        }
        out.anyTransitionCount = static_cast<std::uint32_t>(m_out.transitions.size()) - out.firstAnyTransition;
        const std::uint64_t anyWatched = Watched(out.firstAnyTransition, out.anyTransitionCount);
        for (std::uint32_t s = 0; s < out.stateCount; ++s) {
            State& state = m_out.states[out.firstState + s];
            // An any-state transition can leave any state of the layer, so its parameters count
            // for each state besides the state's own.
            state.watched = anyWatched | Watched(state.firstTransition, state.transitionCount);
        }
        m_out.layers.push_back(out);
    }

    // The parameters the conditions of these transitions read, as State::watched holds them.
    std::uint64_t Watched(std::uint32_t firstTransition, std::uint32_t count) const
    {
        std::uint64_t watched = 0;
        for (std::uint32_t t = firstTransition; t < firstTransition + count; ++t) {
            const Transition& transition = m_out.transitions[t];
            for (std::uint32_t c = 0; c < transition.conditionCount; ++c) {
                const auto p = static_cast<std::uint32_t>(m_out.conditions[transition.firstCondition + c].parameter);
                // One bit per parameter: reading parameters 0 and 3 gives binary 1001. An index of
                // 64 or more has no bit, and shifting that far would be undefined, so it sets
                // every bit and a change of any parameter counts as relevant.
                watched |= p < 64 ? std::uint64_t{1} << p : ~std::uint64_t{0};
            }
        }
        return watched;
    }

    // Searches this layer only and returns an index into the array shared by all layers: the third
    // state of a layer whose firstState is 5 is 7. The text is compared as well as the hash, so
    // two names with the same hash are not confused. The first match wins.
    std::int32_t FindState(const Layer& layer, const std::string& name) const
    {
        const int hash = AnimatorNameHash(name);
        for (std::uint32_t i = 0; i < layer.stateCount; ++i) {
            const State& s = m_out.states[layer.firstState + i];
            if (s.nameHash == hash && *s.name == name) {
                return static_cast<std::int32_t>(layer.firstState + i);
            }
        }
        return -1;
    }

    void AddState(const AnimatorState& state, const std::string& where)
    {
        State out{};
        out.nameHash = AnimatorNameHash(state.m_Name);
        out.name = &state.m_Name;
        out.blend = state.m_Blend;
        out.parameterX = -1;
        out.parameterY = -1;
        out.speed = state.m_Speed;
        out.firstMotion = static_cast<std::uint32_t>(m_out.motions.size());

        // The three arrays run in parallel, so one index means the same motion in each and they
        // must grow and shrink together. One looping clip is enough to make the state loop.
        auto addMotion = [&](const AnimationClip* clip, float threshold, Vec2 position) {
            m_out.motions.push_back({clip, threshold, position});
            m_out.thresholds.push_back(threshold);
            m_out.positions.push_back(position);
            out.loops = out.loops || clip->IsLooping();
        };

        if (state.m_Blend == BlendType::None) {
            if (!state.m_Children.empty()) {
                Problem(where + ": has blend children but m_Blend is None; only m_Clip plays");
            }
            // Without a clip the state is still added, with a motion count of 0.
            if (state.m_Clip) {
                addMotion(state.m_Clip.Get(), 0.0f, Vec2(0.0f));
            }
        } else {
            const bool twoD = state.m_Blend == BlendType::Blend2D;
            const char* consequence = "the first child plays alone";
            out.parameterX = ResolveParameter(state.m_BlendParameter, where + " blend", true, consequence);
            if (twoD) {
                out.parameterY = ResolveParameter(state.m_BlendParameterY, where + " blend (y)", true, consequence);
            }
            if (state.m_Clip) {
                Problem(where + ": m_Clip is ignored by a blend state");
            }
            if (state.m_Children.size() > MaxBlendChildren) {
                Problem(fmt::format("{}: {} blend children, at most {} play", where, state.m_Children.size(), MaxBlendChildren));
            }
            std::vector<std::size_t> order;
            // The limit counts only children that have a clip, so a skipped one does not use up a
            // place. It matches the fixed size of the weights array in Animator::Playing.
            for (std::size_t c = 0; c < state.m_Children.size() && order.size() < MaxBlendChildren; ++c) {
                if (!state.m_Children[c].m_Clip) {
                    Problem(fmt::format("{}: blend child {} has no clip; ignored", where, c));
                    continue;
                }
                order.push_back(c);
            }
            // A one-dimensional blend stores its children by rising threshold: 5, 0, 2 becomes the
            // order 1, 2, 0. Equal thresholds keep their authored order. The limit above has
            // already been applied, so it keeps the first children as authored, not the lowest
            // thresholds. Two-dimensional blends keep the authored order throughout.
            if (!twoD) {
                std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                    return state.m_Children[a].m_Threshold < state.m_Children[b].m_Threshold;
                });
            }
            for (std::size_t c : order) {
                const BlendChild& child = state.m_Children[c];
                addMotion(child.m_Clip.Get(), child.m_Threshold, child.m_Position);
            }
            // The child that remains is the first after sorting, so for a one-dimensional blend it
            // is the one with the lowest threshold. The motions behind it are cut from all three
            // arrays, so the next state's motions start right after it.
            if (out.parameterX < 0 || (twoD && out.parameterY < 0)) {
                out.blend = BlendType::None;   // without its parameters the first child plays alone
                out.motionCount = std::min<std::uint32_t>(1, static_cast<std::uint32_t>(order.size()));
                m_out.motions.resize(out.firstMotion + out.motionCount);
                m_out.thresholds.resize(m_out.motions.size());
                m_out.positions.resize(m_out.motions.size());
                m_out.states.push_back(out);
                return;
            }
        }
        out.motionCount = static_cast<std::uint32_t>(m_out.motions.size()) - out.firstMotion;
        m_out.states.push_back(out);
    }

    // Appends the transition only when all of it is usable; each early return leaves the
    // transitions and conditions as they were before the call.
    void AddTransition(const Layer& layer, const AnimatorTransition& t, const std::string& where, bool fromAnyState)
    {
        Transition out{};
        out.destination = FindState(layer, t.m_Destination);
        if (out.destination < 0) {
            Problem(fmt::format("{}: unknown destination state '{}'; transition ignored", where, t.m_Destination));
            return;
        }
        out.duration = std::max(0.0f, t.m_Duration);
        out.hasExitTime = t.m_HasExitTime && !fromAnyState;
        out.exitTime = std::max(0.0f, t.m_ExitTime);
        out.canTransitionToSelf = t.m_CanTransitionToSelf;
        if (t.m_HasExitTime && fromAnyState) {
            Problem(where + ": any-state transitions have no exit time; m_HasExitTime ignored");
        }
        // Tests the compiled flag, not the authored one: an any-state transition with an exit time
        // and no conditions has lost its exit time by now and is dropped too.
        if (t.m_Conditions.empty() && !out.hasExitTime) {
            Problem(where + ": no conditions and no exit time; transition ignored");
            return;
        }
        out.firstCondition = static_cast<std::uint32_t>(m_out.conditions.size());
        for (std::size_t i = 0; i < t.m_Conditions.size(); ++i) {
            const AnimatorCondition& c = t.m_Conditions[i];
            const std::string cw = fmt::format("{} condition {}", where, i);
            const int p = ResolveParameter(c.m_Parameter, cw, false, "transition ignored");
            if (p < 0) {
                // Takes back the conditions already added for this transition, so that no orphans
                // stay in the shared array. One bad condition rejects the whole transition,
                // because leaving out just that condition would let it be taken more easily than
                // authored.
                m_out.conditions.resize(out.firstCondition);
                return;
            }
            const AnimatorParameterType type = m_out.parameters[static_cast<std::size_t>(p)].type;
            if (!ModeFits(c.m_Mode, type)) {
                m_out.conditions.resize(out.firstCondition);
                Problem(fmt::format("{}: this mode cannot test the {} parameter '{}'; transition ignored", cw, TypeName(type),
                                    c.m_Parameter));
                return;
            }
            m_out.conditions.push_back({p, c.m_Mode, c.m_Threshold});
        }
        out.conditionCount = static_cast<std::uint32_t>(m_out.conditions.size()) - out.firstCondition;
        m_out.transitions.push_back(out);
    }

    const AnimatorController& m_c;
    CompiledController& m_out;
    std::string m_label;
};

} // namespace

// Appends to `out` and looks up parameters in it, so it has to be empty at the start.
void Compile(const AnimatorController& controller, CompiledController& out)
{
    Compiler(controller, out).Run();
}

} // namespace AnimDetail

AnimatorController::AnimatorController() = default;
AnimatorController::~AnimatorController() = default;

// Threads that call this at the same time wait for the first one to finish compiling. Problems are
// logged during that single run, and later edits to the controller do not reach the result. If
// compiling throws, m_compiled is not yet set and the next call tries again.
const AnimDetail::CompiledController& AnimatorController::GetCompiled() const
{
    std::call_once(m_once, [this] {
        auto compiled = std::make_unique<AnimDetail::CompiledController>();
        AnimDetail::Compile(*this, *compiled);
        for (const AnimDetail::Motion& m : compiled->motions) {
            m.clip->Prepare();   // clips report their own problems, once each
        }
        for (const std::string& line : compiled->problems) {
            Log::Warning("{}", line);
        }
        m_compiled = std::move(compiled);
    });
    return *m_compiled;
}

// Appends to `problems` without clearing it. The first call may also compile the controller and
// log the same lines.
void AnimatorController::Validate(std::vector<std::string>& problems) const
{
    const AnimDetail::CompiledController& c = GetCompiled();
    problems.insert(problems.end(), c.problems.begin(), c.problems.end());
    std::vector<const AnimationClip*> clips;
    for (const AnimDetail::Motion& m : c.motions) {
        // A clip shared by several motions is validated once, so its problems are not listed again
        // for each state that plays it.
        if (std::find(clips.begin(), clips.end(), m.clip) == clips.end()) {
            clips.push_back(m.clip);
            m.clip->Validate(problems);
        }
    }
}

} // namespace Engine
