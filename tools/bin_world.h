// A pile: a floor, four walls and N bodies (half 1 m spheres, half 1 m cubes) dropped into the
// bin in layers, about four layers deep, never sleeping. The scale benchmark measures the contact
// scan in it, and the timeline's digest of it shows that a large world simulates alike on every
// platform.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "physics_world.h"

class Bin {
public:
    explicit Bin(int bodyCount) {
        physics.world.setGravity(btVector3(0, -9.8f, 0));
        const int perRow = std::max(2, static_cast<int>(std::ceil(std::sqrt(bodyCount / 4.0))));
        const float half = perRow * 0.6f;
        addStatic(btVector3(half + 1, 0.5f, half + 1), btVector3(0, -0.5f, 0));
        addStatic(btVector3(0.5f, 5, half + 1), btVector3(-half - 0.5f, 5, 0));
        addStatic(btVector3(0.5f, 5, half + 1), btVector3(half + 0.5f, 5, 0));
        addStatic(btVector3(half + 1, 5, 0.5f), btVector3(0, 5, -half - 0.5f));
        addStatic(btVector3(half + 1, 5, 0.5f), btVector3(0, 5, half + 0.5f));

        sphere = std::make_unique<btSphereShape>(0.5f);
        cube = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        for (int i = 0; i < bodyCount; ++i) {
            const int layer = i / (perRow * perRow);
            const int row = i / perRow % perRow;
            const int column = i % perRow;
            // Small offsets from layer to layer so that the stacks topple into a heap.
            const float shift = 0.1f * (layer % 3);
            add(i % 2 == 0 ? static_cast<btCollisionShape*>(sphere.get()) : cube.get(),
                btVector3(-half + 0.6f + column * 1.2f + shift, 0.6f + layer * 1.2f,
                          -half + 0.6f + row * 1.2f - shift),
                1);
        }
    }

    ~Bin() {
        for (int i = physics.world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject* object = physics.world.getCollisionObjectArray()[i];
            physics.world.removeCollisionObject(object);
            delete object;
        }
    }

    void step() {
        physics.world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    }

    btDispatcher& contacts() {
        return physics.dispatcher;
    }

    const btDiscreteDynamicsWorld& world() const {
        return physics.world;
    }

private:
    void addStatic(const btVector3& halfExtents, const btVector3& position) {
        walls.push_back(std::make_unique<btBoxShape>(halfExtents));
        add(walls.back().get(), position, 0);
    }

    void add(btCollisionShape* shape, const btVector3& position, float mass) {
        btTransform pose = btTransform::getIdentity();
        pose.setOrigin(position);
        physics.addBody(shape, mass, pose);
    }

    PhysicsWorld physics;
    std::vector<std::unique_ptr<btBoxShape>> walls;
    std::unique_ptr<btSphereShape> sphere;
    std::unique_ptr<btBoxShape> cube;
};
