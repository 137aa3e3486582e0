// A long headless run of the demo: checks that every pose stays finite and that the physics
// library's memory stays flat, and reports resident memory. Exits non-zero on a fault.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bullet_allocations.h"
#include "scene/scene.h"
#include "shell.h"

namespace {

// Steps the scene in one process, testing the poses after each tick, and compares the count of
// live physics allocations at the end of a warm-up with its later peak and with what remains after
// cleanUp. Counting starts before initPhysics so that setup is counted too. Resident memory is
// only printed and does not affect the exit code.
long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    // The second statm field counts pages, so with 4096-byte pages 500 of them give 500 * 4 = 2000
    // KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool posesFinite() {
    for (int i = 0; i < world->getNumCollisionObjects(); ++i) {
        const btTransform& pose = world->getCollisionObjectArray()[i]->getWorldTransform();
        for (int axis = 0; axis < 3; ++axis) {
            // A NaN or infinity in any element of a basis row carries into its squared length, so
            // one test covers three elements.
            if (!std::isfinite(pose.getOrigin()[axis]) ||
                !std::isfinite(pose.getBasis()[axis].length2())) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const long ticks = argc > 1 ? std::atol(argv[1]) : 1000000;
    // Past the explosion: from here on the scene makes no new objects.
    const long warmUp = ticks < 1000 ? ticks : 1000;
    bulletAllocations::countFromNowOn();

    initPhysics();
    long blocksAfterWarmUp = 0, residentAfterWarmUp = 0, maxBlocks = 0;
    for (long tick = 1; tick <= ticks; ++tick) {
        advanceSimulation();
        if (!posesFinite()) {
            std::printf("FAIL: a pose is not finite at tick %ld\n", tick);
            return 1;
        }
        // With fewer than 1000 ticks this is the last tick, so maxBlocks stays 0 and the growth
        // check below is skipped.
        if (tick == warmUp) {
            blocksAfterWarmUp = bulletAllocations::live;
            residentAfterWarmUp = residentKiB();
        }
        if (tick > warmUp && bulletAllocations::live > maxBlocks)
            maxBlocks = bulletAllocations::live;
    }
    // Sampled before cleanUp, so that both readings are taken with the scene still loaded.
    const long residentAtEnd = residentKiB();
    cleanUp();

    std::printf("ticks: %ld (%.0f s of demo time)\n", ticks, ticks * tickTimeStep);
    std::printf("resident memory after %ld ticks: %ld KiB, at the end: %ld KiB, growth: %ld KiB\n",
                warmUp, residentAfterWarmUp, residentAtEnd, residentAtEnd - residentAfterWarmUp);
    std::printf(
        "physics allocations live after warm-up: %ld, most since: %ld, after cleanUp: %ld\n",
        blocksAfterWarmUp, maxBlocks, bulletAllocations::live);
    if (ticks > warmUp && maxBlocks > blocksAfterWarmUp) {
        std::printf("FAIL: the physics library's allocations grew\n");
        return 1;
    }
    if (bulletAllocations::live != 0) {
        std::printf("FAIL: cleanUp left physics allocations behind\n");
        return 1;
    }
    return 0;
}
