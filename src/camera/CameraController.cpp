/*
 * Runs the camera as a small state machine: at most one of the authored view types is active, and
 * that view computes the rotation and position that are written to this object's transform.
 * Creation indexes the views by exact class, and attaching hands the followed character to every
 * view, active or not, so a later switch needs no second attach. Switching disables the old view
 * before it enables the next one, then updates the overlay camera and tells the character. Look
 * queries go to the active view and fall back to the transform when there is none.
 */
#include "src/camera/CameraController.h"

#include "src/camera/FinishViewType.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"
#include "src/core/SavedPerspective.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace Controller::Camera {

using Corekit::EventHandler;
using Corekit::EventScope;

CameraController::CameraController() = default;
CameraController::~CameraController() = default;

bool CameraController::FirstPersonSaved() { return Corekit::SavedPerspective::IsFirstPerson(); }

void CameraController::SetFirstPersonSaved(bool firstPerson) { Corekit::SavedPerspective::SetFirstPerson(firstPerson); }

Engine::Camera* CameraController::Camera() const { return m_camera.Get(); }

Engine::Camera* CameraController::FirstPersonCamera() const { return m_FirstPersonCamera.Get(); }

Character::CharacterLocomotion* CameraController::AttachedLocomotion() const { return m_locomotion.Get(); }

// --- lifecycle -----------------------------------------------------------------------------------

void CameraController::OnCreate()
{
    Singleton::OnCreate();
    Initialize();
    Register(this);
}

// Deinitializes every non-null view, including one that Initialize left out of the map as a
// duplicate, because that one was initialized too. m_viewType only points into m_ViewTypes, so it
// is cleared here and never deleted.
void CameraController::OnDestroy()
{
    Singleton::OnDestroy();
    for (const std::unique_ptr<ViewType>& view : m_ViewTypes) {
        if (view) {
            view->Deinitialize();
        }
    }
    m_viewType = nullptr;
    Unregister(this);
}

void CameraController::Initialize()
{
    m_camera = GetComponent<Engine::Camera>();
    // Leaves any parent while keeping the world pose, so that a moving parent cannot add to the
    // placement that Move writes.
    GetTransform().SetParent(nullptr, true);
    m_viewTypeMap.clear();
    for (std::size_t i = 0; i < m_ViewTypes.size(); ++i) {
        ViewType* view = m_ViewTypes[i].get();
        if (!view) {
            continue;
        }
        view->Initialize(*this);
        const std::type_info* type = &typeid(*view);
        // Compares the type_info objects and not their addresses, since the language does not
        // promise a single address per class.
        const bool known = std::any_of(m_viewTypeMap.begin(), m_viewTypeMap.end(),
                                       [type](const auto& entry) { return *entry.first == *type; });
        if (known) {
            Engine::Log::Warning("CameraController on '{}': a second view type of one class is ignored (index {})",
                                 GetSceneObject().GetName(), i);
            continue;
        }
        // Stores the index into m_ViewTypes, so that list must not be reordered or shortened after
        // creation. Null entries keep their slot: with {null, A, B}, A maps to 1 and B to 2.
        m_viewTypeMap.emplace_back(type, i);
    }
}

ViewType* CameraController::Find(ViewTypeId type) const
{
    if (!type.type) {
        return nullptr;
    }
    for (const auto& [cls, index] : m_viewTypeMap) {
        if (*cls == *type.type) {
            return m_ViewTypes[index].get();
        }
    }
    return nullptr;
}

// --- following -----------------------------------------------------------------------------------

void CameraController::AttachCharacter(Character::CharacterLocomotion* character)
{
    m_locomotion = character;
    if (!character) {
        // The active view is disabled while it still has its character; only afterwards are all
        // views detached.
        ResetViewType();
        for (const std::unique_ptr<ViewType>& view : m_ViewTypes) {
            if (view) {
                view->AttachCharacter(nullptr);   // stop hearing the character that goes
            }
        }
        if (Engine::Camera* overlay = FirstPersonCamera()) {
            overlay->GetTransform().SetParent(&GetTransform(), true);
        }
        return;
    }
    for (const std::unique_ptr<ViewType>& view : m_ViewTypes) {
        if (view) {
            view->AttachCharacter(character);
        }
    }
    // Yaw is passed as a turn, not as an absolute angle. With no active view this does nothing,
    // and the first SetViewType makes the turn instead.
    Move(character->Yaw(), 0.0f, Engine::Vec2(0.0f));
    EventHandler::Execute(EventScope(character->GetSceneObject()),
                                                   CharacterEvents::OnCharacterAttachLookSource, this);
}

