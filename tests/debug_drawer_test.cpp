// The collider drawer's mode, the "c" key, and what the library asks the drawer to draw.
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "demo_scene.h"
#include "physics_world.h"

namespace {

struct ToggleCase {
    int mode;
    int flag;
    int expected;
};

void PrintTo(const ToggleCase& c, std::ostream* out) {
    *out << "mode " << c.mode << ", flag " << c.flag;
}

class ToggleDebugFlag : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleDebugFlag, ClearsTheGroupIfAnyBitIsSetElseSetsItAll) {
    DebugDrawer drawer;
    drawer.setDebugMode(GetParam().mode);
    drawer.toggleDebugFlag(GetParam().flag);
    EXPECT_EQ(drawer.getDebugMode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToggleDebugFlag,
                         ::testing::Values(ToggleCase{0, 32769, 32769}, ToggleCase{32769, 32769, 0},
                                           ToggleCase{1, 32769, 0}, ToggleCase{32768, 32769, 0},
                                           ToggleCase{2, 32769, 32771}, ToggleCase{32771, 32769, 2},
                                           ToggleCase{2, 1, 3}, ToggleCase{5, 0, 5}));

using SceneDrawer = DemoScene;

TEST_F(SceneDrawer, StartsWithModeZeroAndTheSceneSwitchesItOn) {
    EXPECT_EQ(DebugDrawer().getDebugMode(), 0);
    EXPECT_EQ(collidersDebugMode, 32769);
    EXPECT_EQ(world->getDebugDrawer(), debugDrawer);
    EXPECT_EQ(debugDrawer->getDebugMode(), 32769);
}

struct KeyCase {
    const char* name;
    std::vector<unsigned char> keys;
    bool on;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyboardCallback : public DemoScene, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardCallback, OnlyLowerCaseCSwitchesColliderDrawing) {
    for (unsigned char key : GetParam().keys) {
        keyboardCallback(key, 10, 20);
    }
    EXPECT_EQ(drawColliders, GetParam().on);
    EXPECT_EQ(debugDrawer->getDebugMode(), GetParam().on ? 32769 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardCallback,
    ::testing::Values(KeyCase{"None", {}, true}, KeyCase{"C", {'c'}, false},
                      KeyCase{"CC", {'c', 'c'}, true}, KeyCase{"CCC", {'c', 'c', 'c'}, false},
                      KeyCase{"ShiftC", {'C'}, true}, KeyCase{"ShiftCAfterC", {'c', 'C'}, false},
                      KeyCase{"OtherKeys", {'x', ' ', 0, 27, 255, 'C' + 32 + 1}, true},
                      KeyCase{"Mixed", {'c', 'v', 'C', 'c', 'b'}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Records what the library sends instead of drawing it.
class RecordingDrawer : public DebugDrawer {
public:
    void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
        lines.push_back({from, to});
    }
    // Lines of the trigger's wireframe: both ends on its sphere of radius 1 round the origin.
    int triggerLines() const {
        int count = 0;
        for (const auto& [from, to] : lines) {
            count += std::abs(from.length() - 1) < 0.01f && std::abs(to.length() - 1) < 0.01f;
        }
        return count;
    }
    std::vector<std::pair<btVector3, btVector3>> lines;
};

using ColliderLines = DemoScene;

TEST_F(ColliderLines, TheTriggerIsOutlinedUntilItFires) {
    RecordingDrawer recorder;
    recorder.setDebugMode(debugDrawer->getDebugMode());
    world->setDebugDrawer(&recorder);

    world->debugDrawWorld();
    EXPECT_GT(recorder.triggerLines(), 20);

    // The ball fires the trigger at tick 268 of the demo.
    for (int tick = 0; tick < 1000 && explosion != nullptr; ++tick) advanceSimulation();
    ASSERT_EQ(explosion, nullptr) << "the trigger never fired";
    recorder.lines.clear();
    world->debugDrawWorld();
    EXPECT_GT(recorder.lines.size(), 50u) << "the five bodies are still outlined";
    EXPECT_EQ(recorder.triggerLines(), 0);

    recorder.setDebugMode(0);
    recorder.lines.clear();
    world->debugDrawWorld();
    EXPECT_TRUE(recorder.lines.empty());

    world->setDebugDrawer(debugDrawer);
}

TEST_F(ColliderLines, ContactPointIsDrawnAsItsNormal) {
    RecordingDrawer recorder;
    recorder.drawContactPoint({1, 2, 3}, {0, 1, 0}, 0.5f, 0, {1, 0, 0});
    recorder.drawContactPoint({1, 2, 3}, {0, 1, 0}, 0, 0, {1, 0, 0});
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].first, btVector3(1, 2, 3));
    EXPECT_EQ(recorder.lines[0].second, btVector3(1, 2.5f, 3));
    EXPECT_EQ(recorder.lines[1].second, btVector3(1, 2, 3));
}

// A ball resting on a floor, free to fall asleep, in a world whose drawer the "c" key switches
// and which is drawn every tick: its pose and activation state after every tick. Bullet reads the
// drawer's mode on every step (one bit of it keeps every body awake), so this is where a drawer
// that changed the simulation would show. The demo's own bodies never sleep and could not show it.
struct SleeperRun {
    std::vector<btTransform> poses;
    std::vector<int> states;
};

SleeperRun runSleeper(int ticks, bool pressC) {
    PhysicsWorld physics;
    btBoxShape floorShape({5, 0.5f, 5});
    btSphereShape ballShape(0.5f);
    btRigidBody floor(0, nullptr, &floorShape);
    btRigidBody ball(1, nullptr, &ballShape);
    ball.getWorldTransform().setOrigin({0, 1.2f, 0});
    physics.world.addRigidBody(&floor);
    physics.world.addRigidBody(&ball);

    RecordingDrawer drawer;
    DebugDrawer* const sceneDrawer = debugDrawer;
    debugDrawer = &drawer;
    drawer.setDebugMode(collidersDebugMode);
    drawColliders = true;
    physics.world.setDebugDrawer(&drawer);

    SleeperRun run;
    for (int tick = 0; tick < ticks; ++tick) {
        if (pressC && tick % 50 == 0) keyboardCallback('c', 0, 0);
        physics.world.stepSimulation(tickTimeStep, tickMaxSubSteps, tickFixedTimeStep);
        physics.world.debugDrawWorld();
        run.poses.push_back(ball.getWorldTransform());
        run.states.push_back(ball.getActivationState());
    }
    debugDrawer = sceneDrawer;
    physics.world.removeRigidBody(&ball);
    physics.world.removeRigidBody(&floor);
    return run;
}

TEST(ColliderDrawing, NeverChangesTheSimulation) {
    const SleeperRun steady = runSleeper(400, false);
    const SleeperRun switched = runSleeper(400, true);
    ASSERT_EQ(steady.states.back(), ISLAND_SLEEPING) << "the ball never fell asleep";
    EXPECT_EQ(steady.states, switched.states);
    ASSERT_EQ(steady.poses.size(), switched.poses.size());
    for (size_t i = 0; i < steady.poses.size(); ++i) {
        ASSERT_TRUE(steady.poses[i] == switched.poses[i]) << "pose " << i << " differs";
    }
}

}  // namespace
