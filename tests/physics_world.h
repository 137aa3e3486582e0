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

    // A body of the given mass (0: fixed) at pose, never put to sleep, which its caller deletes
    // once it is out of the world.
    btRigidBody* addBody(btCollisionShape* shape, float mass, const btTransform& pose) {
        btVector3 inertia(0, 0, 0);
        if (mass != 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        auto* body = new btRigidBody(info);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        return body;
    }
};
