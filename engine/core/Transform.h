#pragma once
// Transform: position, rotation and scale of a SceneObject relative to its parent, and the
// hierarchy itself (parent and ordered children). Every SceneObject has exactly one, always its
// first component. World values are cached and recomputed lazily after a change up the chain.
#include "engine/core/Component.h"
#include "engine/math/Types.h"

#include <span>
#include <vector>

namespace Engine {

class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    // --- local -------------------------------------------------------------------------------
    Vec3 GetLocalPosition() const { return m_localPosition; }
    Quat GetLocalRotation() const { return m_localRotation; }
    Vec3 GetLocalScale() const { return m_localScale; }
    Vec3 GetLocalEulerAngles() const;
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalEulerAngles(const Vec3& degrees);

    // Several local rotations written at once (a pose of a skeleton): each changed transform's
    // subtree is marked stale once, and not again below another changed one, where a
    // SetLocalRotation each would walk the lower bones once per bone above them. World poses read
    // afterwards are the same bit for bit; a transform listed twice takes its last rotation.
    struct LocalRotationWrite {
        Transform* transform;   // not null
        Quat rotation;          // normalised on writing, as SetLocalRotation does
    };
    static void SetLocalRotations(std::span<const LocalRotationWrite> writes);

    // --- world -------------------------------------------------------------------------------
    Vec3 GetPosition() const;
    Quat GetRotation() const;
    Vec3 GetEulerAngles() const;
    Vec3 GetLossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& degrees);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    const Mat4& GetLocalToWorld() const;
    Mat4 GetWorldToLocal() const;

    Vec3 Forward() const;
    Vec3 Right() const;
    Vec3 Up() const;
    void SetForward(const Vec3& forward);

    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

    // Local <-> world conversions (points take position, rotation and scale; directions only
    // rotation; vectors rotation and scale).
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    // --- hierarchy ---------------------------------------------------------------------------
    Transform* GetParent() const { return m_parent; }
    // Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
    // Refuses (returns false) to make an object its own ancestor.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& GetChildren() const { return m_children; }
    // Room for `count` children, for a parent that children visit during play (a hand, a list).
    void ReserveChildren(std::size_t count) { m_children.reserve(count); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Find(std::string_view childPath) const;   // "Arm/Hand": names below this one
    Transform* GetRoot();
    bool IsChildOf(const Transform& ancestor) const;

    // Monotonic counter bumped whenever this transform's world pose may have changed.
    std::uint32_t GetVersion() const;

protected:
    // Called when this transform leaves a parent, joins one or moves among its siblings (a UI
    // transform tells its canvas that the layout is stale; plain transforms need nothing).
    virtual void OnPlaceChanged() {}

private:
    friend class SceneObject;
    void MarkDirty();
    void SetLocalPose(const Vec3& position, const Quat& rotation);
    Vec3 LocalPositionOf(const Vec3& worldPosition) const;
    Quat LocalRotationOf(const Quat& worldRotation) const;
    void UpdateWorld() const;
    void DetachFromParent();

    Vec3 m_localPosition{0.0f};
    Quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 m_localScale{1.0f};

    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;

    mutable Mat4 m_localToWorld{1.0f};
    mutable Quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool m_dirty = true;
    bool m_inBatch = false;   // changed by the SetLocalRotations call under way
    std::uint32_t m_version = 0;
};

} // namespace Engine
