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
//
// Given the views of the world (SetViews), an animator that no view sees within ViewRadius of
// a point ViewHeight above its object is posed every other frame: its state machines, root motion and
// events still advance every frame, its bones (and its rig) keep the last pose in between.
#include "engine/animation/Animator.h"
#include "engine/core/EngineSystem.h"

namespace Engine {

class World;

// What the views of the world (cameras) take in; asked once a frame for each animator.
class IViewSet {
public:
    virtual ~IViewSet() = default;
    virtual void Prepare() = 0;   // once a frame, before the questions
    virtual bool Sees(const Vec3& center, float radius) const = 0;
};

class AnimationSystem final : public EngineSystem {
public:
    // About a standing character: its middle, and room for its arms and what it holds.
    static constexpr float ViewHeight = 0.9f;
    static constexpr float ViewRadius = 1.5f;

    void Animate(World& world) override;
    // The same step with an explicit delta (tools, benchmarks).
    void Evaluate(World& world, float deltaTime);
    // Null (the default): every animator is posed every frame.
    void SetViews(IViewSet* views) { m_views = views; }

private:
    AnimatorScratch m_scratch;
    IViewSet* m_views = nullptr;
};

} // namespace Engine
