#pragma once
// Interfaces that components on an Animator's object implement to hear from it.
//
//   class Locomotion : public Engine::Component, public Engine::IRootMotionReceiver {
//       void OnAnimatorMove() override { m_gathered += m_animator->GetDeltaPosition(); }
//   };
//   class Monitor : public Engine::Component, public Engine::IAnimationEventReceiver {
//       void OnAnimationEvent(std::string_view name) override { Raise(name); }
//   };
//
// Only enabled components are called. Receivers are found when the animator binds and again
// whenever the object's component count changes.
#include <string_view>

namespace Engine {

// Called after each update while Animator::m_ApplyRootMotion is set. When the object has a
// receiver, the animator leaves its transform alone: moving the character is the receiver's job.
class IRootMotionReceiver {
public:
    virtual void OnAnimatorMove() = 0;

protected:
    ~IRootMotionReceiver() = default;
};

// Called once for each clip event crossed during an update, after the pose and root motion.
class IAnimationEventReceiver {
public:
    virtual void OnAnimationEvent(std::string_view name) = 0;

protected:
    ~IAnimationEventReceiver() = default;
};

} // namespace Engine
