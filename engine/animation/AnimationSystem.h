#pragma once
// AnimationSystem: the animation step of the frame.
//
//   Engine::AnimationSystem animation;
//   world.AddSystem(animation);        // after the per-frame hooks, before the late ones
//
// Each frame it updates every enabled Animator of the world by the frame's delta (state
// machines, pose, root motion callbacks, events), then solves every enabled RigBuilder.
// Animators and rig builders run in the order they were enabled. Steady-state evaluation does
// not allocate: bindings are made when an animator binds, and the working memory is the
// system's own scratch.
#include "engine/animation/Animator.h"
#include "engine/core/EngineSystem.h"

namespace Engine {

class World;

class AnimationSystem final : public EngineSystem {
public:
    void Animate(World& world) override;
    // The same step with an explicit delta (tools, benchmarks).
    void Evaluate(World& world, float deltaTime);

private:
    AnimatorScratch m_scratch;
};

} // namespace Engine
