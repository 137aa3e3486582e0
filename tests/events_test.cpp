// The contact scan and the explosion trigger, on small hand-placed worlds and on the demo scene.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contact_world.h"
#include "demo_scene.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const btVector3 farAway(50, 50, 50);

// Separations come in pair order, lower address first.
std::string separation(ContactWorld& w, const btCollisionObject* a, const btCollisionObject* b) {
    const BodyPair pair = makeBodyPair(a, b);
    return w.event("separation", pair.first, pair.second);
}

// A collision comes with the manifold's own order of objects.
std::string collision(ContactWorld& w, const btCollisionObject* a, const btCollisionObject* b) {
    const btPersistentManifold* m = w.contacts().getManifoldByIndexInternal(w.manifoldIndex(a, b));
    return w.event("collision", m->getBody0(), m->getBody1());
}

TEST(ContactScan, APairRaisesOneCollisionWhileItTouches) {
    ContactWorld w;
    btRigidBody* a = w.addSphere("a", 0.5f, {0, 0, 0});
    btRigidBody* b = w.addSphere("b", 0.5f, {0.9f, 0, 0});
    const std::vector<std::string> first = w.tick();
    EXPECT_THAT(first, ElementsAre(collision(w, a, b)));
    for (int i = 0; i < 5; ++i) {
        EXPECT_THAT(w.tick(), IsEmpty());
    }
}

TEST(ContactScan, APairSeparatesWhenItPartsAndCollidesWhenItTouchesAgain) {
    ContactWorld w;
    btRigidBody* a = w.addSphere("a", 0.5f, {0, 0, 0});
    btRigidBody* b = w.addSphere("b", 0.5f, {0.9f, 0, 0});
    ASSERT_EQ(w.tick().size(), 1u);

    w.place(b, {3, 0, 0});
    EXPECT_THAT(w.tick(), ElementsAre(separation(w, a, b)));
    EXPECT_THAT(w.tick(), IsEmpty());

    w.place(b, {0, 0.95f, 0});
    const std::vector<std::string> again = w.tick();
    EXPECT_THAT(again, ElementsAre(collision(w, a, b)));
}

TEST(ContactScan, NearbyObjectsThatDoNotTouchRaiseNothing) {
    ContactWorld w;
    // Bounding boxes overlap, so the dispatcher keeps a manifold, but it holds no contact point.
    btRigidBody* a = w.addSphere("a", 0.5f, {0, 0, 0});
    btRigidBody* b = w.addSphere("b", 0.5f, {0.8f, 0.8f, 0});
    EXPECT_THAT(w.tick(), IsEmpty());
    EXPECT_GE(w.manifoldIndex(a, b), 0);
}

TEST(ContactScan, CollisionsInManifoldOrderComeBeforeSeparationsInPairOrder) {
    ContactWorld w;
    // Four pairs far from one another: the first two touch, then part as the last two touch.
    std::vector<btRigidBody*> spheres;
    for (int pair = 0; pair < 4; ++pair) {
        const float x = 10.0f * pair;
        spheres.push_back(w.addSphere("p" + std::to_string(pair) + "a", 0.5f, {x, 0, 0}));
        spheres.push_back(
            w.addSphere("p" + std::to_string(pair) + "b", 0.5f,
                        pair < 2 ? btVector3(x + 0.9f, 0, 0) : btVector3(x + 3, 0, 0)));
    }
    ASSERT_EQ(w.tick().size(), 2u);

    w.place(spheres[1], {3, 0, 0});
    w.place(spheres[3], {13, 0, 0});
    w.place(spheres[5], {20.9f, 0, 0});
    w.place(spheres[7], {30.9f, 0, 0});
    const std::vector<std::string> events = w.tick();

    // Collisions follow the dispatcher's manifold list ...
    std::vector<std::pair<int, std::string>> collisions = {
        {w.manifoldIndex(spheres[4], spheres[5]), collision(w, spheres[4], spheres[5])},
        {w.manifoldIndex(spheres[6], spheres[7]), collision(w, spheres[6], spheres[7])}};
    std::sort(collisions.begin(), collisions.end());
    // ... and separations the address order of the pairs.
    std::vector<std::pair<BodyPair, std::string>> separations = {
        {makeBodyPair(spheres[0], spheres[1]), separation(w, spheres[0], spheres[1])},
        {makeBodyPair(spheres[2], spheres[3]), separation(w, spheres[2], spheres[3])}};
    std::sort(separations.begin(), separations.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });

    EXPECT_THAT(events, ElementsAre(collisions[0].second, collisions[1].second,
                                    separations[0].second, separations[1].second));
}

