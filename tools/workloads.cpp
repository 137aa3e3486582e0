// Bullet's classic workloads; see the header. Every pose is built from exact constants and the
// portable maths, so that the worlds start alike everywhere.
#include "workloads.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletDynamics/ConstraintSolver/btGearConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "maths/portable_math.h"
#include "physics_world.h"
#include "scene/exact_state.h"

namespace {

constexpr float tickStep = 1.0f / 60;

// A world of its own and what a workload puts in it, released in order: the constraints, then the
// bodies, which must have none left, then the shapes and meshes.
class Workload {
public:
    Workload() {
        physics.world.setGravity(btVector3(0, -9.81f, 0));
    }

    virtual ~Workload() {
        btDiscreteDynamicsWorld& world = physics.world;
        for (int i = world.getNumConstraints() - 1; i >= 0; --i) {
            world.removeConstraint(world.getConstraint(i));
        }
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }

    Workload(const Workload&) = delete;
    Workload& operator=(const Workload&) = delete;

    // Called before each tick, from 1 on.
    virtual void beforeTick(int) {}

    void tick() {
        physics.world.stepSimulation(tickStep, 1, tickStep);
    }

    // A digest of every body's exact state and every constraint's applied impulse; finite is
    // cleared if any of them is not a finite number.
    std::uint64_t digest(bool& finite) const {
        std::string state;
        const btCollisionObjectArray& objects = physics.world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            if (const btRigidBody* body = btRigidBody::upcast(objects[i])) {
                appendExactState(state, *body);
            }
        }
        for (const auto& constraint : constraints) {
            state += ' ';
            appendHexFloat(state, constraint->getAppliedImpulse());
        }
        if (state.find("inf") != std::string::npos || state.find("nan") != std::string::npos) {
            finite = false;
        }
        return fnv1a(state);
    }

    int bodies() const {
        return physics.world.getNumCollisionObjects();
    }

    int constraintCount() const {
        return static_cast<int>(constraints.size());
    }

protected:
    template <typename Shape>
    Shape* own(std::unique_ptr<Shape> shape) {
        Shape* kept = shape.get();
        shapes.push_back(std::move(shape));
        return kept;
    }

    btRigidBody* addBody(btCollisionShape* shape, float mass, const btTransform& pose) {
        return physics.addBody(shape, mass, pose);
    }

    btRigidBody* addBody(btCollisionShape* shape, float mass, const btVector3& position) {
        return addBody(shape, mass, btTransform(btQuaternion::getIdentity(), position));
    }

    // Its applied impulse is kept, for the digest.
    template <typename Constraint>
    Constraint* addConstraint(std::unique_ptr<Constraint> constraint) {
        Constraint* kept = constraint.get();
        kept->enableFeedback(true);
        physics.world.addConstraint(kept, true);
        constraints.push_back(std::move(constraint));
        return kept;
    }

    void addFloor(float halfSize) {
        addBody(own(std::make_unique<btBoxShape>(btVector3(halfSize, 0.5f, halfSize))), 0,
                btVector3(0, -0.5f, 0));
    }

    std::vector<std::unique_ptr<btTriangleMesh>> meshes;

private:
    PhysicsWorld physics;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
};

// A rotation by angle about a unit axis, from the portable sine and cosine.
btQuaternion rotation(const btVector3& axis, float angle) {
    const float s = portableSin(angle / 2);
    return btQuaternion(axis.x() * s, axis.y() * s, axis.z() * s, portableCos(angle / 2));
}

// A joint's frame in the local frame of a body, from the joint's pose in the world.
btTransform inBody(const btRigidBody& body, const btTransform& joint) {
    return body.getWorldTransform().inverse() * joint;
}

