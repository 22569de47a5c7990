/*
 * Mounts a skin model on a character and shows or hides its parts as the perspective changes.
 * SetSkin runs in a fixed order: announce, attach, parent, hand over the avatar, rebind the
 * animator, apply the view, announce again. The rebind has to precede the view, because hidden
 * bones are looked up through the character's animator. After that the attached skin reacts to
 * perspective events through its own subscription.
 */
#include "src/character/CharacterSkin.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CameraRig.h"
#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/core/EventHandler.h"
#include "src/core/LayerManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/MeshRenderer.h"

namespace Controller::Character {

using Corekit::Bind;
using Corekit::EventHandler;

namespace {
constexpr int DefaultLayer = Utils::LayerManager::DefaultLayer;
constexpr int OverlayLayer = Utils::LayerManager::OverlayLayer;
} // namespace

// --- CharacterSkin ---------------------------------------------------------------------------

void CharacterSkin::OnCreate()
{
    std::vector<Engine::MeshRenderer*> renderers;
    // Collected once at creation, because OnPerspectiveChanged rewrites these layers: after a
    // switch to third person the objects could no longer be told apart by layer.
    GetSceneObject().GetComponentsInChildren<Engine::MeshRenderer>(renderers, true);
    for (Engine::MeshRenderer* renderer : renderers) {
        if (renderer->GetSceneObject().GetLayer() == OverlayLayer) {
            m_overlayRenderers.emplace_back(&renderer->GetSceneObject());
        }
    }
}

void CharacterSkin::OnDestroy()
{
    Follow(false);
}

BaseCharacter* CharacterSkin::Character() const
{
    return m_Character.Get();
}

void CharacterSkin::Attach(BaseCharacter* character)
{
    // The old subscription goes before the character is replaced, so a skin listens to at most one
    // character. Attaching null leaves it listening to none.
    Follow(false);
    m_Character = character;
    Follow(true);
}

void CharacterSkin::Follow(bool follow)
{
    if (!follow) {
        m_followed.Clear();
        return;
    }
    if (BaseCharacter* character = m_Character.Get()) {
        m_followed.Add(character->GetSceneObject(), CharacterEvents::OnPerspectiveChanged,
                       Bind<&CharacterSkin::OnPerspectiveChanged>(this));
    }
}

void CharacterSkin::OnPerspectiveChanged(bool isFirstPerson)
{
    for (const Engine::Ref<Engine::SceneObject>& ref : m_overlayRenderers) {
        if (Engine::SceneObject* object = ref.Get()) {
            object->SetLayer(isFirstPerson ? OverlayLayer : DefaultLayer);
        }
    }
    ICameraRig* rig = ICameraRig::Current();
    BaseCharacter* character = m_Character.Get();
    // The layers above are switched even without a rig or character; the bones need both, since
    // the rig names them and the character's animator finds them.
    if (!rig || !character) {
        return;
    }
    Engine::Animator* animator = character->GetSceneObject().GetComponent<Engine::Animator>();
    if (!animator) {
        return;
    }
    // A bone scaled to zero collapses the vertices that follow it, which hides part of a mesh
    // without splitting it; a scale of one brings it back.
    const Engine::Vec3 scale(isFirstPerson ? 0.0f : 1.0f);
    for (Engine::HumanBone bone : rig->FirstPersonHiddenBones()) {
        if (Engine::Transform* t = animator->GetBoneTransform(bone)) {
            t->SetLocalScale(scale);
        }
    }
}

// --- CharacterSkinHandler --------------------------------------------------------------------

void CharacterSkinHandler::OnCreate()
{
    m_ownerCharacter = GetSceneObject().GetComponent<BaseCharacter>();
}

Engine::Transform* CharacterSkinHandler::SkinParent() const
{
    Engine::Transform* parent = m_SkinParent.Get();
    return parent ? parent : &GetTransform();
}

void CharacterSkinHandler::Initialize()
{
    Engine::Transform* parent = SkinParent();
    // Only a skin below the parent, not the character's own object.
    for (Engine::Transform* child : parent->GetChildren()) {
        // The first child that holds a skin wins and later ones are left alone. SetSkin may
        // reorder the children, so the loop ends with that call.
        if (CharacterSkin* skin = child->GetSceneObject().GetComponentInChildren<CharacterSkin>(false)) {
            SetSkin(skin);
            return;
        }
    }
}

void CharacterSkinHandler::SetSkin(CharacterSkin* skin)
{
    if (!skin) {
        Engine::Log::Error("CharacterSkinHandler on '{}': no skin to mount", GetSceneObject().GetName());
        return;
    }
    BaseCharacter* character = m_ownerCharacter.Get();
    const Corekit::EventScope scope(GetSceneObject());
    // Raised before m_currentSkin is overwritten, so listeners receive the outgoing skin, which is
    // null on the first mount, and CurrentSkin still returns it.
    EventHandler::Execute(scope, CharacterEvents::OnCharacterWillChangeSkin,
                                                          m_currentSkin.Get(), skin);
    m_currentSkin = skin;
    skin->Attach(character);

    Engine::Transform& skinTransform = skin->GetTransform();
    skinTransform.SetParent(SkinParent(), false);
    skinTransform.SetSiblingIndex(0);
    skinTransform.SetLocalPosition(Engine::Vec3(0.0f));
    skinTransform.SetLocalRotation(Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));

    Engine::Animator* animator = GetSceneObject().GetComponent<Engine::Animator>();
    // The comparison spares the character's own animator when the skin sits on the same object.
    // The avatar is copied before the skin's animator is destroyed, and that happens at once, so
    // listeners of the final event searching the children no longer meet it.
    if (Engine::Animator* skinAnimator = skin->GetSceneObject().GetComponent<Engine::Animator>();
        skinAnimator && skinAnimator != animator) {
        if (animator) {
            animator->m_Avatar = skinAnimator->m_Avatar;
        }
        Engine::World::Current().DestroyImmediate(*skinAnimator);
    }
    // The monitor rebinds the animator to the new bones and snaps its parameters; a character
    // without one still gets its animator rebound.
    if (AnimatorMonitor* monitor = character ? character->Monitor() : nullptr) {
        monitor->Rebuild(character);
    } else if (animator) {
        animator->Rebind();
    }

    // A fresh skin has missed earlier perspective events, so the current view is applied by hand.
    // Without a rig this means third person. The null test keeps a handler without a character
    // from matching an absent local player.
    if (character && character == PlayerCharacter::Local()) {
        ICameraRig* rig = ICameraRig::Current();
        skin->OnPerspectiveChanged(rig && rig->IsFirstPersonView());
    }
    // Raised last because listeners such as CharacterFootEffects look up bones of the new skin
    // here, which needs the rebound animator.
    EventHandler::Execute(scope, CharacterEvents::OnCharacterSkinChanged, skin);
}

} // namespace Controller::Character