// The scene never makes two manifolds for one pair, but the scan must not merge them: each one
// that holds contacts raises its own collision event, in its own order of objects.
TEST(ContactScan, TwoManifoldsOfOneNewPairRaiseTwoCollisions) {
    ContactWorld w;
    btRigidBody* a = w.addSphere("a", 0.5f, {0, 0, 0});
    btRigidBody* b = w.addSphere("b", 0.5f, {0.9f, 0, 0});
    // Made before the first detection, this one comes first in the dispatcher's list.
    btPersistentManifold* extra = w.contacts().getNewManifold(b, a);
    extra->addManifoldPoint(btManifoldPoint({0.45f, 0, 0}, {0.45f, 0, 0}, {1, 0, 0}, -0.05f));

    const std::vector<std::string> first = w.tick();
    ASSERT_EQ(w.contacts().getNumManifolds(), 2);
    ASSERT_EQ(w.contacts().getManifoldByIndexInternal(0), extra);
    const btPersistentManifold* own = w.contacts().getManifoldByIndexInternal(1);
    EXPECT_THAT(first, ElementsAre(w.event("collision", b, a),
                                   w.event("collision", own->getBody0(), own->getBody1())));
    EXPECT_EQ(pairsLastUpdate.size(), 1u);
    EXPECT_THAT(w.tick(), IsEmpty());

    // With one of the two manifolds gone the pair still touches.
    w.contacts().releaseManifold(extra);
    EXPECT_THAT(w.tick(), IsEmpty());
    w.place(b, {3, 0, 0});
    EXPECT_THAT(w.tick(), ElementsAre(separation(w, a, b)));
}

// Many pairs beginning and ending every tick make the scan's table grow and be rebuilt. Its events
// must stay those of a plain ordered set of pairs compared from tick to tick.
TEST(ContactScan, AgreesWithAnOrderedSetThroughHeavyChurn) {
    ContactWorld w;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0, 8);
    auto somewhere = [&] { return btVector3(coordinate(random), coordinate(random), 0); };
    std::vector<btRigidBody*> spheres;
    for (int i = 0; i < 300; ++i) {
        spheres.push_back(w.addSphere("s" + std::to_string(i), 0.5f, somewhere()));
    }

    std::set<BodyPair> previous;
    for (int tick = 0; tick < 60; ++tick) {
        for (btRigidBody* sphere : spheres) {
            if (random() % 4 == 0) w.place(sphere, somewhere());
        }
        const std::vector<std::string> events = w.tick();

        std::vector<std::string> expected;
        std::set<BodyPair> now;
        for (int i = 0; i < w.contacts().getNumManifolds(); ++i) {
            const btPersistentManifold* m = w.contacts().getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            const BodyPair pair = makeBodyPair(m->getBody0(), m->getBody1());
            now.insert(pair);
            if (previous.count(pair) == 0) {
                expected.push_back(w.event("collision", m->getBody0(), m->getBody1()));
            }
        }
        for (const BodyPair& pair : previous) {
            if (now.count(pair) == 0) expected.push_back(separation(w, pair.first, pair.second));
        }
        previous = now;

        ASSERT_EQ(events, expected) << "tick " << tick;
        ASSERT_EQ(pairsLastUpdate.size(), now.size());
        for (const BodyPair& pair : now) ASSERT_EQ(pairsLastUpdate.count(pair), 1u);
    }
    EXPECT_GT(previous.size(), 100u) << "the world is crowded enough to churn";
}

TEST(ContactScan, PairOrderDoesNotDependOnArgumentOrder) {
    ContactWorld w;
    btRigidBody* a = w.addSphere("a", 0.5f, {0, 0, 0});
    btRigidBody* b = w.addSphere("b", 0.5f, {0, 0, 0});
    EXPECT_TRUE(makeBodyPair(a, b) == makeBodyPair(b, a));
    EXPECT_FALSE(makeBodyPair(a, b) < makeBodyPair(b, a));
    EXPECT_FALSE(makeBodyPair(b, a) < makeBodyPair(a, b));
}

struct PushCase {
    const char* name;
    btVector3 sphereAt;
    btVector3 boxAt;
    bool boxTouches;  // else the sphere does
    btVector3 sphereVelocity;
    btVector3 boxVelocity;
    bool toucherAsleep = false;  // the scene's bodies never sleep, but the explosion wakes one
};

void PrintTo(const PushCase& c, std::ostream* out) {
    *out << c.name;
}

class ExplosionPush : public ::testing::TestWithParam<PushCase> {};

