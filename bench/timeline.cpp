// Prints the demo's timeline as the clock runs it: every contact that begins or ends, and when the
// explosion fires. Headless; the same scene, clock step and contact scan as the program.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "events/events.h"
#include "scene/scene.h"
#include "shell.h"

namespace {

// Steps the demo's world tick by tick and prints a line for each contact change the scan reports.
// main builds the scene, fills names from its bodies, then gives the scan two callbacks. Each
// prints through report and passes the pair on to collisionEvent or separationEvent. The callbacks
// capture nothing, so names and tick are shared at file scope.
std::map<const btCollisionObject*, std::string> names;

// Looks up by address alone, never reading the object; an unknown one prints as "?" and adds no
// entry.
const char* nameOf(const btCollisionObject* object) {
    const auto found = names.find(object);
    return found == names.end() ? "?" : found->second.c_str();
}

int tick = 0;

void report(const char* what, const btCollisionObject* a, const btCollisionObject* b) {
    std::printf("%5d  %6.3f s  %-10s %s - %s\n", tick, tick * tickTimeStep, what, nameOf(a),
                nameOf(b));
}

// A tick count, written as a plain decimal number within reason.
bool parseTicks(const char* text, int& ticks) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Text without digits leaves end at text, and "60x" leaves it at the x; both fail, as does a
    // value too large for long, through errno. ticks is written only on success.
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 1000000) return false;
    ticks = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int ticks = 600;
    if (argc > 2 || (argc == 2 && !parseTicks(argv[1], ticks))) {
        std::fprintf(stderr, "usage: %s [TICKS]  (a whole number from 1 to 1000000, default 600)\n",
                     argv[0]);
        return 2;
    }
    initPhysics();
    // Filled after initPhysics(), because the addresses of the bodies are the keys.
    names = {{sphereRigidBody, "ball"},
             {boxRigidBody, "box"},
             {floorRigidBody, "floor"},
             {firstPlatformRigidBody, "first platform"},
             {secondPlatformRigidBody, "second platform"},
             {explosion, "trigger"}};

    std::printf(" tick    time    event      pair\n");
    for (tick = 1; tick <= ticks; ++tick) {
        world->stepSimulation(tickTimeStep, tickMaxSubSteps, tickFixedTimeStep);
        pairsLastUpdate.scan(
            *dispatcher,
            [](btCollisionObject* a, btCollisionObject* b) {
                // Taken before collisionEvent(), which may clear explosion and change both
                // velocities; afterwards the old values are gone.
                const bool armed = explosion != nullptr;
                const btVector3 ballBefore = sphereRigidBody->getLinearVelocity();
                const btVector3 boxBefore = boxRigidBody->getLinearVelocity();
                report("begins", a, b);
                collisionEvent(a, b);
                // True only for the contact whose handler cleared explosion: a later one finds
                // armed false already.
                if (armed && explosion == nullptr) {
                    report("EXPLOSION", a, b);
                    // Both bodies have mass 1: the change of velocity is the impulse.
                    std::printf(
                        "                   pushes: ball %.2f, box %.2f (ball %.2f m from "
                        "the centre, box %.2f m)\n",
                        (sphereRigidBody->getLinearVelocity() - ballBefore).length(),
                        (boxRigidBody->getLinearVelocity() - boxBefore).length(),
                        sphereRigidBody->getWorldTransform().getOrigin().length(),
                        boxRigidBody->getWorldTransform().getOrigin().length());
                }
            },
            [](btCollisionObject* a, btCollisionObject* b) {
                report("ends", a, b);
                separationEvent(a, b);
            });
    }
    cleanUp();
    return 0;
}
