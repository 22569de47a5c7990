#pragma once
// AnimatorController: the state machine of a character model, authored as a data asset.
//
//   { "type": "AnimatorController",
//     "m_Parameters": [ { "m_Name": "Forward", "m_Type": "Float" },
//                       { "m_Name": "Jump", "m_Type": "Trigger" } ],
//     "m_Layers": [ { "m_Name": "Base", "m_DefaultState": "Move",
//       "m_States": [
//         { "m_Name": "Move", "m_Blend": "Blend2D", "m_BlendParameter": "Horizontal", "m_BlendParameterY": "Forward",
//           "m_Children": [ { "m_Clip": { "asset": "Animation/Idle" }, "m_Position": [0, 0] }, ... ] },
//         { "m_Name": "Jump", "m_Clip": { "asset": "Animation/Jump" },
//           "m_Transitions": [ { "m_Destination": "Move", "m_HasExitTime": true, "m_ExitTime": 0.9 } ] } ],
//       "m_AnyStateTransitions": [ { "m_Destination": "Jump", "m_Duration": 0.1,
//                                    "m_Conditions": [ { "m_Parameter": "Jump", "m_Mode": "Trigger" } ] } ] },
//       { "m_Name": "Slot0", "m_Weight": 1, "m_Mask": ["LeftUpperArm", "LeftLowerArm", "LeftHand"], ... } ] }
//
// Layers: the first is the base; each later layer overrides the bones of its mask (all bones
// when empty) by its weight, and only where its playing clips animate them, so an empty state
// lets the layers below show through.
// States: a clip (m_Clip), a 1D blend over one parameter (children at m_Threshold) or a 2D blend
// over two (children at m_Position, freeform gradient bands). The children of a blend keep one
// shared normalized time, so cycles of different lengths stay in step.
// Transitions: taken when every condition holds and, with m_HasExitTime, when the state's
// normalized time passes m_ExitTime (every cycle for a looping state when it is below 1). They
// cross-fade over m_Duration seconds and are not interrupted. Any-state transitions are checked
// first, from every state, but never into the state already playing unless
// m_CanTransitionToSelf. A transition that is taken consumes the triggers it tests.
// Conditions: Greater / Less (float, int), Equals / NotEqual (int, float, bool), If / IfNot
// (bool, trigger), Trigger (trigger).
//
// The asset is compiled once, on first use; names that do not resolve are logged then and the
// parts that use them are left out (Validate lists the same problems).
#include "engine/animation/AnimationClip.h"
#include "engine/animation/HumanBone.h"
#include "engine/core/Reflected.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class AnimatorParameterType : std::uint8_t { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode : std::uint8_t { Greater, Less, Equals, NotEqual, If, IfNot, Trigger };
enum class BlendType : std::uint8_t { None, Blend1D, Blend2D };

struct AnimatorParameter : Reflected {
    std::string m_Name;
    AnimatorParameterType m_Type = AnimatorParameterType::Float;
    float m_DefaultFloat = 0.0f;
    int m_DefaultInt = 0;
    bool m_DefaultBool = false;
};

struct AnimatorCondition : Reflected {
    std::string m_Parameter;
    AnimatorConditionMode m_Mode = AnimatorConditionMode::If;
    float m_Threshold = 0.0f;
};

struct AnimatorTransition : Reflected {
    std::string m_Destination;
    std::vector<AnimatorCondition> m_Conditions;
    float m_Duration = 0.1f;        // seconds of cross-fade
    bool m_HasExitTime = false;
    float m_ExitTime = 1.0f;        // normalized time of the source state
    bool m_CanTransitionToSelf = false;   // any-state transitions only
};

struct BlendChild : Reflected {
    AssetRef<AnimationClip> m_Clip;
    float m_Threshold = 0.0f;       // Blend1D
    Vec2 m_Position{0.0f};          // Blend2D
};

struct AnimatorState : Reflected {
    std::string m_Name;
    float m_Speed = 1.0f;
    AssetRef<AnimationClip> m_Clip;  // BlendType::None; null for an empty state
    BlendType m_Blend = BlendType::None;
    std::string m_BlendParameter;
    std::string m_BlendParameterY;
    std::vector<BlendChild> m_Children;
    std::vector<AnimatorTransition> m_Transitions;
};

struct AnimatorLayer : Reflected {
    std::string m_Name;
    float m_Weight = 1.0f;
    std::vector<HumanBone> m_Mask;   // empty: every bone
    std::string m_DefaultState;      // empty: the first state
    std::vector<AnimatorState> m_States;
    std::vector<AnimatorTransition> m_AnyStateTransitions;
};

namespace AnimDetail {
struct CompiledController;
}

class AnimatorController : public DataAsset {
public:
    AnimatorController();
    ~AnimatorController() override;

    std::vector<AnimatorParameter> m_Parameters;
    std::vector<AnimatorLayer> m_Layers;

    // The runtime form (built once; safe from any thread). Read the fields above only before.
    const AnimDetail::CompiledController& GetCompiled() const;
    // Authoring problems of the controller and of the clips it plays, appended.
    void Validate(std::vector<std::string>& problems) const;

private:
    mutable std::once_flag m_once;
    mutable std::unique_ptr<AnimDetail::CompiledController> m_compiled;
};

} // namespace Engine