// Both bodies have mass 1, so each one's velocity afterwards equals the impulse it received.
TEST_P(ExplosionPush, PushesTheToucherAndTheBoxAwayFromTheCentre) {
    const PushCase& c = GetParam();
    ContactWorld w;
    btRigidBody* sphere = w.addSphere("sphere", 0.5f, c.sphereAt);
    btRigidBody* box = w.addBox("box", 0.5f, c.boxAt);
    btCollisionObject* trigger = w.addTrigger(box);
    btRigidBody* toucher = c.boxTouches ? box : sphere;
    if (c.toucherAsleep) toucher->setActivationState(ISLAND_SLEEPING);

    // The manifold's order of the two objects does not matter.
    if (c.boxTouches) {
        collisionEvent(box, trigger);
    } else {
        collisionEvent(trigger, sphere);
    }

    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sphere->getLinearVelocity()[i], c.sphereVelocity[i], 0.01f) << "axis " << i;
        EXPECT_NEAR(box->getLinearVelocity()[i], c.boxVelocity[i], 0.01f) << "axis " << i;
    }
    EXPECT_EQ(toucher->getActivationState(), ACTIVE_TAG);
    EXPECT_EQ(explosion, nullptr);
    EXPECT_EQ(w.objectCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExplosionPush,
    ::testing::Values(
        // 50 / 1.2 for the sphere; the box's push continues from there: 50 / (1.2 * 3).
        PushCase{
            "SphereAt1_2BoxAt3", {1.2f, 0, 0}, {0, 0, 3}, false, {41.667f, 0, 0}, {0, 0, 13.889f}},
        PushCase{"DiagonalSphere", {0.6f, -0.8f, 0}, {0, 0, -2}, false, {30, -40, 0}, {0, 0, -25}},
        // The box itself is pushed twice along the same line: 50 / r, then 50 / r^2.
        PushCase{"BoxItselfAt0_8", farAway, {0.8f, 0, 0}, true, {0, 0, 0}, {62.5f + 78.125f, 0, 0}},
        // A body at the very centre goes straight up, its strength undivided.
        PushCase{"SphereAtTheCentre", {0, 0, 0}, {0, 0, 2}, false, {0, 50, 0}, {0, 0, 25}},
        PushCase{"BoxAtTheCentre", farAway, {0, 0, 0}, true, {0, 0, 0}, {0, 100, 0}},
        PushCase{"SleepingSphereWakes",
                 {1.2f, 0, 0},
                 {0, 0, 3},
                 false,
                 {41.667f, 0, 0},
                 {0, 0, 13.889f},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExplosionTrigger, IgnoresPairsWithoutTheTrigger) {
    ContactWorld w;
    btRigidBody* sphere = w.addSphere("sphere", 0.5f, {0, 1, 0});
    btRigidBody* box = w.addBox("box", 0.5f, {0, 0, 3});
    w.addTrigger(box);
    collisionEvent(sphere, box);
    EXPECT_NE(explosion, nullptr);
    EXPECT_EQ(sphere->getLinearVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(box->getLinearVelocity(), btVector3(0, 0, 0));
}

// The trigger's manifold is gone once it fires, so either order of its pair is accepted.
::testing::Matcher<std::string> triggerCollision(ContactWorld& w, const btCollisionObject* body,
                                                 const btCollisionObject* trigger) {
    return ::testing::AnyOf(w.event("collision", body, trigger),
                            w.event("collision", trigger, body));
}

TEST(ExplosionTrigger, FiresOnceAndOnlyOnce) {
    ContactWorld w;
    btRigidBody* sphere = w.addSphere("sphere", 0.5f, {1.2f, 0, 0});
    btRigidBody* box = w.addBox("box", 0.5f, {0, 0, 3});
    btCollisionObject* trigger = w.addTrigger(box);

    EXPECT_THAT(w.tick(), ElementsAre(triggerCollision(w, sphere, trigger)));
    EXPECT_EQ(explosion, nullptr);
    EXPECT_EQ(w.objectCount(), 2);
    const btVector3 sphereVelocity = sphere->getLinearVelocity();
    const btVector3 boxVelocity = box->getLinearVelocity();
    EXPECT_NEAR(sphereVelocity.x(), 41.667f, 0.01f);

    // The destroyed trigger's pair is reported as separated on the following tick.
    EXPECT_THAT(w.tick(), ElementsAre(separation(w, sphere, trigger)));

    // Where the trigger was, nothing happens any more.
    w.place(box, {0, 0, 0});
    w.place(sphere, {0, 0, 0.9f});
    const std::vector<std::string> events = w.tick();
    EXPECT_THAT(events, ElementsAre(collision(w, sphere, box)));
    EXPECT_EQ(sphere->getLinearVelocity(), sphereVelocity);
    EXPECT_EQ(box->getLinearVelocity(), boxVelocity);
}

TEST(ExplosionTrigger, FiresOnceWhenSphereAndBoxTouchItInTheSameTick) {
    ContactWorld w;
    btRigidBody* sphere = w.addSphere("sphere", 0.5f, {1.2f, 0, 0});
    btRigidBody* box = w.addBox("box", 0.5f, {0, 0, -1.25f});
    btCollisionObject* trigger = w.addTrigger(box);

    // Whichever of the two manifolds the scan meets first fires the trigger. Its removal
    // releases the other manifold, whose pair is then neither reported nor remembered.
    const std::vector<std::string> events = w.tick();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(explosion, nullptr);
    const bool sphereFired = events[0].find("sphere") != std::string::npos;
    if (sphereFired) {
        EXPECT_THAT(events[0], triggerCollision(w, sphere, trigger));
        EXPECT_NEAR(sphere->getLinearVelocity().x(), 50 / 1.2f, 0.01f);
        EXPECT_NEAR(box->getLinearVelocity().z(), -50 / (1.2f * 1.25f), 0.01f);
    } else {
        EXPECT_THAT(events[0], triggerCollision(w, box, trigger));
        EXPECT_EQ(sphere->getLinearVelocity(), btVector3(0, 0, 0));
        EXPECT_NEAR(box->getLinearVelocity().z(), -(50 / 1.25f + 50 / (1.25f * 1.25f)), 0.01f);
    }
    EXPECT_EQ(pairsLastUpdate.size(), 1u);

    // Only the pair that fired it is reported as separated, on the next tick.
    EXPECT_THAT(w.tick(), ElementsAre(separation(w, sphereFired ? sphere : box, trigger)));
    EXPECT_THAT(w.tick(), IsEmpty());
}

// Removing the trigger mid-scan releases its manifolds, and the dispatcher fills each freed slot
// with the last manifold in its list. A pair that keeps touching must not be reported as parted.
TEST(ExplosionTrigger, RemovalMidScanLeavesTouchingPairsAlone) {
    ContactWorld w;
    // The box lies near the trigger, not touching it: its manifold is made first, empty.
    btRigidBody* box = w.addBox("box", 0.5f, {1.3f, 1.3f, 0});
    btCollisionObject* trigger = w.addTrigger(box);
    EXPECT_THAT(w.tick(), IsEmpty());

    // A sphere resting on a static ground far away: its manifold comes after the trigger's.
    btRigidBody* ground = w.addBox("ground", 1, {20, 0, 0}, 0);
    btRigidBody* sphere = w.addSphere("sphere", 0.5f, {20, 1.45f, 0});
    const std::vector<std::string> landed = w.tick();
    EXPECT_THAT(landed, ElementsAre(collision(w, sphere, ground)));
    EXPECT_THAT(w.tick(), IsEmpty());
    ASSERT_LT(w.manifoldIndex(box, trigger), w.manifoldIndex(sphere, ground));
    ASSERT_EQ(w.manifoldIndex(sphere, ground), w.contacts().getNumManifolds() - 1);

    w.place(box, {0.9f, 0.9f, 0});
    EXPECT_THAT(w.tick(), ElementsAre(triggerCollision(w, box, trigger)));
    EXPECT_EQ(explosion, nullptr);
    EXPECT_THAT(w.tick(), ElementsAre(separation(w, box, trigger)));
    EXPECT_THAT(w.tick(), IsEmpty());
}

using DemoTimeline = DemoScene;

// The scene as the clock runs it: the ball rolls down both platforms and drops onto the trigger.
TEST_F(DemoTimeline, TheBallFiresTheTriggerOnce) {
    const btCollisionObject* trigger = explosion;
    int firedAt = 0;
    for (int tick = 1; tick <= 600 && firedAt == 0; ++tick) {
        advanceSimulation();
        if (explosion == nullptr) firedAt = tick;
    }
    EXPECT_EQ(firedAt, 268);
    // The pair that fired it is still remembered as touching at that tick.
    EXPECT_EQ(pairsLastUpdate.count(makeBodyPair(trigger, sphereRigidBody)), 1u);
    EXPECT_EQ(pairsLastUpdate.count(makeBodyPair(trigger, boxRigidBody)), 0u);
    EXPECT_EQ(world->getNumCollisionObjects(), 5);

    // Nothing re-arms it, and every pose stays finite.
    runTicks(600);
    EXPECT_EQ(explosion, nullptr);
    for (int i = 0; i < world->getNumCollisionObjects(); ++i) {
        const btVector3& origin =
            world->getCollisionObjectArray()[i]->getWorldTransform().getOrigin();
        EXPECT_TRUE(std::isfinite(origin.x()) && std::isfinite(origin.y()) &&
                    std::isfinite(origin.z()));
    }
}

}  // namespace
