// The demo scene as initPhysics builds it, the clock's stepping rhythm, and cleanUp.
#include <gtest/gtest.h>

#include "bullet_allocations.h"
#include "demo_scene.h"

namespace {

// Installed before main, ahead of the first allocation of the physics library.
const bool countingInstalled = (bulletAllocations::countFromNowOn(), true);

using SceneTest = DemoScene;

// The trigger is told from the bodies by upcast, which gives null for a collision object that is
// not a rigid body; each comparison adds 0 or 1 to the count.
TEST_F(SceneTest, WorldHoldsFiveRigidBodiesAndTheTrigger) {
    ASSERT_EQ(world->getNumCollisionObjects(), 6);
    int rigidBodies = 0;
    for (int i = 0; i < world->getNumCollisionObjects(); ++i) {
        rigidBodies += btRigidBody::upcast(world->getCollisionObjectArray()[i]) != nullptr;
    }
    EXPECT_EQ(rigidBodies, 5);
    EXPECT_EQ(world->getNumConstraints(), 0);
    EXPECT_EQ(world->getGravity(), btVector3(0, -9.8f, 0));

    EXPECT_EQ(btRigidBody::upcast(explosion), nullptr);
    // The whole flag word is compared, so the trigger must carry this flag and no other, not even
    // the static one.
    EXPECT_EQ(explosion->getCollisionFlags(), btCollisionObject::CF_NO_CONTACT_RESPONSE);
    EXPECT_EQ(explosion->getBroadphaseHandle()->m_collisionFilterGroup, 1);
    EXPECT_EQ(explosion->getBroadphaseHandle()->m_collisionFilterMask, -1);
    EXPECT_EQ(explosion->getWorldTransform().getOrigin(), btVector3(0, 0, 0));
    const auto* triggerShape = static_cast<const btSphereShape*>(explosion->getCollisionShape());
    // The cast above does not check the type; this assertion ends the test before the pointer is
    // read as a sphere.
    ASSERT_EQ(triggerShape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    EXPECT_FLOAT_EQ(triggerShape->getRadius(), 1.0f);
}

TEST_F(SceneTest, BodiesAreBuiltAsTabled) {
    struct Row {
        const char* name;
        btRigidBody* body;
        float inverseMass;
        int group;
        int mask;
        btVector3 position;
        btVector3 halfExtents;  // the sphere's radius in x
    };
    // Two objects are paired only if each one's group is in the other's mask. The floor's mask 12
    // is 4 + 8, so it takes sphere and box; the platforms' mask 4 takes the sphere alone. Sphere
    // and box ignore each other, since 4 & 1 and 8 & 1 are both 0.
    const Row rows[] = {
        {"sphere", sphereRigidBody, 1, 4, 1, {-2, 5, 0}, {0.5f, 0.5f, 0.5f}},
        {"box", boxRigidBody, 1, 8, 1, {0, 2, -3}, {0.5f, 0.5f, 0.5f}},
        {"floor", floorRigidBody, 0, 1, 12, {0, 0, 0}, {5, 0.1f, 5}},
        {"first platform", firstPlatformRigidBody, 0, 1, 4, {3, 3, 0}, {1.5f, 0.1f, 0.25f}},
        {"second platform", secondPlatformRigidBody, 0, 1, 4, {-1, 4, 0}, {1.5f, 0.1f, 0.25f}},
    };
    // The world keeps its objects in the order they were added.
    for (int i = 0; i < 5; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(world->getCollisionObjectArray()[i], row.body);
        EXPECT_EQ(row.body->getInvMass(), row.inverseMass);
        EXPECT_EQ(row.body->isStaticObject(), row.inverseMass == 0);
        EXPECT_EQ(row.body->getBroadphaseHandle()->m_collisionFilterGroup, row.group);
        EXPECT_EQ(row.body->getBroadphaseHandle()->m_collisionFilterMask, row.mask);
        EXPECT_EQ(row.body->getActivationState(), DISABLE_DEACTIVATION);
        EXPECT_FLOAT_EQ(row.body->getFriction(), 0.9f);
        EXPECT_FLOAT_EQ(row.body->getRestitution(), 0.7f);
        EXPECT_EQ(row.body->getWorldTransform().getOrigin(), row.position);

        const btCollisionShape* shape = row.body->getCollisionShape();
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            EXPECT_FLOAT_EQ(static_cast<const btSphereShape*>(shape)->getRadius(),
                            row.halfExtents.x());
        } else {
            ASSERT_EQ(shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
            // A box shape stores its half extents less the collision margin and adds it back here,
            // which can round; hence a tolerance below, not equality.
            const btVector3 halfExtents =
                static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            EXPECT_LT((halfExtents - row.halfExtents).length(), 1e-6f);
        }
    }
    // Only the dynamic bodies get an inertia from their shape: 2/5 m r^2 and m s^2 / 6.
    EXPECT_NEAR(sphereRigidBody->getLocalInertia().x(), 0.1f, 1e-6);
    // Both masses are 1: the sphere's radius 0.5 gives 0.4 * 0.25 = 0.1, and the box's side is 2 *
    // 0.5 = 1, giving 1/6.
    EXPECT_NEAR(boxRigidBody->getLocalInertia().y(), 1.0f / 6, 1e-6);
    EXPECT_EQ(floorRigidBody->getLocalInertia(), btVector3(0, 0, 0));
}

// The rows of a rotation have unit length, so a diagonal of 1, -1, -1 leaves zeros elsewhere:
// these three entries fix the whole half turn about x.
TEST_F(SceneTest, HalfTurnQuaternionFlipsYAndZ) {
    for (btRigidBody* body : {sphereRigidBody, boxRigidBody, floorRigidBody}) {
        const btMatrix3x3& basis = body->getWorldTransform().getBasis();
        EXPECT_NEAR(basis[0][0], 1, 1e-6);
        EXPECT_NEAR(basis[1][1], -1, 1e-6);
        EXPECT_NEAR(basis[2][2], -1, 1e-6);
    }
}

TEST_F(SceneTest, PlatformsTiltOppositeWays) {
    // Centres of each platform's two end faces, in world space.
    auto ends = [](const btRigidBody* platform) {
        const btTransform& pose = platform->getWorldTransform();
        return std::make_pair(pose * btVector3(-1.5f, 0, 0), pose * btVector3(1.5f, 0, 0));
    };
    auto [firstA, firstB] = ends(firstPlatformRigidBody);
    auto [secondA, secondB] = ends(secondPlatformRigidBody);
    // Which local end lies to the left depends on how the platform was turned, so the ends are
    // sorted by world x before they are compared.
    if (firstA.x() > firstB.x()) std::swap(firstA, firstB);
    if (secondA.x() > secondB.x()) std::swap(secondA, secondB);

    EXPECT_GT(firstB.y(), firstA.y()) << "the first platform rises towards +x";
    EXPECT_LT(secondB.y(), secondA.y()) << "the second platform falls towards +x";
    // Each end is the platform's centre plus or minus (1.41, 0.51), the half length 1.5 tilted by
    // about 20 degrees: 3 - 1.41 = 1.59 and 3 - 0.51 = 2.49. Rounding to two decimals is why 0.01
    // is allowed.
    const btVector3 expected[] = {
        {1.59f, 2.49f, 0}, {4.41f, 3.51f, 0}, {-2.41f, 4.51f, 0}, {0.41f, 3.49f, 0}};
    const btVector3 actual[] = {firstA, firstB, secondA, secondB};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT((actual[i] - expected[i]).length(), 0.01f) << "end " << i;
    }
}

TEST_F(SceneTest, BoxPassesThroughAPlatformWhereTheSphereLands) {
    // Both dropped from rest just above the first platform's middle.
    auto dropAt = [](btRigidBody* body, const btVector3& position) {
        btTransform pose = body->getWorldTransform();
        pose.setOrigin(position);
        body->setWorldTransform(pose);
        // The motion state holds its own copy of the pose, so both are moved to agree before the
        // next step.
        body->getMotionState()->setWorldTransform(pose);
        body->setLinearVelocity(btVector3(0, 0, 0));
    };
    dropAt(sphereRigidBody, btVector3(3, 3.8f, 0));
    // The two overlap here without disturbing each other, because their filters do not pair them.
    dropAt(boxRigidBody, btVector3(3, 3.8f, 0.05f));

    bool sphereTouchedPlatform = false;
    for (int tick = 0; tick < 45; ++tick) {
        advanceSimulation();
        // One contact on any tick is enough, as the sphere may bounce clear again; for the box a
        // single contact fails the test.
        sphereTouchedPlatform |= touching(sphereRigidBody, firstPlatformRigidBody);
        EXPECT_FALSE(touching(boxRigidBody, firstPlatformRigidBody));
    }
    EXPECT_TRUE(sphereTouchedPlatform);
    EXPECT_GT(sphereRigidBody->getWorldTransform().getOrigin().y(), 3.0f);
    // A box held up by the platform would have its centre above 3; below 2.5 it has fallen more
    // than 1.3.
    EXPECT_LT(boxRigidBody->getWorldTransform().getOrigin().y(), 2.5f);
}

// Ticks 2 to 24 complete one substep each, tick 25 none, tick 26 one again. Over time 25 ticks
// make 24 substeps, so a tick is worth slightly less than a substep; 200 ticks make 191.
TEST_F(SceneTest, ClockCompletesNoSubstepOnTheFirstAndEvery25thTick) {
    for (int tick = 1; tick <= 200; ++tick) {
        const int expected = (tick == 1 || tick % 25 == 0) ? 0 : 1;
        ASSERT_EQ(advanceSimulation(), expected) << "tick " << tick;
    }
}

TEST_F(SceneTest, SphereTouchesSecondPlatformFromTheFirstSubstep) {
    advanceSimulation();  // completes no substep: no collision detection yet
    EXPECT_FALSE(touching(sphereRigidBody, secondPlatformRigidBody));
    advanceSimulation();
    EXPECT_TRUE(touching(sphereRigidBody, secondPlatformRigidBody));
}

TEST_F(SceneTest, StaticBodiesIgnoreImpulses) {
    for (btRigidBody* body : {floorRigidBody, firstPlatformRigidBody, secondPlatformRigidBody}) {
        // A copy, not a reference, or the comparison below would be of the pose with itself.
        const btTransform before = body->getWorldTransform();
        body->applyCentralImpulse(btVector3(100, 100, 100));
        // Three ticks, because a single one may complete no substep and would prove nothing.
        runTicks(3);
        EXPECT_EQ(body->getWorldTransform().getOrigin(), before.getOrigin());
        EXPECT_EQ(body->getLinearVelocity(), btVector3(0, 0, 0));
    }
}

// Not the fixture: this test counts what initPhysics takes and cleanUp gives back.
class CleanUpTest : public ::testing::TestWithParam<int> {};

TEST_P(CleanUpTest, ReleasesEveryPhysicsAllocation) {
    ASSERT_TRUE(countingInstalled);
    pairsLastUpdate.clear();
    // Taken as a baseline rather than expecting zero, since other allocations may be live already.
    const long before = bulletAllocations::live;
    initPhysics();
    for (int tick = 0; tick < GetParam(); ++tick) {
        advanceSimulation();
    }
    // Read before cleanUp takes the scene down, so that it tells only what the ticks did.
    const bool triggerFired = explosion == nullptr;
    cleanUp();
    EXPECT_EQ(bulletAllocations::live, before);
    // The second case must really cover a consumed trigger.
    EXPECT_EQ(triggerFired, GetParam() > 0);
}

// Released untouched, and after the trigger has fired.
INSTANTIATE_TEST_SUITE_P(Ticks, CleanUpTest, ::testing::Values(0, 400));

}  // namespace
