// A small world of spheres and boxes that a test places by hand, with collision detection run on
// demand and the production contact scan observed through recording handlers. While it exists,
// the scene's world, explosion and box handles point into it, so collisionEvent acts on it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "events/events.h"
#include "physics_world.h"
#include "scene/scene.h"

class ContactWorld {
public:
    ContactWorld() {
        // cleanUp leaves the scene's handles dangling; none of them may reach into this world.
        world = &physics.world;
        explosion = nullptr;
        boxRigidBody = nullptr;
        pairsLastUpdate.clear();
    }
    ~ContactWorld() {
        for (auto& body : bodies) physics.world.removeRigidBody(body.get());
        if (explosion != nullptr) {
            physics.world.removeCollisionObject(explosion);
            delete explosion->getCollisionShape();
            delete explosion;
        }
        world = nullptr;
        explosion = nullptr;
        boxRigidBody = nullptr;
        pairsLastUpdate.clear();
    }

    btRigidBody* addSphere(const std::string& name, float radius, const btVector3& position,
                           float mass = 1) {
        return addBody(name, std::make_unique<btSphereShape>(radius), position, mass);
    }

    btRigidBody* addBox(const std::string& name, float halfExtent, const btVector3& position,
                        float mass = 1) {
        return addBody(name,
                       std::make_unique<btBoxShape>(btVector3(halfExtent, halfExtent, halfExtent)),
                       position, mass);
    }

    // The explosion trigger, as the scene builds it, with the given box as the box it pushes.
    btCollisionObject* addTrigger(btRigidBody* box) {
        // collisionEvent deletes the trigger and its shape itself.
        auto* trigger = new btCollisionObject();
        trigger->setCollisionShape(new btSphereShape(1));
        trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        physics.world.addCollisionObject(trigger, 1, -1);
        names[trigger] = "trigger";
        explosion = trigger;
        boxRigidBody = box;
        return trigger;
    }

    static void place(btCollisionObject* object, const btVector3& position) {
        btTransform pose = btTransform::getIdentity();
        pose.setOrigin(position);
        object->setWorldTransform(pose);
        // Bounding boxes span the move from this pose, so the old one must not linger.
        object->setInterpolationWorldTransform(pose);
    }

    // One tick without dynamics: collision detection on the poses as placed, then the scan.
    // Returns the events it raised, as "collision a b" / "separation a b".
    std::vector<std::string> tick() {
        physics.world.performDiscreteCollisionDetection();
        std::vector<std::string> events;
        pairsLastUpdate.scan(
            physics.dispatcher,
            [&](btCollisionObject* a, btCollisionObject* b) {
                events.push_back("collision " + names[a] + " " + names[b]);
                collisionEvent(a, b);
            },
            [&](btCollisionObject* a, btCollisionObject* b) {
                events.push_back("separation " + names[a] + " " + names[b]);
                separationEvent(a, b);
            });
        return events;
    }

    // The events a pair raises, its objects in this order.
    std::string event(const char* kind, const btCollisionObject* a, const btCollisionObject* b) {
        return std::string(kind) + " " + names[a] + " " + names[b];
    }

    // The index of the manifold between a and b in the dispatcher's list, or -1.
    int manifoldIndex(const btCollisionObject* a, const btCollisionObject* b) {
        for (int i = 0; i < physics.dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = physics.dispatcher.getManifoldByIndexInternal(i);
            if ((m->getBody0() == a && m->getBody1() == b) ||
                (m->getBody0() == b && m->getBody1() == a)) {
                return i;
            }
        }
        return -1;
    }

    btCollisionDispatcher& contacts() {
        return physics.dispatcher;
    }
    int objectCount() const {
        return physics.world.getNumCollisionObjects();
    }

private:
    btRigidBody* addBody(const std::string& name, std::unique_ptr<btCollisionShape> shape,
                         const btVector3& position, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass != 0) shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(mass, nullptr, shape.get(), inertia);
        place(body.get(), position);
        physics.world.addRigidBody(body.get());
        names[body.get()] = name;
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }

    PhysicsWorld physics;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::map<const btCollisionObject*, std::string> names;
};