// Layers of 8 x 8, 7 x 7 ... 1 x 1 boxes of 1 m, 2 cm apart, on the floor; at tick 150 a heavy
// sphere comes at the pyramid's middle at 40 m/s, with continuous collision detection.
class Pyramid : public Workload {
public:
    Pyramid() {
        addFloor(30);
        btBoxShape* box = own(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
        for (int layer = 0; layer < 8; ++layer) {
            const int side = 8 - layer;
            const float start = -(side - 1) * 0.51f;
            for (int row = 0; row < side; ++row) {
                for (int column = 0; column < side; ++column) {
                    addBody(box, 1,
                            btVector3(start + column * 1.02f, 0.5f + layer * 1.001f,
                                      start + row * 1.02f));
                }
            }
        }
        ball = own(std::make_unique<btSphereShape>(0.8f));
    }

    void beforeTick(int tick) override {
        if (tick != 150) return;
        btRigidBody* sphere = addBody(ball, 20, btVector3(12, 3, 0.3f));
        sphere->setLinearVelocity(btVector3(-40, 0, 0));
        sphere->setCcdMotionThreshold(0.4f);
        sphere->setCcdSweptSphereRadius(0.5f);
    }

private:
    btSphereShape* ball;
};

// Ragdolls of eleven capsules: pelvis, spine, head, and the upper and lower legs and arms, joined
// by cone-twist joints at the neck, hips and shoulders and hinges at the waist, knees and elbows,
// each within limits. The knees are driven by motors that reverse every second. Six of them, each
// turned a little and dropped from above the one before.
class Ragdolls : public Workload {
public:
    Ragdolls() {
        addFloor(20);
        for (int i = 0; i < 6; ++i) {
            const btTransform place(rotation(btVector3(0, 1, 0), 0.7f * i),
                                    btVector3(0.2f * (i % 2), 0.3f + 1.1f * i, 0));
            addRagdoll(place);
        }
    }

    void beforeTick(int tick) override {
        if (tick % 60 != 1) return;
        const float velocity = (tick / 60) % 2 == 0 ? 4.0f : -4.0f;
        for (btHingeConstraint* knee : knees) knee->enableAngularMotor(true, velocity, 0.5f);
    }

private:
    struct Part {
        float radius, height;
        btVector3 position;
        bool across;  // lying along x, as the arms do, rather than standing along y
    };

    void addRagdoll(const btTransform& place) {
        const Part parts[] = {
            {0.15f, 0.20f, btVector3(0, 1.00f, 0), false},       // pelvis
            {0.15f, 0.28f, btVector3(0, 1.20f, 0), false},       // spine
            {0.10f, 0.05f, btVector3(0, 1.60f, 0), false},       // head
            {0.07f, 0.45f, btVector3(-0.18f, 0.65f, 0), false},  // left upper leg
            {0.05f, 0.37f, btVector3(-0.18f, 0.20f, 0), false},  // left lower leg
            {0.07f, 0.45f, btVector3(0.18f, 0.65f, 0), false},   // right upper leg
            {0.05f, 0.37f, btVector3(0.18f, 0.20f, 0), false},   // right lower leg
            {0.05f, 0.33f, btVector3(-0.35f, 1.45f, 0), true},   // left upper arm
            {0.04f, 0.25f, btVector3(-0.70f, 1.45f, 0), true},   // left lower arm
            {0.05f, 0.33f, btVector3(0.35f, 1.45f, 0), true},    // right upper arm
            {0.04f, 0.25f, btVector3(0.70f, 1.45f, 0), true},    // right lower arm
        };
        btRigidBody* body[11];
        for (int i = 0; i < 11; ++i) {
            const Part& part = parts[i];
            btCapsuleShape* shape = own(std::make_unique<btCapsuleShape>(part.radius, part.height));
            const btQuaternion lying = rotation(btVector3(0, 0, 1), 1.57079637f);
            const btTransform pose(part.across ? lying : btQuaternion::getIdentity(),
                                   part.position);
            body[i] = addBody(shape, 1, place * pose);
            body[i]->setDamping(0.05f, 0.85f);
        }
        const float quarter = 0.785398185f, half = 1.57079637f;
        // The waist bends forwards; the knees and elbows bend one way only.
        addHinge(body[0], body[1], place, btVector3(0, 1.10f, 0), -quarter, half);
        addConeTwist(body[1], body[2], place, btVector3(0, 1.50f, 0), quarter, quarter, half);
        addConeTwist(body[0], body[3], place, btVector3(-0.18f, 0.90f, 0), quarter, quarter, 0);
        knees.push_back(addHinge(body[3], body[4], place, btVector3(-0.18f, 0.43f, 0), 0, half));
        addConeTwist(body[0], body[5], place, btVector3(0.18f, 0.90f, 0), quarter, quarter, 0);
        knees.push_back(addHinge(body[5], body[6], place, btVector3(0.18f, 0.43f, 0), 0, half));
        addConeTwist(body[1], body[7], place, btVector3(-0.20f, 1.45f, 0), half, half, 0);
        addHinge(body[7], body[8], place, btVector3(-0.52f, 1.45f, 0), -half, 0);
        addConeTwist(body[1], body[9], place, btVector3(0.20f, 1.45f, 0), half, half, 0);
        addHinge(body[9], body[10], place, btVector3(0.52f, 1.45f, 0), -half, 0);
    }

