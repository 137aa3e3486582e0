// This demo's contact events: the scan run over the scene's dispatcher once per tick, and the
// one-shot explosion that handles the collision event. No graphics.
#pragma once

#include "contact_scan.h"

// The pairs that touched at the previous tick.
extern BodyPairSet pairsLastUpdate;

// Runs the scan over the scene's dispatcher with the two handlers below. Called once per tick.
void checkForCollisionEvents();

// A pair began touching. If one of the two is the explosion trigger, the other object and the box
// are pushed away from its centre, and the trigger is removed and destroyed.
void collisionEvent(btCollisionObject* body0, btCollisionObject* body1);

// A pair stopped touching. Nothing happens.
void separationEvent(btCollisionObject* body0, btCollisionObject* body1);

// Strength of the explosion's push before it is divided by distances.
constexpr float explosionStrength = 50.0f;
