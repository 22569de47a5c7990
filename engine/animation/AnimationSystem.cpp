/*
 * Runs the animation step for one world. Animators are updated first and rig builders after them,
 * so the rigs start from bones that the animators have already written. Both kinds sit in static
 * lists shared by all worlds, which is why each entry is checked against the world being stepped.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Rig.h"
#include "engine/animation/detail/ActiveList.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

namespace AnimDetail {

ActiveList<Animator>& ActiveAnimators()
{
    static ActiveList<Animator> list;
    return list;
}

ActiveList<RigBuilder>& ActiveRigBuilders()
{
    static ActiveList<RigBuilder> list;
    return list;
}

} // namespace AnimDetail

namespace {
bool InWorld(const Component& c, const World& world)
{
    // An object outside a scene has no world to match, so it is skipped rather than updated by
    // whichever world runs.
    const Scene* scene = c.GetSceneObject().GetScene();
    return scene && &scene->GetWorld() == &world && c.IsActiveAndEnabled();
}
} // namespace

void AnimationSystem::Animate(World& world) { Evaluate(world, world.GetTime().deltaTime); }

void AnimationSystem::Evaluate(World& world, float deltaTime)
{
    if (m_views) {
        m_views->Prepare();
    }
    AnimDetail::ActiveAnimators().ForEach([&](Animator& animator) {
        if (InWorld(animator, world)) {
            // Unseen: posed on every other update.
            const bool pose = !m_views || !animator.WasPosed() ||
                              m_views->Sees(animator.GetTransform().GetPosition() + Vec3(0.0f, ViewHeight, 0.0f), ViewRadius);
            animator.Evaluate(deltaTime, m_scratch, pose);
        }
    });
    AnimDetail::ActiveRigBuilders().ForEach([&](RigBuilder& rig) {
        if (InWorld(rig, world)) {
            rig.Evaluate();
        }
    });
}

} // namespace Engine
