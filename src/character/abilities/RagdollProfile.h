#pragma once
// The ragdoll of a skeleton, authored once and shared by every skin built on it.
//
//   RagdollProfile (data asset, assets/Skins/Ragdolls/)   one part per limb: the bone (a path
//       below the skin root), its mass and collision shape, and the joint to the nearest part
//       above it (none for the root part)
//   RagdollBuilder (on a skin model root)                  puts the parts onto the bones when the
//       skin is created: a kinematic PhysicsBody, a disabled collider on the profile's layer
//       and the joint, so the Ragdoll ability only flips them
//
//   { "type": "RagdollBuilder", "m_Profile": {"asset": "Skins/Ragdolls/Humanoid"} }
//
// Joints are built from the bones' poses at creation, so a skin must be created in its rest
// pose (as templates are). Bones the profile names but the skin lacks are logged and skipped.
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <string>
#include <vector>

namespace Engine {
class TypeRegistry;
}

namespace Controller::Character {

enum class RagdollShape : int { Box = 0, Sphere = 1, Capsule = 2 };
enum class RagdollJoint : int { None = 0, Hinge = 1, ConeTwist = 2 };

struct RagdollPart : Engine::Reflected {
    std::string m_Bone;                  // "pelvis/thigh_l", below the skin root
    float m_Mass = 1.0f;
    RagdollShape m_Shape = RagdollShape::Box;
    Engine::Vec3 m_Center{0.0f};         // bone space
    Engine::Vec3 m_Size{0.1f};           // box
    float m_Radius = 0.1f;               // sphere, capsule
    float m_Height = 0.3f;               // capsule, along the bone's y
    RagdollJoint m_Joint = RagdollJoint::None;
    Engine::Vec3 m_Axis{1.0f, 0.0f, 0.0f};       // hinge axis / twist axis, bone space
    Engine::Vec3 m_SwingAxis{0.0f, 1.0f, 0.0f};  // cone-twist
    float m_MinAngle = -45.0f;           // hinge limits, degrees
    float m_MaxAngle = 45.0f;
    float m_SwingSpan1 = 45.0f;          // cone-twist spans, degrees
    float m_SwingSpan2 = 45.0f;
    float m_TwistSpan = 20.0f;
};

// When a fallen body counts as lying still: every check interval each bone's pose is compared
// with the last check's; once no bone moved or turned beyond the limits for the rest time, the
// body freezes where it lies (kinematic and asleep, still solid and hit by rays) until revival.
// Limbs trembling at their joint limits would otherwise keep the solver busy until the round
// ends. A body limp for the longest time freezes whatever it does (0: never).
struct RagdollRest : Engine::Reflected {
    float m_CheckInterval = 0.25f;   // seconds
    float m_Distance = 0.02f;        // metres a bone may move between checks
    float m_Angle = 4.0f;            // degrees a bone may turn between checks
    float m_Time = 0.5f;             // seconds of quiet checks
    float m_LongestLimp = 3.0f;      // seconds
};

class RagdollProfile : public Engine::DataAsset {
public:
    int m_Layer = 21;   // the parts' collision layer
    float m_Drag = 0.05f;
    float m_AngularDrag = 0.3f;
    float m_SleepVelocity = 0.8f;          // a fallen body at rest sleeps below these speeds
    float m_SleepAngularVelocity = 57.3f;  // degrees per second
    // Solver iterations for falling bodies while only ragdolls fall (0: the world's count).
    int m_SolverIterations = 6;
    RagdollRest m_Rest;
    std::vector<RagdollPart> m_Parts;   // a part's parent part comes before it

    void Validate(std::vector<std::string>& problems) const;
};

class RagdollBuilder : public Engine::Component {
public:
    Engine::AssetRef<RagdollProfile> m_Profile;

    void OnCreate() override;
};

void RegisterRagdollTypes(Engine::TypeRegistry& registry);

} // namespace Controller::Character
