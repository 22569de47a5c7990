#pragma once
// Skins: a character's exchangeable visible model.
//
//   CharacterSkinHandler (character root)   mounts a skin under m_SkinParent, hands the skin's
//                                           avatar to the character's animator, and raises
//                                           "OnCharacterWillChangeSkin" (old, new) and
//                                           "OnCharacterSkinChanged" (new) on the character
//   CharacterSkin (skin model root)         hides what the first-person camera must not see
//
//   handler.SetSkin(&world.Instantiate(*skinTemplate).GetComponent<CharacterSkin>());
//
// The previous skin is neither destroyed nor detached by a change (its owner decides).
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace Controller::Character {

class BaseCharacter;

class CharacterSkin : public Engine::Component {
public:
    Engine::Ref<BaseCharacter> m_Character;   // set by Attach

    BaseCharacter* Character() const;

    // Binds the skin to its character and follows the character's "OnPerspectiveChanged".
    void Attach(BaseCharacter* character);
    // First person: the overlay parts go to the overlay layer (6) and the camera's hidden bones
    // shrink to nothing; third person: default layer (0) and unit scale.
    void OnPerspectiveChanged(bool isFirstPerson);

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Follow(bool follow);

    // Renderer objects that sat on the overlay layer when the skin was created.
    std::vector<Engine::Ref<Engine::SceneObject>> m_overlayRenderers;
    Corekit::Subscriptions m_followed;   // the character object listened to
};

class CharacterSkinHandler : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> m_SkinParent;   // where skins are mounted

    CharacterSkin* CurrentSkin() const { return m_currentSkin.Get(); }

    // Adopts a skin already placed under the skin parent, if there is one.
    void Initialize();
    // Mounts `skin` as the first child of the skin parent (null is refused with a log line).
    void SetSkin(CharacterSkin* skin);

    void OnCreate() override;

private:
    Engine::Transform* SkinParent() const;

    Engine::Ref<CharacterSkin> m_currentSkin;
    Engine::Ref<BaseCharacter> m_ownerCharacter;
};

} // namespace Controller::Character
