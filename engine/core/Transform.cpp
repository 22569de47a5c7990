/*
 * Keeps each object's local position, rotation and scale, and derives its world matrix and world
 * rotation from the chain of parents. Setters store local values and, when something changed, call
 * MarkDirty, which flags the whole subtree and moves its versions; getters go through UpdateWorld,
 * which rebuilds the caches on the next read. World-space setters convert into the parent's space
 * first and then take the same local path. Parent and child links are raw pointers on both sides
 * and have to change together.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// A write of the value already held moves no version and dirties nothing (bit for bit, so that
// a sign of zero or a NaN still counts as a change).
template <typename T>
bool SameBits(const T& a, const T& b)
{
    // Compares raw bytes, so T must have no padding, as with the vectors and quaternions passed
    // here. Writing the same NaN again compares equal and does not dirty the subtree a second
    // time.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace

Transform::Transform() = default;

Transform::~Transform()
{
    // Children are owned (and deleted) by the SceneObject; here only the links are cut.
    for (Transform* child : m_children) {
        child->m_parent = nullptr;
    }
    // The parent's child list holds a raw pointer to this transform, which has to go before the
    // memory does.
    DetachFromParent();
}

void Transform::MarkDirty()
{
    // Always walks the subtree so that every version moves; world matrices stay lazy.
    m_dirty = true;
    ++m_version;
    for (Transform* child : m_children) {
        child->MarkDirty();
    }
}

// A clean flag is enough to trust the cache, because MarkDirty flags every descendant of a changed
// transform. A stale one asks its parent first, so the recursion climbs only as far as the nearest
// clean ancestor. The getters are const but write these mutable caches, so a stale transform must
// not be read from two threads at once.
void Transform::UpdateWorld() const
{
    if (!m_dirty) {
        return;
    }
    const Mat4 local = Math::TRS(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        m_localToWorld = m_parent->GetLocalToWorld() * local;
        // Rotation is carried down separately instead of being taken out of the matrix, where
        // scale is mixed in; normalising at each level keeps rounding errors from building up
        // along a deep chain.
        m_worldRotation = glm::normalize(m_parent->GetRotation() * m_localRotation);
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
    }
    m_dirty = false;
}

// The counter is unsigned and wraps around, so compare a remembered version for inequality, not
// for order.
std::uint32_t Transform::GetVersion() const { return m_version; }

Vec3 Transform::GetLocalEulerAngles() const { return Math::EulerAngles(m_localRotation); }

void Transform::SetLocalPosition(const Vec3& p)
{
    SetLocalPose(p, m_localRotation);
}

void Transform::SetLocalRotation(const Quat& q)
{
    SetLocalPose(m_localPosition, glm::normalize(q));
}

void Transform::SetLocalScale(const Vec3& s)
{
    if (SameBits(s, m_localScale)) {
        return;
    }
    m_localScale = s;
    MarkDirty();
}

// Stores both values with a single walk of the subtree. The rotation must already be normalised,
// since it is stored as given; the callers here see to that.
void Transform::SetLocalPose(const Vec3& position, const Quat& rotation)
{
    if (SameBits(position, m_localPosition) && SameBits(rotation, m_localRotation)) {
        return;
    }
    m_localPosition = position;
    m_localRotation = rotation;
    MarkDirty();
}

void Transform::SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Math::Euler(degrees)); }

// Works in three passes: write and flag the changed rotations, mark the topmost flagged transforms
// dirty, then clear the flags. With a hip, its knee and an arm elsewhere all changed, only the hip
// and the arm are walked, and the hip's walk reaches the knee.
void Transform::SetLocalRotations(std::span<const LocalRotationWrite> writes)
{
    for (const LocalRotationWrite& w : writes) {
        const Quat q = glm::normalize(w.rotation);
        if (!SameBits(q, w.transform->m_localRotation)) {
            w.transform->m_localRotation = q;
            w.transform->m_inBatch = true;
        }
    }
    // Only the world poses are stale and nothing reads them until the end: a changed transform
    // below another is covered by that one's walk (a skeleton is a few levels deep and a pose
    // has a handful of turning bones, so looking up the parents is cheaper than walking twice).
    for (const LocalRotationWrite& w : writes) {
        Transform* t = w.transform;
        if (!t->m_inBatch) {
            continue;
        }
        bool covered = false;
        for (const Transform* p = t->m_parent; p && !covered; p = p->m_parent) {
            covered = p->m_inBatch;
        }
        if (!covered) {
            t->MarkDirty();
        }
    }
    // The flags are cleared only now because the pass above reads those of ancestors; clearing
    // them as it went would make a lower bone look uncovered and walk its subtree again.
    for (const LocalRotationWrite& w : writes) {
        w.transform->m_inBatch = false;
    }
}

const Mat4& Transform::GetLocalToWorld() const
{
    UpdateWorld();
    return m_localToWorld;
}

Mat4 Transform::GetWorldToLocal() const
{
    const Mat4& m = GetLocalToWorld();
    if (glm::determinant(glm::mat3(m)) != 0.0f) {
        const Mat4 inverse = glm::inverse(m);
        // A non-zero determinant can still have a reciprocal beyond the float range: a uniform
        // scale of 1e-13 gives about 1e-39. The sum turns infinite or NaN if one of its terms is,
        // which sends such a matrix to the fallback as well.
        if (std::isfinite(inverse[0][0] + inverse[1][1] + inverse[2][2] + inverse[3][0] + inverse[3][1] + inverse[3][2])) {
            return inverse;
        }
    }
    // A zero scale on the chain (a pop-in tween starting from 0) flattens the space and there is no
    // inverse. Undo each level instead, with 0 for the reciprocal of a zero scale: a child placed
    // under a collapsed parent gets a finite local pose rather than NaN.
    const auto reciprocal = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
    // The local matrix is translation * rotation * scale, so its inverse is built in the opposite
    // order: inverse scale, inverse rotation, negated translation.
    Mat4 local = glm::scale(Mat4(1.0f), Vec3(reciprocal(m_localScale.x), reciprocal(m_localScale.y), reciprocal(m_localScale.z)));
    local *= glm::mat4_cast(glm::inverse(m_localRotation));
    local *= glm::translate(Mat4(1.0f), -m_localPosition);
    return m_parent ? local * m_parent->GetWorldToLocal() : local;
}

Vec3 Transform::GetPosition() const { return Vec3(GetLocalToWorld()[3]); }

Quat Transform::GetRotation() const
{
    UpdateWorld();
    return m_worldRotation;
}

Vec3 Transform::GetEulerAngles() const { return Math::EulerAngles(GetRotation()); }

// Takes the lengths of the matrix's axis columns, so the result is never negative: a scale of -2
// reads as 2.
Vec3 Transform::GetLossyScale() const
{
    const Mat4& m = GetLocalToWorld();
    return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

void Transform::SetPosition(const Vec3& p)
{
    SetLocalPose(LocalPositionOf(p), m_localRotation);
}

Vec3 Transform::LocalPositionOf(const Vec3& p) const { return m_parent ? m_parent->InverseTransformPoint(p) : p; }

// World rotation is parent * local, hence local is inverse(parent) * world. Without a parent,
// local and world are the same.
Quat Transform::LocalRotationOf(const Quat& q) const
{
    return m_parent ? glm::normalize(glm::inverse(m_parent->GetRotation()) * q) : glm::normalize(q);
}

void Transform::SetRotation(const Quat& q)
{
    SetLocalPose(m_localPosition, LocalRotationOf(q));
}

void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(Math::Euler(degrees)); }

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q)
{
    SetLocalPose(LocalPositionOf(p), LocalRotationOf(q));   // one walk of the subtree, not two
}

Vec3 Transform::Forward() const { return Math::Rotate(GetRotation(), Vec3(0, 0, 1)); }
Vec3 Transform::Right() const { return Math::Rotate(GetRotation(), Vec3(1, 0, 0)); }
Vec3 Transform::Up() const { return Math::Rotate(GetRotation(), Vec3(0, 1, 0)); }

void Transform::SetForward(const Vec3& forward) { SetRotation(Math::LookRotation(forward, Vec3(0, 1, 0))); }

// A local delta is turned by the rotation but not scaled, so (0, 0, 1) moves one world unit
// however large the object is.
void Transform::Translate(const Vec3& delta, bool worldSpace)
{
    SetPosition(GetPosition() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace)
{
    const Quat r = Math::Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace) {
        SetRotation(r * GetRotation());
    } else {
        SetLocalRotation(m_localRotation * r);
    }
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up)
{
    const Vec3 dir = worldPoint - GetPosition();
    // A target at the object's own position gives no direction, and the rotation is left as it
    // was.
    if (glm::dot(dir, dir) > 0.0f) {
        SetRotation(Math::LookRotation(dir, up));
    }
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(GetLocalToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(GetWorldToLocal() * Vec4(p, 1.0f)); }
Vec3 Transform::TransformDirection(const Vec3& d) const { return Math::Rotate(GetRotation(), d); }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return Math::Rotate(glm::inverse(GetRotation()), d); }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(GetLocalToWorld() * Vec4(v, 0.0f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const { return Vec3(GetWorldToLocal() * Vec4(v, 0.0f)); }

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return m_children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const
{
    if (!m_parent) {
        return 0;
    }
    const auto& siblings = m_parent->m_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// The index counts places after this transform has been taken out: in [A, B, C], moving A to 1
// gives [B, A, C], and 9 is clamped to 2 and gives [B, C, A]. World poses do not depend on sibling
// order, so nothing is marked dirty.
void Transform::SetSiblingIndex(int index)
{
    if (!m_parent) {
        return;
    }
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    OnPlaceChanged();
}

// Goes down one name per step and takes the first child that matches, without going back to try a
// later sibling of the same name. An empty path returns this transform, and "Arm/" finds the same
// as "Arm".
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children) {
            if (child->GetSceneObject().GetName() == name) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::GetRoot()
{
    Transform* t = this;
    while (t->m_parent) {
        t = t->m_parent;
    }
    return t;
}

// A transform counts as a child of itself, which is how SetParent also refuses to parent an object
// to itself.
bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

// Cuts the links only; marking poses stale and calling OnPlaceChanged are left to the caller.
void Transform::DetachFromParent()
{
    if (!m_parent) {
        return;
    }
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == m_parent) {
        return true;
    }
    if (parent && parent->IsChildOf(*this)) {
        return false;
    }
    // The world pose has to be read before the links change, since afterwards it would be computed
    // from the new parent.
    const Vec3 worldPos = GetPosition();
    const Quat worldRot = GetRotation();
    const Vec3 worldScale = GetLossyScale();

    OnPlaceChanged();   // where it leaves
    DetachFromParent();
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
    }
    OnPlaceChanged();   // where it arrives
    // Needed even when the pose is restored below: SetLocalPose skips its own marking if the local
    // values come out unchanged, although the parent is a different one.
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        if (parent) {
            const Vec3 ps = parent->GetLossyScale();
            // Divides out the new parent's scale: a world scale of 2 under a parent of 4 becomes
            // 0.5. A parent axis of zero gives 0 instead of a division by zero.
            m_localScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            m_localScale = worldScale;
        }
        MarkDirty();
    }
    // Comes last because the world may run activation hooks from here, and they should find the
    // links and the pose finished.
    if (World* world = World::TryCurrent()) {
        world->OnParentChanged(GetSceneObject());
    }
    return true;
}

} // namespace Engine
