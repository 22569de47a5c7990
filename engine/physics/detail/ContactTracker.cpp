/*
 * Reduces Bullet's contact points to one record per touching collider pair and tells the
 * components on both sides what changed since the previous gather. Gather fills and sorts the
 * current list while the older one is kept, Dispatch walks the two side by side to choose a hook,
 * and Send delivers it to one side at a time. Both lists must be free of duplicates and in the
 * order of Before, or the walk would match the wrong records. Dispatch leaves the lists as they
 * are, so calling it twice after one Gather repeats the hooks.
 */
#include "engine/physics/detail/ContactTracker.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/detail/Backend.h"

#include <algorithm>

namespace Engine::PhysicsDetail {

namespace {

// Linear velocity only, spin is not included. Anything that is not a rigid body counts as standing
// still.
Vec3 VelocityOf(const btCollisionObject* object)
{
    if (const btRigidBody* rigid = btRigidBody::upcast(object)) {
        return FromBt(rigid->getLinearVelocity());
    }
    return Vec3(0.0f);
}

// Pairs sort by their colliders and then by kind, so that a collider that turns into a trigger
// ends its collision and starts a trigger contact instead of carrying on.
template <typename P>
bool Before(const P& x, const P& y)
{
    return x.key < y.key || (x.key == y.key && x.trigger < y.trigger);
}
template <typename P>
bool Same(const P& x, const P& y)
{
    return x.key == y.key && x.trigger == y.trigger;
}

std::uint64_t PairKey(const Collider& a, const Collider& b)
{
    // The smaller id goes in the high half: ids 5 and 9 give 0x0000000500000009. Casting to 32
    // bits first keeps a negative id from spilling sign bits into the other half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a.GetInstanceId())) << 32) |
           static_cast<std::uint32_t>(b.GetInstanceId());
}

} // namespace

void ContactTracker::Gather(btDispatcher& dispatcher, const std::array<std::uint32_t, 32>& layerMasks)
{
    // Swap before clearing, so that the last step's pairs survive for Dispatch to compare against.
    // Two gathers without a Dispatch between them lose the changes of the first.
    std::swap(m_previous, m_current);
    m_current.clear();

    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const ObjectRecord* record0 = RecordOf(manifold->getBody0());
        const ObjectRecord* record1 = RecordOf(manifold->getBody1());
        if (!record0 || !record1) {
            continue;
        }
        // One manifold can hold points of several collider pairs when a body has several
        // colliders, so the search for an existing record covers just this manifold's records.
        // Repeats across manifolds are merged after the sort.
        const std::size_t firstOfManifold = m_current.size();
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > ContactOffset) {
                continue;
            }
            ColliderProxy* c0 = record0->Resolve(point.m_index0);
            ColliderProxy* c1 = record1->Resolve(point.m_index1);
            // Only the row of body 0's collider is consulted, and Bullet decides which body that
            // is, so the masks must agree in both directions.
            if (!c0 || !c1 || c0 == c1 || (layerMasks[static_cast<std::size_t>(c0->layer)] & c1->layerBit) == 0) {
                continue;
            }
            // Order the pair by instance id so that both manifold orders give one key.
            const bool swap = c0->collider->GetInstanceId() > c1->collider->GetInstanceId();
            Collider& a = swap ? *c1->collider : *c0->collider;
            Collider& b = swap ? *c0->collider : *c1->collider;
            const std::uint64_t key = PairKey(a, b);

            Pair* pair = nullptr;
            const bool trigger = c0->trigger || c1->trigger;
            for (std::size_t i = firstOfManifold; i < m_current.size(); ++i) {
                if (m_current[i].key == key && m_current[i].trigger == trigger) {
                    pair = &m_current[i];
                    break;
                }
            }
            if (!pair) {
                pair = &m_current.emplace_back();
                pair->key = key;
                pair->a = &a;
                pair->b = &b;
                pair->trigger = trigger;
                pair->velocityA = VelocityOf(swap ? manifold->getBody1() : manifold->getBody0());
                pair->velocityB = VelocityOf(swap ? manifold->getBody0() : manifold->getBody1());
            }
            // Points beyond the limit are dropped, but the pair still counts as touching.
            if (pair->count < Collision::MaxContacts) {
                // Bullet's normal points from body 1 towards body 0.
                const Vec3 normalTo0 = FromBt(point.m_normalWorldOnB);
                ContactPoint& out = pair->points[pair->count++];
                // The point is taken on b's surface and the normal is turned to run from b to a,
                // whichever body Bullet listed first.
                out.point = FromBt(swap ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
                out.normal = swap ? -normalTo0 : normalTo0;
                out.separation = point.getDistance();
            }
        }
    }

    // One record per pair even when a pair spans several manifolds (compound against compound).
    std::sort(m_current.begin(), m_current.end(), [](const Pair& x, const Pair& y) { return Before(x, y); });
    // Compacts in place: sorted records X X Y become X Y, the second X handing its points to the
    // first as far as they fit, and Y moving from slot 2 to slot 1. Velocities stay those of the
    // record that is kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_current.size(); ++i) {
        if (kept > 0 && Same(m_current[kept - 1], m_current[i])) {
            Pair& into = m_current[kept - 1];
            for (int p = 0; p < m_current[i].count && into.count < Collision::MaxContacts; ++p) {
                into.points[into.count++] = m_current[i].points[p];
            }
            continue;
        }
        if (kept != i) {
            m_current[kept] = m_current[i];
        }
        ++kept;
    }
    m_current.resize(kept);
}

