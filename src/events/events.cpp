// The demo's contact events and the explosion trigger.
#include "events/events.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "scene/scene.h"

BodyPairSet pairsLastUpdate;
EventWatcher* eventWatcher = nullptr;

void checkForCollisionEvents() {
    pairsLastUpdate.scan(
        *dispatcher,
        [](btCollisionObject* body0, btCollisionObject* body1) {
            if (eventWatcher != nullptr) eventWatcher->beforeCollision(body0, body1);
            collisionEvent(body0, body1);
            if (eventWatcher != nullptr) eventWatcher->afterCollision(body0, body1);
        },
        [](btCollisionObject* body0, btCollisionObject* body1) {
            separationEvent(body0, body1);
            if (eventWatcher != nullptr) eventWatcher->afterSeparation(body0, body1);
        });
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
