/*
 * Shows or hides a fixed set of mesh renderers as the perspective of a root object changes.
 * Creation gathers the renderers and, when the object already has a parent, starts listening on
 * the topmost ancestor; Follow can move the listening to another root later. Both the event and
 * Follow end in OnChangePerspectives, which applies the flag.
 */
#include "src/weapons/ThirdPersonObject.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

namespace Controller::Items {

void ThirdPersonObject::OnCreate()
{
    std::vector<Engine::MeshRenderer*> renderers;
    GetSceneObject().GetComponentsInChildren<Engine::MeshRenderer>(renderers, true);
    m_body.reserve(renderers.size());
    for (Engine::MeshRenderer* renderer : renderers) {
        m_body.emplace_back(renderer);
    }
    Engine::Transform* root = &GetTransform();
    while (root->GetParent()) {
        root = root->GetParent();
    }
    if (root != &GetTransform()) {
        Follow(root->GetSceneObject(), false);
    }
}

void ThirdPersonObject::OnDestroy() { m_subscriptions.Clear(); }

void ThirdPersonObject::Follow(Engine::SceneObject& root, bool isFirstPerson)
{
    // A repeated call for the same root keeps the existing subscription and only applies the flag.
    if (m_root.Get() != &root) {
        m_subscriptions.Clear();
        m_root = &root;
        m_subscriptions.Add(root, CharacterEvents::OnPerspectiveChanged,
                            Corekit::Bind<&ThirdPersonObject::OnChangePerspectives>(this));
    }
    OnChangePerspectives(isFirstPerson);
}

void ThirdPersonObject::OnChangePerspectives(bool firstPersonPerspective)
{
    m_isShown = !firstPersonPerspective;
    for (const Engine::Ref<Engine::MeshRenderer>& ref : m_body) {
        if (Engine::MeshRenderer* renderer = ref.Get()) {
            renderer->SetEnabled(m_isShown);
        }
    }
}

} // namespace Controller::Items