// Runs one hook on the components around self, with other as the opposite side. Hooks may destroy
// objects, so both colliders and the current target are held through Ref and checked again as the
// loop goes on.
void ContactTracker::Send(Collider& self, Collider& other, Hook hook, const Pair& pair, bool selfIsA)
{
    Ref<Collider> selfRef(&self);
    Ref<Collider> otherRef(&other);
    Collision collision;
    bool built = false;

    SceneObject* targets[2] = {&self.GetSceneObject(), nullptr};
    // A collider on a child object also reports to the object that carries its body; when both are
    // the same object, it is told just once.
    if (PhysicsBody* body = self.GetAttachedBody(); body && &body->GetSceneObject() != targets[0]) {
        targets[1] = &body->GetSceneObject();
    }
    for (SceneObject* target : targets) {
        if (!target) {
            continue;
        }
        Ref<SceneObject> targetRef(target);
        for (int i = 0; targetRef && i < target->GetComponentCount(); ++i) {
            Component& component = target->GetComponentAt(i);
            if (!component.Overrides(hook) || !component.IsActiveAndEnabled()) {
                continue;
            }
            Collider* otherNow = otherRef.Get();
            if (!otherNow || !selfRef) {
                return;   // a hook destroyed one side
            }
            switch (hook) {
            case Hook::TriggerEnter:
                component.OnTriggerEnter(*otherNow);
                break;
            case Hook::TriggerExit:
                component.OnTriggerExit(*otherNow);
                break;
            case Hook::CollisionEnter:
            case Hook::CollisionStay:
                // Filled when the first component wants it, then shared by the remaining ones on
                // both targets.
                if (!built) {
                    built = true;
                    collision.collider = otherNow;
                    collision.thisCollider = selfRef.Get();
                    collision.body = otherNow->GetAttachedBody();
                    collision.sceneObject = &otherNow->GetSceneObject();
                    collision.transform = collision.body ? &collision.body->GetTransform() : &otherNow->GetTransform();
                    // Velocity of other as seen from self. The stored normals suit a, so they are
                    // flipped for b and point from other to self either way.
                    collision.relativeVelocity = selfIsA ? pair.velocityB - pair.velocityA : pair.velocityA - pair.velocityB;
                    collision.contactCount = pair.count;
                    for (int p = 0; p < pair.count; ++p) {
                        collision.contacts[p] = pair.points[p];
                        if (!selfIsA) {
                            collision.contacts[p].normal = -collision.contacts[p].normal;
                        }
                    }
                }
                if (hook == Hook::CollisionEnter) {
                    component.OnCollisionEnter(collision);
                } else {
                    component.OnCollisionStay(collision);
                }
                break;
            default:
                break;
            }
        }
    }
}

void ContactTracker::Dispatch()
{
    // Merge walk over the two sorted lists: in both -> stay, only now -> enter, only before -> exit.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < m_current.size() || j < m_previous.size()) {
        // Takes the smaller record, preferring current on a tie. With previous keys 1, 3 and
        // current 1, 2 of one kind, 1 is in both, 2 is new and 3 has ended.
        const bool takeCurrent = j >= m_previous.size() || (i < m_current.size() && !Before(m_previous[j], m_current[i]));
        const bool inBoth = takeCurrent && j < m_previous.size() && Same(m_current[i], m_previous[j]);
        const Pair& pair = takeCurrent ? m_current[i] : m_previous[j];
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        // A pair that lost a collider is passed over without any event, exits included.
        if (a && b) {
            Hook hook;
            bool send = true;
            if (takeCurrent) {
                if (pair.trigger) {
                    hook = Hook::TriggerEnter;
                    send = !inBoth;
                } else {
                    hook = inBoth ? Hook::CollisionStay : Hook::CollisionEnter;
                }
            } else {
                hook = Hook::TriggerExit;
                // Solid pairs end silently, as there is no exit hook for them here.
                send = pair.trigger;
            }
            if (send) {
                Send(*a, *b, hook, pair, true);
                // Fetched again because hooks run by the first Send may have destroyed either
                // collider.
                if ((a = pair.a.Get()) && (b = pair.b.Get())) {
                    Send(*b, *a, hook, pair, false);
                }
            }
        }
        if (takeCurrent) {
            ++i;
            if (inBoth) {
                ++j;
            }
        } else {
            ++j;
        }
    }
}

// Forgets the touching state without sending exits; pairs still touching at the next Gather are
// reported as new.
void ContactTracker::Clear()
{
    m_current.clear();
    m_previous.clear();
}

} // namespace Engine::PhysicsDetail
