#pragma once
// CameraController: the camera that follows the local player. A singleton component on the
// main camera's scene object; it is the player's look source (aim and shots follow its line of
// sight) and the game's ICameraRig, and it places itself every late frame from the look input
// through the active view type (first person, third person, ragdoll, finish).
//
//   controller.AttachCharacter(&locomotion);        // the local player spawned
//   controller.SetViewType<FirstPerson>();          // or ThirdPerson, Ragdoll, FinishViewType
//   controller.Move(lookX, -lookY, {});             // every late frame, by the player's handler
//   controller.AttachCharacter(nullptr);            // before the player despawns
//
// Rules:
// - m_ViewTypes holds at most one view type of each class; SetViewType picks by exact class
//   and logs "Error: Unable to find the view type with name <class>." for one not authored.
// - Switching carries the character's yaw and the old view's pitch over; the first view after
//   none starts facing the way the character faces.
// - Every switch raises "OnPerspectiveChanged" (bool first person) on the character and shows
//   m_FirstPersonCamera (the overlay camera of layer 6) only in first person.
// - Attaching raises "OnCharacterAttachLookSource" (ILookSource*) on the character.
// - Move does nothing without an active view; there is no smoothing: the view says where.
// - On creation the controller lifts itself to the top of the hierarchy (keeping its pose).
//
// The saved perspective is the preference "IsFirstPerson" (true on a fresh install), changed
// only by the HUD's CameraSwitchButton.
#include "src/camera/ViewType.h"
#include "src/character/CameraRig.h"
#include "src/character/input/ILookSource.h"
#include "src/core/Singleton.h"
#include "src/core/TypeName.h"

#include "engine/animation/HumanBone.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine {
class Camera;
}

namespace Controller::Camera {

// A view type class, as SetViewType takes it: null picks nothing.
struct ViewTypeId {
    const std::type_info* type = nullptr;
    std::string_view name;

    template <typename T>
    static ViewTypeId Of()
    {
        return {&typeid(T), Corekit::TypeName<T>()};
    }
};

class CameraController final : public Corekit::Singleton<CameraController>,
                               public Character::ILookSource,
                               public Character::ICameraRig {
public:
    // --- authored ------------------------------------------------------------------------------
    float m_LookDistance = 1000.0f;                 // range of the look ray
    Engine::Ref<Engine::Camera> m_FirstPersonCamera;   // draws layer 6; active only in first person
    std::vector<Engine::HumanBone> m_DisableFirstPersonBones{Engine::HumanBone::Head};
    std::vector<std::unique_ptr<ViewType>> m_ViewTypes;   // one of each kind

    CameraController();
    ~CameraController() override;

    // --- state ---------------------------------------------------------------------------------
    // The camera on this object (found on creation).
    Engine::Camera* Camera() const;
    Engine::Camera* FirstPersonCamera() const;
    Character::CharacterLocomotion* AttachedLocomotion() const;
    // The active view type, or null.
    ViewType* CurrentViewType() const { return m_viewType; }
    // The authored view type of exactly class T, or null.
    template <typename T>
    T* FindViewType() const
    {
        return static_cast<T*>(Find(ViewTypeId::Of<T>()));
    }
    // Whether the active view is a T (or derives from one).
    template <typename T>
    bool IsViewType() const
    {
        return dynamic_cast<const T*>(m_viewType) != nullptr;
    }

    // The saved perspective: preference "IsFirstPerson", true when absent.
    static bool FirstPersonSaved();
    static void SetFirstPersonSaved(bool firstPerson);

    // --- operations ----------------------------------------------------------------------------
    // Follows `character` (null: no view type, first-person camera back under this object).
    void AttachCharacter(Character::CharacterLocomotion* character);
    void AttachCharacter(std::nullptr_t) { AttachCharacter(static_cast<Character::CharacterLocomotion*>(nullptr)); }
    void SetViewType(ViewTypeId type);
    template <typename T>
    void SetViewType()
    {
        SetViewType(ViewTypeId::Of<T>());
    }
    // Disables the active view type and leaves none active.
    void ResetViewType();
    // World origin, identity rotation.
    void ResetPositionAndRotation();

    // --- ICameraRig ----------------------------------------------------------------------------
    // Follows the character's CharacterLocomotion (a character without one is refused with a log line).
    void AttachCharacter(Character::BaseCharacter* character) override;
    void SetFirstPersonView(bool firstPerson) override;
    void SetRagdollView() override;
    bool IsFirstPersonView() const override;
    bool IsFirstPersonSaved() const override { return FirstPersonSaved(); }
    // The active view's ResetRotation.
    void ResetRotation() override;
    // The active view turns by the deltas, then says where the camera stands (rotation first).
    void Move(float deltaYaw, float deltaPitch, const Engine::Vec2& lookDelta) override;
    // The finish view, standing at `point` with its position and rotation.
    void ShowFinishView(const Engine::Transform& point) override;
    std::span<const Engine::HumanBone> FirstPersonHiddenBones() const override { return m_DisableFirstPersonBones; }

    // --- ILookSource (the camera's own position and forward vector) ----------------------------
    float LookDistance() const override { return m_LookDistance; }
    Engine::SceneObject* SourceObject() const override;
    Engine::Vec3 GetLookPosition() const override;
    Engine::Vec3 GetLookDirection() const override;

    // --- hooks ---------------------------------------------------------------------------------
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Initialize();
    ViewType* Find(ViewTypeId type) const;
    void ShowFirstPersonCamera(bool show);

    Engine::Ref<Engine::Camera> m_camera;
    Engine::Ref<Character::CharacterLocomotion> m_locomotion;
    ViewType* m_viewType = nullptr;
    // Exact class of each view type -> its index in m_ViewTypes (a handful: a flat list).
    std::vector<std::pair<const std::type_info*, std::size_t>> m_viewTypeMap;
};

} // namespace Controller::Camera
