#pragma once
// Registers the animation module's components (Animator, RigBuilder, RigLayer,
// TwoBoneIKConstraint), assets (AnimationClip, Avatar, AnimatorController), their plain types
// and enums (HumanBone, ...) with the type registry. Called from RegisterEngineTypes.
namespace Engine {

class TypeRegistry;
void RegisterAnimationTypes(TypeRegistry& registry);

} // namespace Engine