    // A hinge about the ragdoll's x axis (its frames' z axis) at pivot.
    btHingeConstraint* addHinge(btRigidBody* a, btRigidBody* b, const btTransform& place,
                                const btVector3& pivot, float low, float high) {
        const btTransform joint =
            place * btTransform(rotation(btVector3(0, 1, 0), 1.57079637f), pivot);
        auto hinge =
            std::make_unique<btHingeConstraint>(*a, *b, inBody(*a, joint), inBody(*b, joint));
        hinge->setLimit(low, high);
        return addConstraint(std::move(hinge));
    }

    // A cone twist whose twist axis (its frames' x axis) points from a towards b.
    void addConeTwist(btRigidBody* a, btRigidBody* b, const btTransform& place,
                      const btVector3& pivot, float swing1, float swing2, float twist) {
        const btVector3 along = (b->getWorldTransform().getOrigin() - (place * pivot)).normalized();
        const btVector3 x(1, 0, 0);
        const btVector3 axis = x.cross(along);
        const float length = axis.length();
        const btQuaternion turn =
            length > 1e-6f
                ? rotation(axis / length, portableAcos(btClamped(x.dot(along), -1.0f, 1.0f)))
                : btQuaternion::getIdentity();
        const btTransform joint(turn, place * pivot);
        auto cone =
            std::make_unique<btConeTwistConstraint>(*a, *b, inBody(*a, joint), inBody(*b, joint));
        cone->setLimit(swing1, swing2, twist);
        addConstraint(std::move(cone));
    }

    std::vector<btHingeConstraint*> knees;
};

// A terrain of 24 x 24 cells of 1 m, each two triangles: a bowl, rippled by a product of sines, so
// that what falls on it stays on it. Above it, rows of every convex shape Bullet has, and a
// compound of them, dropped from 4 to 8.5 m, every other one with continuous collision detection
// and thrown down at 15 m/s, a quarter of a metre a tick.
class Mesh : public Workload {
public:
    Mesh() {
        auto mesh = std::make_unique<btTriangleMesh>();
        const int cells = 24;
        auto point = [](int i, int j) {
            const float x = i - cells / 2.0f, z = j - cells / 2.0f;
            const float y =
                0.04f * (x * x + z * z) + 0.6f * portableSin(0.5f * x) * portableCos(0.4f * z);
            return btVector3(x, y, z);
        };
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                mesh->addTriangle(point(i, j), point(i + 1, j), point(i + 1, j + 1));
                mesh->addTriangle(point(i, j), point(i + 1, j + 1), point(i, j + 1));
            }
        }
        auto terrain = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        addBody(own(std::move(terrain)), 0, btVector3(0, 0, 0));
        meshes.push_back(std::move(mesh));

