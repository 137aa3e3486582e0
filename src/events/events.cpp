// The contact scan and the explosion trigger.
#include "events/events.h"

#include <utility>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "scene/scene.h"

BodyPairSet pairsLastUpdate;

BodyPair makeBodyPair(const btCollisionObject* a, const btCollisionObject* b) {
    // std::less gives a total order on pointers where the built-in < need not.
    return std::less<const btCollisionObject*>()(b, a) ? BodyPair{b, a} : BodyPair{a, b};
}

bool operator<(const BodyPair& a, const BodyPair& b) {
    const std::less<const btCollisionObject*> less;
    if (a.first != b.first) {
        return less(a.first, b.first);
    }
    return less(a.second, b.second);
}

bool operator==(const BodyPair& a, const BodyPair& b) {
    return a.first == b.first && a.second == b.second;
}

void scanContacts(btDispatcher& contacts, BodyPairSet& previousPairs,
                  const ContactEvent& onCollision, const ContactEvent& onSeparation) {
    // Collect first, then act: a handler may remove an object, which releases its manifolds and
    // reorders the dispatcher's list under the scan.
    std::vector<std::pair<btCollisionObject*, btCollisionObject*>> touching;
    const int manifoldCount = contacts.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* manifold = contacts.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() > 0) {
            // The manifold hands out const objects; the handlers push the bodies they name.
            touching.emplace_back(const_cast<btCollisionObject*>(manifold->getBody0()),
                                  const_cast<btCollisionObject*>(manifold->getBody1()));
        }
    }

    BodyPairSet pairsThisUpdate;
    for (const auto& [body0, body1] : touching) {
        const BodyPair pair = makeBodyPair(body0, body1);
        pairsThisUpdate.insert(pair);
        if (previousPairs.count(pair) == 0) {
            onCollision(body0, body1);
        }
    }

    for (const BodyPair& pair : previousPairs) {
        if (pairsThisUpdate.count(pair) == 0) {
            onSeparation(const_cast<btCollisionObject*>(pair.first),
                         const_cast<btCollisionObject*>(pair.second));
        }
    }

    previousPairs = std::move(pairsThisUpdate);
}

void checkForCollisionEvents() {
    scanContacts(*dispatcher, pairsLastUpdate, collisionEvent, separationEvent);
}

namespace {

// Pushes object away from centre. The strength is divided by the object's distance unless that is
// 0; an object at the very centre is pushed straight up. Returns the strength after division.
float pushAway(btCollisionObject* object, const btVector3& centre, float strength) {
    btVector3 direction = object->getWorldTransform().getOrigin() - centre;
    const float distance = direction.length();
    if (distance != 0.0f) {
        strength /= distance;
        direction.normalize();
    } else {
        direction = btVector3(0, 1, 0);
    }
    if (btRigidBody* body = btRigidBody::upcast(object)) {
        body->applyCentralImpulse(direction * strength);
    }
    return strength;
}

}  // namespace

void collisionEvent(btCollisionObject* body0, btCollisionObject* body1) {
    if (explosion == nullptr || (body0 != explosion && body1 != explosion)) {
        return;
    }
    btCollisionObject* other = body0 == explosion ? body1 : body0;
    other->setActivationState(ACTIVE_TAG);

    // The box's push continues from the strength left by the first one, so the box gets
    // 50 / (r1 * r2), not 50 / r2.
    const btVector3 centre = explosion->getWorldTransform().getOrigin();
    const float strengthLeft = pushAway(other, centre, explosionStrength);
    pushAway(boxRigidBody, centre, strengthLeft);

    world->removeCollisionObject(explosion);
    delete explosion->getCollisionShape();
    delete explosion;
    explosion = nullptr;
}

void separationEvent(btCollisionObject*, btCollisionObject*) {}
