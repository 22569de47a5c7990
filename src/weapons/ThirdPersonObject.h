#pragma once
// ThirdPersonObject: the body of a skin, which nobody sees from inside it. In first person its
// renderers (those below it when it was created: the body parts, not the items later hung on
// its slots) are switched off, in third person on again. The bones stay, so the animator and
// the hands' IK go on working.
//
//   "components": [{"type": "CharacterSkin"}, {"type": "ThirdPersonObject"}]
//
// It follows "OnPerspectiveChanged" on the root of its hierarchy; a skin mounted on a character
// later is connected by the item handler (Follow) when the skin is adopted.
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace Engine {
class MeshRenderer;
}

namespace Controller::Items {

class ThirdPersonObject : public Engine::Component {
public:
    // Listens to the perspective of `root` (the character) from now on, and shows the body as
    // `isFirstPerson` says.
    void Follow(Engine::SceneObject& root, bool isFirstPerson);
    void OnChangePerspectives(bool firstPersonPerspective);
    bool IsBodyShown() const { return m_isShown; }

    void OnCreate() override;
    void OnDestroy() override;

private:
    std::vector<Engine::Ref<Engine::MeshRenderer>> m_body;
    Engine::Ref<Engine::SceneObject> m_root;
    bool m_isShown = true;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Items
