#pragma once
// LocalLookSource: a bot's look source (the local player's is the camera). It looks from its
// look transform (authored, or the skin's chest bone, or its own root) plus a world offset,
// along that transform's forward axis, and announces itself with "OnCharacterAttachLookSource"
// whenever the character's skin changes. On the owned player it removes itself at spawn (and is
// silent from then on).
//
//   "components": [{"type": "LocalLookSource", "m_LookDistance": 1000, "m_PositionOffset": [0, 1, 0]}]
#include "src/character/input/ILookSource.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"

namespace Engine {
class Transform;
}

namespace Controller::Character {

class CharacterSkin;

class LocalLookSource final : public Engine::Component, public ILookSource {
public:
    float m_LookDistance = 1000.0f;
    Engine::Ref<Engine::Transform> m_LookTransform;
    Engine::Vec3 m_PositionOffset{0.0f, 1.0f, 0.0f};   // world space, not rotated

    float LookDistance() const override { return m_LookDistance; }
    Engine::SceneObject* SourceObject() const override;
    Engine::Vec3 GetLookPosition() const override;
    Engine::Vec3 GetLookDirection() const override;

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Connect(bool connect);
    void OnSpawned();
    void OnCharacterSkinChanged(CharacterSkin* skin);
    Engine::Transform& LookTransform() const;

    Engine::Ref<Engine::Component> m_networkCharacter;   // the INetworkCharacter component
    bool m_leaving = false;                              // owned: destroyed at the end of the frame
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Character