        btCollisionShape* kinds[] = {
            own(std::make_unique<btSphereShape>(0.4f)),
            own(std::make_unique<btBoxShape>(btVector3(0.4f, 0.3f, 0.2f))),
            own(std::make_unique<btCapsuleShape>(0.25f, 0.6f)),
            own(std::make_unique<btCylinderShape>(btVector3(0.35f, 0.4f, 0.35f))),
            own(std::make_unique<btConeShape>(0.4f, 0.8f)),
            hull(),
            compound(),
        };
        int n = 0;
        for (int row = 0; row < 4; ++row) {
            for (btCollisionShape* shape : kinds) {
                const btVector3 position(-6 + 1.7f * (n % 7) + 0.3f * row, 4 + 1.5f * row,
                                         -4.5f + 3 * row);
                btRigidBody* body = addBody(
                    shape, 1, btTransform(rotation(btVector3(0, 0, 1), 0.3f * n), position));
                if (n % 2 == 1) {
                    body->setCcdMotionThreshold(0.1f);
                    body->setCcdSweptSphereRadius(0.2f);
                    body->setLinearVelocity(btVector3(0, -15, 0));
                }
                ++n;
            }
        }
    }

private:
    // An irregular hull of ten points.
    btCollisionShape* hull() {
        auto shape = std::make_unique<btConvexHullShape>();
        const btVector3 points[] = {
            {0.5f, 0, 0},          {-0.4f, 0.1f, 0},     {0, 0.45f, 0.1f},   {0, -0.3f, 0.2f},
            {0.1f, 0, 0.5f},       {0, 0.1f, -0.4f},     {0.3f, 0.3f, 0.3f}, {-0.3f, -0.2f, -0.3f},
            {0.2f, -0.35f, -0.2f}, {-0.25f, 0.3f, -0.1f}};
        for (const btVector3& point : points) shape->addPoint(point, false);
        shape->recalcLocalAabb();
        return own(std::move(shape));
    }

    // A dumbbell: two spheres on a bar.
    btCollisionShape* compound() {
        btCollisionShape* bar = own(std::make_unique<btBoxShape>(btVector3(0.5f, 0.08f, 0.08f)));
        btCollisionShape* end = own(std::make_unique<btSphereShape>(0.2f));
        auto shape = std::make_unique<btCompoundShape>();
        shape->addChildShape(btTransform::getIdentity(), bar);
        shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-0.5f, 0, 0)), end);
        shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.5f, 0, 0)), end);
        return own(std::move(shape));
    }
};