void CameraController::AttachCharacter(Character::BaseCharacter* character)
{
    if (!character) {
        // The literal picks the nullptr_t overload, which forwards to the locomotion one; passing
        // `character` here would call this method again without end.
        AttachCharacter(nullptr);
        return;
    }
    auto* locomotion = character->GetSceneObject().GetComponent<Character::CharacterLocomotion>();
    if (!locomotion) {
        Engine::Log::Error("CameraController: character '{}' has no CharacterLocomotion to follow",
                           character->GetSceneObject().GetName());
        // A refused character leaves the previous attachment and view as they were.
        return;
    }
    AttachCharacter(locomotion);
}

// --- view types ----------------------------------------------------------------------------------

void CameraController::SetViewType(ViewTypeId type)
{
    // The exact class is compared, not IsViewType: Ragdoll derives from ThirdPerson, so a
    // dynamic_cast test would take a request for third person during ragdoll as already met.
    if (!type.type || (m_viewType && typeid(*m_viewType) == *type.type)) {
        return;
    }
    // The lookup comes before any change, so a class that was not authored leaves the current view
    // running.
    ViewType* next = Find(type);
    if (!next) {
        Engine::Log::Error("Error: Unable to find the view type with name {}.", type.name);
        return;
    }
    Character::CharacterLocomotion* locomotion = m_locomotion.Get();
    // Has to be read before m_viewType is replaced, as it decides below whether the new view still
    // needs its opening turn.
    const bool hadView = m_viewType != nullptr;
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (hadView) {
        yaw = locomotion ? locomotion->Yaw() : 0.0f;
        pitch = m_viewType->Pitch();
        m_viewType->DisableView();
    }
    m_viewType = next;
    // With the character at yaw 90 and the old pitch at 10, a switch enables the next view at (90,
    // 10). With no old view it is enabled at (0, 0), and the Move below turns it by 90.
    next->EnableView(yaw, pitch);
    if (!hadView) {
        // The first view after none starts facing the way the character faces.
        Move(locomotion ? locomotion->Yaw() : 0.0f, 0.0f, Engine::Vec2(0.0f));
    }
    // Read after the switch, so it describes the new view. Both the overlay camera and the event
    // use this one value.
    const bool firstPerson = IsViewType<FirstPerson>();
    ShowFirstPersonCamera(firstPerson);
    if (locomotion) {
        EventHandler::Execute(EventScope(locomotion->GetSceneObject()), CharacterEvents::OnPerspectiveChanged,
                                    firstPerson);
    }
}

void CameraController::ResetViewType()
{
    if (m_viewType) {
        m_viewType->DisableView();
    }
    m_viewType = nullptr;
}

void CameraController::ShowFirstPersonCamera(bool show)
{
    if (Engine::Camera* overlay = FirstPersonCamera()) {
        overlay->GetSceneObject().SetActive(show);
    }
}

void CameraController::SetFirstPersonView(bool firstPerson)
{
    firstPerson ? SetViewType<FirstPerson>() : SetViewType<ThirdPerson>();
}

void CameraController::SetRagdollView() { SetViewType<Ragdoll>(); }

bool CameraController::IsFirstPersonView() const { return IsViewType<FirstPerson>(); }

// --- placement -----------------------------------------------------------------------------------

void CameraController::ResetRotation()
{
    if (m_viewType) {
        m_viewType->ResetRotation();
    }
}

// Rotate must run before the view's Move, so that the position can be worked out from the angles
// of this frame rather than those of the last.
void CameraController::Move(float deltaYaw, float deltaPitch, const Engine::Vec2& lookDelta)
{
    if (!m_viewType) {
        return;
    }
    Engine::Transform& transform = GetTransform();
    transform.SetRotation(m_viewType->Rotate(deltaYaw, deltaPitch, lookDelta));
    transform.SetPosition(m_viewType->Move());
}

void CameraController::ResetPositionAndRotation()
{
    GetTransform().SetPositionAndRotation(Engine::Vec3(0.0f), Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// The view is set first because SetViewType may itself call Move when no view was active, which
// would overwrite a placement made earlier.
void CameraController::ShowFinishView(const Engine::Transform& point)
{
    SetViewType<FinishViewType>();
    GetTransform().SetPositionAndRotation(point.GetPosition(), point.GetRotation());
}

// --- look source ---------------------------------------------------------------------------------

Engine::SceneObject* CameraController::SourceObject() const { return &GetSceneObject(); }

Engine::Vec3 CameraController::GetLookPosition() const
{
    return m_viewType ? m_viewType->LookPosition() : GetTransform().GetPosition();
}

Engine::Vec3 CameraController::GetLookDirection() const
{
    return m_viewType ? m_viewType->LookDirection() : GetTransform().Forward();
}

} // namespace Controller::Camera
