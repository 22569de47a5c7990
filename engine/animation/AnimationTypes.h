#pragma once
// Registers the animation module's components (Animator, RigBuilder, RigLayer,
// TwoBoneIKConstraint), assets (AnimationClip, Avatar, AnimatorController), their plain types
// and enums (HumanBone, ...) with the type registry. Called from RegisterEngineTypes
// (engine/setup).
namespace Engine {

class TypeRegistry;
void RegisterAnimationTypes(TypeRegistry& registry);

} // namespace Engine
