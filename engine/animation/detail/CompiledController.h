#pragma once
// The runtime form of an AnimatorController: names resolved to indices, flat arrays, sorted
// blend children. Internal to the animation module (Animator reads it; nothing else should).
#include "engine/animation/AnimatorController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::AnimDetail {

inline constexpr std::size_t MaxBlendChildren = 16;

struct Parameter {
    int hash;
    AnimatorParameterType type;
    float defaultFloat;
    int defaultInt;
    bool defaultBool;
    const std::string* name;
};

struct Condition {
    std::int32_t parameter;         // index into parameters
    AnimatorConditionMode mode;
    float threshold;
};

struct Transition {
    std::int32_t destination;       // index into states
    std::uint32_t firstCondition;
    std::uint32_t conditionCount;
    float duration;
    float exitTime;
    bool hasExitTime;
    bool canTransitionToSelf;
};

struct Motion {
    const AnimationClip* clip;      // never null
    float threshold;
    Vec2 position;
};

struct State {
    int nameHash;
    const std::string* name;
    std::uint32_t firstMotion;
    std::uint32_t motionCount;      // 0: an empty state
    BlendType blend;
    std::int32_t parameterX;        // -1 when unused
    std::int32_t parameterY;
    float speed;
    bool loops;                     // any of its clips loops
    std::uint32_t firstTransition;
    std::uint32_t transitionCount;
    bool exitTimed;                 // a transition out of it waits for an exit time
    // Parameters the ways out of it read, the layer's any-state ones included (bit i:
    // parameter i; all bits once there are more than 64 parameters).
    std::uint64_t watched;
};

struct Layer {
    int nameHash;
    const std::string* name;
    float weight;
    HumanBoneMask mask;
    std::uint32_t firstState;
    std::uint32_t stateCount;       // 0: the layer plays nothing
    std::int32_t defaultState;      // index into states
    std::uint32_t firstAnyTransition;
    std::uint32_t anyTransitionCount;
};

struct CompiledController {
    std::vector<Parameter> parameters;
    std::vector<Layer> layers;
    std::vector<State> states;
    std::vector<Motion> motions;
    std::vector<float> thresholds;   // parallel to motions (1D)
    std::vector<Vec2> positions;     // parallel to motions (2D)
    std::vector<Transition> transitions;
    std::vector<Condition> conditions;
    std::vector<std::string> problems;

    int FindParameter(int hash) const;
};

void Compile(const AnimatorController& controller, CompiledController& out);

} // namespace Engine::AnimDetail
