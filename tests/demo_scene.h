// A test fixture that builds the demo scene exactly as the program does and releases it after.
#pragma once

#include <gtest/gtest.h>

#include "events/events.h"
#include "render/DebugDrawer.h"
#include "scene/scene.h"
#include "shell.h"

class DemoScene : public ::testing::Test {
protected:
    void SetUp() override {
        pairsLastUpdate.clear();
        drawColliders = true;
        initPhysics();
    }
    void TearDown() override {
        cleanUp();
    }

    // Runs ticks the way the clock does, without the window.
    static void runTicks(int count) {
        for (int i = 0; i < count; ++i) {
            advanceSimulation();
        }
    }
};

// True if the dispatcher holds a manifold with contact points between a and b.
inline bool touching(const btCollisionObject* a, const btCollisionObject* b) {
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() > 0 &&
            makeBodyPair(m->getBody0(), m->getBody1()) == makeBodyPair(a, b)) {
            return true;
        }
    }
    return false;
}
