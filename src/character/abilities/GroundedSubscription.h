#pragma once
// GroundedSubscription: keeps an ability subscribed to its character's
// "OnCharacterIsGroundedChanged" and undoes it with the same scope and callback, even after the
// character object is gone.
//
//   m_grounded.Set<&Jump::OnGroundedChanged>(this, CharacterObject(), true);   // listen
//   m_grounded.Set<&Jump::OnGroundedChanged>(this, nullptr, false);            // stop
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace Controller::Character::Abilities {

class GroundedSubscription {
public:
    template <auto Method, typename T>
    void Set(T* owner, Engine::SceneObject* character, bool listen)
    {
        if (listen == m_listening) {
            return;
        }
        const auto handler = Corekit::Bind<Method>(owner);
        if (listen) {
            if (!character) {
                return;
            }
            m_object = character->GetHandle();
            Corekit::EventHandler::Subscribe(Corekit::EventScope(character), CharacterEvents::OnCharacterIsGroundedChanged,
                                             handler);
        } else {
            const Corekit::EventScope scope(Engine::Ref<Engine::SceneObject>::FromHandle(m_object));
            Corekit::EventHandler::Unsubscribe(scope, CharacterEvents::OnCharacterIsGroundedChanged, handler);
        }
        m_listening = listen;
    }

private:
    bool m_listening = false;
    Engine::Handle m_object;
};

} // namespace Controller::Character::Abilities
