// A rigid-body world of its own, with the same parts the scene builds its world from, for tests
// and benchmarks that place their own bodies.
#pragma once

#include <btBulletDynamicsCommon.h>

struct PhysicsWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};
