// This demo's contact events: the scan run over the scene's dispatcher once per tick, and the
// one-shot explosion that handles the collision event. No graphics.
#pragma once

#include "contact_scan.h"

// The pairs that touched at the previous tick.
extern BodyPairSet pairsLastUpdate;

// Runs the scan over the scene's dispatcher with the two handlers below. Called once per tick.
void checkForCollisionEvents();

// Whoever wants to see the events as the demo handles them (the timeline, which prints them): told
// of a collision just before its handler runs and just after, and of a separation after.
class EventWatcher {
public:
    virtual ~EventWatcher() = default;
    virtual void beforeCollision(btCollisionObject* body0, btCollisionObject* body1) = 0;
    virtual void afterCollision(btCollisionObject* body0, btCollisionObject* body1) = 0;
    virtual void afterSeparation(btCollisionObject* body0, btCollisionObject* body1) = 0;
};

// The one watching, or none (in the program).
extern EventWatcher* eventWatcher;

// A pair began touching. If one of the two is the explosion trigger, the other object and the box
// are pushed away from its centre, and the trigger is removed and destroyed.
void collisionEvent(btCollisionObject* body0, btCollisionObject* body1);

// A pair stopped touching. Nothing happens.
void separationEvent(btCollisionObject* body0, btCollisionObject* body1);

// Strength of the explosion's push before it is divided by distances.
constexpr float explosionStrength = 50.0f;
