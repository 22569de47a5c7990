#pragma once
// IK rigs of a character: one rig layer of the engine's RigBuilder each (its RigLayer sits on
// the same object), switched on and off by fading the layer's weight.
//
//   Player (Animator, RigBuilder, CharacterIK)
//     HandsRig (RigLayer {m_Weight: 0}, HandsIKRig {m_LeftHandConstraint, m_RightHandConstraint})
//       LeftHandIK (TwoBoneIKConstraint)   RightHandIK (TwoBoneIKConstraint)
//
//   rig.EnableOrDisable(true);   // fades the layer to 1 over FadeDuration
//
// A new weight request during a fade replaces it and starts from the weight reached so far.
// The fade is linear and runs on game time.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Engine {
class Animator;
class RigLayer;
class TwoBoneIKConstraint;
class TypeRegistry;
}

namespace Controller::Character {

class BaseCharacter;
class CharacterSkin;

// A linear fade of one value; no allocation, no clock of its own.
struct WeightFade {
    float from = 0.0f;
    float to = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    bool running = false;

    void Start(float current, float target, float seconds);
    // Moves on by `deltaTime` and returns the value now (the target once it has ended).
    float Advance(float deltaTime);
};

class IKRig : public Engine::Component {
public:
    static constexpr float FadeDuration = 0.15f;   // seconds

    virtual void EnableOrDisable(bool isEnable);
    // Fades the layer's weight from where it is now to `weight`, replacing a running fade.
    virtual void SetWeight(float weight);
    // Remembers the character's animation controller (the object the rig returns to on Detach).
    virtual void Initialize(BaseCharacter& character);
    // Moves the rig onto the animation controller's object, so it outlives the skin it was on.
    virtual void Detach();
    // Moves the rig under the skin's object.
    virtual void Attach(CharacterSkin& skin);

    float Weight() const;         // the layer's weight now (0 without a layer)
    float TargetWeight() const { return m_fade.to; }
    bool IsFading() const { return m_fade.running; }

    void OnCreate() override;
    void OnUpdate() override;

protected:
    Engine::Animator* AnimationController() const;
    void MoveUnder(Engine::Transform& parent);

private:
    Engine::Ref<Engine::Animator> m_animator;
    Engine::Ref<Engine::RigLayer> m_layer;
    WeightFade m_fade;
};

// Both hands: on attaching to a skin the two constraints take that skin's arm bones.
class HandsIKRig : public IKRig {
public:
    Engine::Ref<Engine::TwoBoneIKConstraint> m_LeftHandConstraint;
    Engine::Ref<Engine::TwoBoneIKConstraint> m_RightHandConstraint;

    void Attach(CharacterSkin& skin) override;
};

void RegisterIKTypes(Engine::TypeRegistry& registry);

} // namespace Controller::Character
