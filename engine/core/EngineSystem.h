#pragma once
// An engine module (input, physics, animation, rendering, audio) plugged into the world's frame.
// The world calls each system at its place in the frame order; a headless world simply has no
// rendering system. Systems are owned by whoever adds them and must outlive their registration.
namespace Engine {

class World;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame(World&) {}        // after time: input
    virtual void PhysicsStep(World&, float /*dt*/) {} // after the per-step hooks: simulate, callbacks
    virtual void AfterUpdate(World&) {}       // after routines: nothing built in yet
    virtual void Animate(World&) {}           // state machines, poses, root motion, events, IK
    virtual void Render(World&) {}            // cameras, UI, labels
    virtual void EndFrame(World&) {}          // after destructions
    // Before objects of a scene are destroyed: drop cached pointers into them.
    virtual void OnSceneUnloading(World&, class Scene&) {}
};

} // namespace Engine
