#pragma once
// Joints between two bodies, for ragdolls. A joint sits on the object of its own PhysicsBody and
// ties it to m_ConnectedBody (or to the world when that is null). The joint frame is taken from
// the poses the bodies have when the joint is built, so author ragdolls in their rest pose.
// Bodies joined together never collide with each other.
//
//   auto& elbow = forearm.AddComponent<HingeJoint>();
//   elbow.m_ConnectedBody = upperArmBody;
//   elbow.m_Axis = {1, 0, 0}; elbow.m_UseLimits = true; elbow.m_MinAngle = 0; elbow.m_MaxAngle = 140;
//
// Anchors and axes are in the local space of the joint's own object.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Types.h"

namespace Engine {

class PhysicsBody;
class PhysicsWorld;
namespace PhysicsDetail {
struct JointProxy;
struct Access;
}

class Joint : public Component {
public:
    ~Joint() override;

    Ref<PhysicsBody> m_ConnectedBody;
    Vec3 m_Anchor{0.0f};
    Vec3 m_Axis{1.0f, 0.0f, 0.0f};   // hinge axis / twist axis

    // True once both bodies are in the world and the constraint exists.
    bool IsBuilt() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint() = default;

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::Access;
    PhysicsDetail::JointProxy* m_proxy = nullptr;
    PhysicsWorld* m_world = nullptr;
};

// One rotational degree of freedom about m_Axis.
class HingeJoint final : public Joint {
public:
    bool m_UseLimits = false;
    float m_MinAngle = -45.0f;   // degrees
    float m_MaxAngle = 45.0f;
};

// Ball joint with a cone limit on the swing of m_Axis and a limit on the twist about it
// (shoulders, hips, spine).
class ConeTwistJoint final : public Joint {
public:
    Vec3 m_SwingAxis{0.0f, 1.0f, 0.0f};
    float m_SwingSpan1 = 45.0f;   // degrees, swing about m_SwingAxis
    float m_SwingSpan2 = 45.0f;   // degrees, swing about the axis normal to both
    float m_TwistSpan = 20.0f;    // degrees, about m_Axis
};

} // namespace Engine
