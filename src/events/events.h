// Contact events: the scan that turns the dispatcher's contact manifolds into collision and
// separation events, and the one-shot explosion that handles the collision event. No graphics.
#pragma once

#include <functional>
#include <set>

#include <btBulletCollisionCommon.h>

// Two objects in contact, lower address first, so that (a, b) and (b, a) are the same pair.
// Only the addresses are used: an object may already be destroyed when its pair is compared.
struct BodyPair {
    const btCollisionObject* first;
    const btCollisionObject* second;
};

BodyPair makeBodyPair(const btCollisionObject* a, const btCollisionObject* b);
bool operator<(const BodyPair& a, const BodyPair& b);
bool operator==(const BodyPair& a, const BodyPair& b);

using BodyPairSet = std::set<BodyPair>;
using ContactEvent = std::function<void(btCollisionObject*, btCollisionObject*)>;

// The pairs that touched at the previous tick.
extern BodyPairSet pairsLastUpdate;

// Compares the pairs that touch now with previousPairs, then replaces them. Every manifold that
// holds contacts when the scan starts counts, even if a handler changes the manifold list.
// onCollision gets each new pair in the manifold's own order of objects, following the
// dispatcher's list; then onSeparation gets each vanished pair, in pair order.
void scanContacts(btDispatcher& contacts, BodyPairSet& previousPairs,
                  const ContactEvent& onCollision, const ContactEvent& onSeparation);

// Runs the scan over the scene's dispatcher with the two handlers below. Called once per tick.
void checkForCollisionEvents();

// A pair began touching. If one of the two is the explosion trigger, the other object and the box
// are pushed away from its centre, and the trigger is removed and destroyed.
void collisionEvent(btCollisionObject* body0, btCollisionObject* body1);

// A pair stopped touching. Nothing happens.
void separationEvent(btCollisionObject* body0, btCollisionObject* body1);

// Strength of the explosion's push before it is divided by distances.
constexpr float explosionStrength = 50.0f;
