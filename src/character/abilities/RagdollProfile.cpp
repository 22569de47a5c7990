/*
 * Turns an authored list of parts into a ragdoll on the skin's skeleton, and checks and registers
 * that data. For each part the builder finds its bone and adds a body, a shape and, where a body
 * exists further up, a joint to it. Bodies start kinematic and colliders disabled; the Ragdoll
 * ability flips both when the character goes limp. Validation reports bad values as messages that
 * carry the path of the field, and registration ties the names in the data to the members and the
 * check to the asset type.
 */
#include "src/character/abilities/RagdollProfile.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Log.h"

#include <utility>

namespace Controller::Character {

namespace {

// Returns the shape as its base type so the caller can disable it without knowing which kind was
// made. Each kind reads only its own sizes.
Engine::Collider& AddShape(Engine::SceneObject& bone, const RagdollPart& part)
{
    switch (part.m_Shape) {
    case RagdollShape::Sphere: {
        auto& sphere = bone.AddComponent<Engine::SphereCollider>();
        sphere.SetRadius(part.m_Radius);
        sphere.SetCenter(part.m_Center);
        return sphere;
    }
    case RagdollShape::Capsule: {
        auto& capsule = bone.AddComponent<Engine::CapsuleCollider>();
        capsule.SetRadius(part.m_Radius);
        capsule.SetHeight(part.m_Height);
        capsule.SetCenter(part.m_Center);
        return capsule;
    }
    // Leaves the switch for the box code below, which also serves as the fallback, so every path
    // returns a collider.
    case RagdollShape::Box:
        break;
    }
    auto& box = bone.AddComponent<Engine::BoxCollider>();
    box.SetSize(part.m_Size);
    box.SetCenter(part.m_Center);
    return box;
}

// The body of the nearest part above `bone`, up to (not beyond) the skin root.
Engine::PhysicsBody* ParentBody(const Engine::Transform& bone, const Engine::Transform& root)
{
    // Starts at the parent, so a bone never finds its own body. Bones without a part are stepped
    // over: a shin under a helper bone under a thigh joins the thigh.
    for (Engine::Transform* t = bone.GetParent(); t; t = t->GetParent()) {
        if (Engine::PhysicsBody* body = t->GetSceneObject().GetComponent<Engine::PhysicsBody>()) {
            return body;
        }
        // Tested after the lookup, so a body on the root itself still counts.
        if (t == &root) {
            break;
        }
    }
    return nullptr;
}

void AddJoint(Engine::SceneObject& bone, const RagdollPart& part, Engine::PhysicsBody* parent)
{
    // A part that asks for a joint but has no body above it is left unjoined.
    if (part.m_Joint == RagdollJoint::None || !parent) {
        return;
    }
    Engine::Joint* joint = nullptr;
    if (part.m_Joint == RagdollJoint::Hinge) {
        auto& hinge = bone.AddComponent<Engine::HingeJoint>();
        hinge.m_UseLimits = true;
        hinge.m_MinAngle = part.m_MinAngle;
        hinge.m_MaxAngle = part.m_MaxAngle;
        joint = &hinge;
    } else {
        auto& cone = bone.AddComponent<Engine::ConeTwistJoint>();
        cone.m_SwingAxis = part.m_SwingAxis;
        cone.m_SwingSpan1 = part.m_SwingSpan1;
        cone.m_SwingSpan2 = part.m_SwingSpan2;
        cone.m_TwistSpan = part.m_TwistSpan;
        joint = &cone;
    }
    // The axis and the connected body are common to both kinds, so they are set once through the
    // base pointer.
    joint->m_Axis = part.m_Axis;
    joint->m_ConnectedBody = parent;
    // Added enabled before the fields were set: rebuild with them.
    joint->SetEnabled(false);
    joint->SetEnabled(true);
}

} // namespace

// Adds every problem it finds instead of stopping at the first, and leaves entries already in the
// list alone.
void RagdollProfile::Validate(std::vector<std::string>& problems) const
{
    const std::string file = GetAssetPath().empty() ? std::string("RagdollProfile") : GetAssetPath();
    // Written as a negated comparison so that NaN, which fails every comparison, is reported too.
    // The other float checks do the same.
    if (!(m_SleepVelocity >= 0.0f)) {
        problems.push_back(file + ": /m_SleepVelocity: must be 0 or above");
    }
    if (!(m_SleepAngularVelocity >= 0.0f)) {
        problems.push_back(file + ": /m_SleepAngularVelocity: must be 0 or above");
    }
    if (m_SolverIterations < 0) {
        problems.push_back(file + ": /m_SolverIterations: must be 0 or above");
    }
    // CheckRest adds this interval to both its clocks, so at 0 neither would advance.
    if (!(m_Rest.m_CheckInterval > 0.0f)) {
        problems.push_back(file + ": /m_Rest/m_CheckInterval: must be above 0");
    }
    // Zero is allowed here; for m_LongestLimp it switches the cap off.
    const std::pair<const char*, float> limits[] = {{"m_Distance", m_Rest.m_Distance},
                                                    {"m_Angle", m_Rest.m_Angle},
                                                    {"m_Time", m_Rest.m_Time},
                                                    {"m_LongestLimp", m_Rest.m_LongestLimp}};
    for (const auto& [name, value] : limits) {
        if (!(value >= 0.0f)) {
            problems.push_back(file + ": /m_Rest/" + name + ": must be 0 or above");
        }
    }
    for (std::size_t i = 0; i < m_Parts.size(); ++i) {
        const RagdollPart& part = m_Parts[i];
        // Gives the place by index from 0, so a bad mass in the third part reads
        // /m_Parts/2/m_Mass.
        const std::string at = file + ": /m_Parts/" + std::to_string(i);
        if (part.m_Bone.empty()) {
            problems.push_back(at + "/m_Bone: no bone named");
        }
        if (!(part.m_Mass > 0.0f)) {
            problems.push_back(at + "/m_Mass: must be above 0");
        }
        // Tests only the sizes the shape uses: a sphere with radius 0.1 and height 0 passes, a
        // capsule with the same numbers does not, and a box ignores the radius.
        const bool sized = part.m_Shape == RagdollShape::Box
                               ? part.m_Size.x > 0.0f && part.m_Size.y > 0.0f && part.m_Size.z > 0.0f
                               : part.m_Radius > 0.0f && (part.m_Shape != RagdollShape::Capsule || part.m_Height > 0.0f);
        if (!sized) {
            problems.push_back(at + ": the shape needs sizes above 0");
        }
        if (part.m_Joint != RagdollJoint::None && i == 0) {
            problems.push_back(at + "/m_Joint: the first part is the root and has nothing to join");
        }
    }
}

// Builds the parts in list order, and a joint can only reach a body that already exists, so a
// parent part must be listed before its children. With hips, spine, head the head joins the spine;
// with hips, head, spine it joins the hips instead.
void RagdollBuilder::OnCreate()
{
    const RagdollProfile* profile = m_Profile.Get();
    if (!profile) {
        return;
    }
    Engine::Transform& root = GetTransform();
    for (const RagdollPart& part : profile->m_Parts) {
        Engine::Transform* bone = root.Find(part.m_Bone);
        if (!bone) {
            Engine::Log::Error("RagdollBuilder on '{}': no bone '{}' for {}", GetSceneObject().GetName(), part.m_Bone,
                               profile->GetAssetPath());
            // Only this part is dropped. Parts further down look past its bone and join the next
            // body above.
            continue;
        }
        Engine::SceneObject& object = bone->GetSceneObject();
        object.SetLayer(profile->m_Layer);
        Engine::PhysicsBody* parent = ParentBody(*bone, root);
        auto& body = object.AddComponent<Engine::PhysicsBody>();
        // While the character lives its bones only carry hit colliders for queries.
        body.m_KinematicContacts = false;
        body.m_CollisionGroup = GetSceneObject().GetInstanceId();   // its own bones never collide
        body.SetKinematic(true);
        body.SetMass(part.m_Mass);
        body.m_Drag = profile->m_Drag;
        body.m_AngularDrag = profile->m_AngularDrag;
        body.m_SleepVelocity = profile->m_SleepVelocity;
        body.m_SleepAngularVelocity = profile->m_SleepAngularVelocity;
        body.m_SolverIterationLimit = profile->m_SolverIterations;
        // The collider stays off until EnableRagdoll switches it on together with the dynamic
        // bodies.
        AddShape(object, part).SetEnabled(false);
        AddJoint(object, part, parent);
    }
}

// The strings are the names used in the data and in the paths Validate reports, so renaming a
// member means keeping its string or changing the data with it.
void RegisterRagdollTypes(Engine::TypeRegistry& r)
{
    r.Enum<RagdollShape>("RagdollShape",
                         {{"Box", RagdollShape::Box}, {"Sphere", RagdollShape::Sphere}, {"Capsule", RagdollShape::Capsule}});
    r.Enum<RagdollJoint>("RagdollJoint",
                         {{"None", RagdollJoint::None}, {"Hinge", RagdollJoint::Hinge}, {"ConeTwist", RagdollJoint::ConeTwist}});
    r.Plain<RagdollPart>("RagdollPart")
        .Field("m_Bone", &RagdollPart::m_Bone)
        .Field("m_Mass", &RagdollPart::m_Mass)
        .Field("m_Shape", &RagdollPart::m_Shape)
        .Field("m_Center", &RagdollPart::m_Center)
        .Field("m_Size", &RagdollPart::m_Size)
        .Field("m_Radius", &RagdollPart::m_Radius)
        .Field("m_Height", &RagdollPart::m_Height)
        .Field("m_Joint", &RagdollPart::m_Joint)
        .Field("m_Axis", &RagdollPart::m_Axis)
        .Field("m_SwingAxis", &RagdollPart::m_SwingAxis)
        .Field("m_MinAngle", &RagdollPart::m_MinAngle)
        .Field("m_MaxAngle", &RagdollPart::m_MaxAngle)
        .Field("m_SwingSpan1", &RagdollPart::m_SwingSpan1)
        .Field("m_SwingSpan2", &RagdollPart::m_SwingSpan2)
        .Field("m_TwistSpan", &RagdollPart::m_TwistSpan);
    r.Plain<RagdollRest>("RagdollRest")
        .Field("m_CheckInterval", &RagdollRest::m_CheckInterval)
        .Field("m_Distance", &RagdollRest::m_Distance)
        .Field("m_Angle", &RagdollRest::m_Angle)
        .Field("m_Time", &RagdollRest::m_Time)
        .Field("m_LongestLimp", &RagdollRest::m_LongestLimp);
    // Attaches Validate to the asset type, next to the fields it checks.
    r.Asset<RagdollProfile>("RagdollProfile")
        .Check<&RagdollProfile::Validate>()
        .Field("m_Layer", &RagdollProfile::m_Layer)
        .Field("m_Drag", &RagdollProfile::m_Drag)
        .Field("m_AngularDrag", &RagdollProfile::m_AngularDrag)
        .Field("m_SleepVelocity", &RagdollProfile::m_SleepVelocity)
        .Field("m_SleepAngularVelocity", &RagdollProfile::m_SleepAngularVelocity)
        .Field("m_SolverIterations", &RagdollProfile::m_SolverIterations)
        .Field("m_Rest", &RagdollProfile::m_Rest)
        .Field("m_Parts", &RagdollProfile::m_Parts);
    r.Component<RagdollBuilder>("RagdollBuilder").Field("m_Profile", &RagdollBuilder::m_Profile);
}

} // namespace Controller::Character
