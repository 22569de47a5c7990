/*
 * Answers axis and button reads by name, with one gate in front of them. The public reads check
 * IsEnabled() and then call the internal reads, which ask the current platform input. Death,
 * revival and pausing each change a flag and call Refresh(). TouchControlsInput has its own
 * internal reads, which combine the touch controls with the platform input.
 */
#include "src/character/input/PlayerInput.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"

#include "engine/input/Input.h"

namespace Controller::Character {

using Corekit::Bind;
using Corekit::EventHandler;

void PlayerInput::OnCreate()
{
    m_subscriptions.Add(GetSceneObject(), CharacterEvents::OnCharacterDeath, Bind<&PlayerInput::OnDeath>(this));
    m_subscriptions.Add(GetSceneObject(), CharacterEvents::OnCharacterRevive, Bind<&PlayerInput::OnRevive>(this));
}

// The handlers are bound to this object, so they must be gone before it is.
void PlayerInput::OnDestroy() { m_subscriptions.Clear(); }

void PlayerInput::OnDeath(const DamageData& /*damageData*/)
{
    m_dead = true;
    Refresh();
}

void PlayerInput::OnRevive()
{
    // Death and pause have separate flags, so a revival clears only the death and a pause set
    // meanwhile stays recorded.
    m_dead = false;
    Refresh();
}

void PlayerInput::SetPaused(bool paused)
{
    m_paused = paused;
    Refresh();
}

float PlayerInput::GetAxisRaw(std::string_view name) { return IsEnabled() ? GetAxisRawInternal(name) : 0.0f; }
bool PlayerInput::GetButton(std::string_view name) { return IsEnabled() && GetButtonInternal(name); }
bool PlayerInput::GetButtonDown(std::string_view name) { return IsEnabled() && GetButtonDownInternal(name); }
// While disabled the device is not asked at all, so a button released during that time gives no
// release here.
bool PlayerInput::GetButtonUp(std::string_view name) { return IsEnabled() && GetButtonUpInternal(name); }

float PlayerInput::GetAxisRawInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    // With no current input the axis reads as centred, and the button reads below give false.
    return input ? input->GetAxisRaw(name) : 0.0f;
}

bool PlayerInput::GetButtonInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    return input && input->GetButton(name);
}

bool PlayerInput::GetButtonDownInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    return input && input->GetButtonDown(name);
}

bool PlayerInput::GetButtonUpInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    return input && input->GetButtonUp(name);
}

// Touch first; the platform reading stands in while the touch control of that name is idle,
// so a desktop window keeps its keyboard, mouse and gamepad.

float TouchControlsInput::GetAxisRawInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    if (!input) {
        return 0.0f;
    }
    const float touch = input->Touch().GetAxisRaw(name);
    // The two readings are never added: touch 0.4 with a stick at 1.0 gives 0.4, and only a touch
    // reading of exactly 0 lets the 1.0 through.
    return touch != 0.0f ? touch : input->GetAxisRaw(name);
}

bool TouchControlsInput::GetButtonInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    return input && (input->Touch().GetButton(name) || input->GetButton(name));
}

bool TouchControlsInput::GetButtonDownInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    // Presses are combined per source, so a key pressed while the touch button is already held
    // still counts as a new press.
    return input && (input->Touch().GetButtonDown(name) || input->GetButtonDown(name));
}

bool TouchControlsInput::GetButtonUpInternal(std::string_view name)
{
    const Engine::Input* input = Engine::Input::Current();
    // Likewise, letting go of one source reports a release even while the other is still held and
    // GetButton stays true.
    return input && (input->Touch().GetButtonUp(name) || input->GetButtonUp(name));
}

} // namespace Controller::Character