// Machines under motors: a chain of eight links hung from a fixed point and flung sideways; a
// block on a slider between limits whose motor reverses every second and a half; a box held by a
// six-degree-of-freedom spring, let go from above its rest; and two wheels on hinges, one driven
// by a motor, the other turned at half its speed through a gear.
class Machines : public Workload {
public:
    Machines() {
        addFloor(20);
        btBoxShape* pillar = own(std::make_unique<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f)));

        // The chain.
        btRigidBody* anchor = addBody(pillar, 0, btVector3(-6, 8, 0));
        btBoxShape* link = own(std::make_unique<btBoxShape>(btVector3(0.08f, 0.3f, 0.08f)));
        btRigidBody* above = anchor;
        btVector3 pivotAbove(0, -0.2f, 0);
        for (int i = 0; i < 8; ++i) {
            btRigidBody* body = addBody(link, 1, btVector3(-6, 7.5f - 0.65f * i, 0));
            addConstraint(std::make_unique<btPoint2PointConstraint>(*above, *body, pivotAbove,
                                                                    btVector3(0, 0.32f, 0)));
            above = body;
            pivotAbove = btVector3(0, -0.32f, 0);
            if (i == 7) body->setLinearVelocity(btVector3(6, 0, 3));
        }

        // The slider, along x between -1 and 1 m of its rail.
        btRigidBody* rail = addBody(pillar, 0, btVector3(-2, 2, 0));
        btRigidBody* block = addBody(own(std::make_unique<btBoxShape>(btVector3(0.3f, 0.2f, 0.2f))),
                                     2, btVector3(-2, 1.5f, 0));
        auto slide = std::make_unique<btSliderConstraint>(
            *rail, *block, btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)),
            btTransform::getIdentity(), true);
        slide->setLowerLinLimit(-1);
        slide->setUpperLinLimit(1);
        slide->setLowerAngLimit(0);
        slide->setUpperAngLimit(0);
        slide->setPoweredLinMotor(true);
        slide->setMaxLinMotorForce(40);
        slider = addConstraint(std::move(slide));

        // The spring, in y between -1 and 1 m, its box free to turn about y within a quarter turn.
        btRigidBody* hook = addBody(pillar, 0, btVector3(2, 5, 0));
        btRigidBody* weight =
            addBody(own(std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f))), 1,
                    btTransform(rotation(btVector3(0, 1, 0), 0.2f), btVector3(2, 3.2f, 0)));
        auto spring = std::make_unique<btGeneric6DofSpring2Constraint>(
            *hook, *weight, btTransform(btQuaternion::getIdentity(), btVector3(0, -2, 0)),
            btTransform::getIdentity());
        spring->setLinearLowerLimit(btVector3(0, -1, 0));
        spring->setLinearUpperLimit(btVector3(0, 1, 0));
        spring->setAngularLowerLimit(btVector3(0, -0.785398185f, 0));
        spring->setAngularUpperLimit(btVector3(0, 0.785398185f, 0));
        spring->enableSpring(1, true);
        spring->setStiffness(1, 60);
        spring->setDamping(1, 0.4f);
        spring->setEquilibriumPoint(1, 0);
        addConstraint(std::move(spring));

        // The gear: wheels about z, side by side.
        btCylinderShape* wheelShape =
            own(std::make_unique<btCylinderShapeZ>(btVector3(0.5f, 0.5f, 0.1f)));
        const btVector3 axis(0, 0, 1);
        btRigidBody* driven = addBody(wheelShape, 1, btVector3(5, 3, 0));
        btRigidBody* follower = addBody(wheelShape, 1, btVector3(6.5f, 3, 0));
        btHingeConstraint* drive =
            addConstraint(std::make_unique<btHingeConstraint>(*driven, btVector3(0, 0, 0), axis));
        drive->enableAngularMotor(true, 3, 2);
        addConstraint(std::make_unique<btHingeConstraint>(*follower, btVector3(0, 0, 0), axis));
        addConstraint(std::make_unique<btGearConstraint>(*driven, *follower, axis, axis, 2));
    }

    void beforeTick(int tick) override {
        if (tick % 90 == 1) slider->setTargetLinMotorVelocity((tick / 90) % 2 == 0 ? 1.5f : -1.5f);
    }

private:
    btSliderConstraint* slider;
};

struct Entry {
    const char* name;
    int ticks;
    std::unique_ptr<Workload> (*make)();
};

template <typename Kind>
std::unique_ptr<Workload> make() {
    return std::make_unique<Kind>();
}

const Entry entries[] = {
    {"pyramid", 300, make<Pyramid>},
    {"ragdolls", 400, make<Ragdolls>},
    {"mesh", 300, make<Mesh>},
    {"machines", 400, make<Machines>},
};

}  // namespace

std::vector<std::string> workloadNames() {
    std::vector<std::string> names;
    for (const Entry& entry : entries) names.emplace_back(entry.name);
    return names;
}

bool runWorkload(const std::string& name) {
    for (const Entry& entry : entries) {
        if (name != entry.name) continue;
        const std::unique_ptr<Workload> workload = entry.make();
        std::printf(
            "%s: %d ticks; digest of every body's exact state and every constraint's "
            "applied impulse after each\n",
            entry.name, entry.ticks);
        bool finite = true;
        for (int tick = 1; tick <= entry.ticks; ++tick) {
            workload->beforeTick(tick);
            workload->tick();
            std::printf("%5d  %016" PRIx64 "\n", tick, workload->digest(finite));
        }
        std::printf("%d bodies and %d constraints at the end; %s\n", workload->bodies(),
                    workload->constraintCount(),
                    finite ? "every state finite" : "SOME STATE NOT FINITE");
        return true;
    }
    return false;
}

int tickWorkload(const std::string& name) {
    for (const Entry& entry : entries) {
        if (name != entry.name) continue;
        const std::unique_ptr<Workload> workload = entry.make();
        for (int tick = 1; tick <= entry.ticks; ++tick) {
            workload->beforeTick(tick);
            workload->tick();
        }
        return entry.ticks;
    }
    return 0;
}
