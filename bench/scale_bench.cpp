// How the contact scan scales: large worlds of N bodies (half 1 m spheres, half 1 m cubes) settled
// in a walled bin and never sleeping. For each N it times the world step and the scan of every
// tick, counts the heap allocations the scan makes, and times the least any scan must do, one
// walk over the manifolds, to give the scan's cost as a multiple of it; the walk is timed as
// written without a branch and with one.
//   zovore1_scale_bench [N ...]      (default: 100 1000 4000 10000)
// Prints one row per N; the columns are named on the first line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bin_world.h"
#include "events/events.h"

namespace {

// Heap allocations through operator new, counted only while counting is on.
bool countingAllocations = false;
long allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (countingAllocations) ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

// The least any scan must do: one walk over the dispatcher's manifolds that reads each one's
// number of contacts and its two objects. Without a branch: whether a manifold touches is as
// good as random, and a mispredicted branch costs more than reading the objects of every one.
std::uintptr_t walk(btDispatcher& contacts) {
    std::uintptr_t seen = 0;
    const int count = contacts.getNumManifolds();
    btPersistentManifold* const* const manifolds = contacts.getInternalManifoldPointer();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = manifolds[i];
        const std::uintptr_t touching = manifold->getNumContacts() > 0 ? 1 : 0;
        seen += touching * (reinterpret_cast<std::uintptr_t>(manifold->getBody0()) ^
                            reinterpret_cast<std::uintptr_t>(manifold->getBody1()));
    }
    return seen;
}

// The same walk as it is first written, reading the objects of the touching manifolds only,
// behind a branch.
std::uintptr_t branchingWalk(btDispatcher& contacts) {
    std::uintptr_t seen = 0;
    const int count = contacts.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = contacts.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() > 0) {
            seen += reinterpret_cast<std::uintptr_t>(manifold->getBody0()) ^
                    reinterpret_cast<std::uintptr_t>(manifold->getBody1());
        }
    }
    return seen;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Figures {
    int bodies;
    double pairs, events;                                                // per tick
    double stepSeconds, scanSeconds, walkSeconds, branchingWalkSeconds;  // per tick
    long allocationsMax;  // by the scan, in any one measured tick
    double allocationsPerTick;
};

// Each tick times one of the three just after the step, when the manifolds are where the step
// left them, in turn: the scan, the walk, the branching walk; the other two follow, untimed.
Figures measure(int bodyCount, int settleTicks, int measuredTicks) {
    Bin bin(bodyCount);
    BodyPairSet pairs;
    long events = 0;
    auto count = [&](btCollisionObject*, btCollisionObject*) { ++events; };
    for (int i = 0; i < settleTicks; ++i) {
        bin.step();
        pairs.scan(bin.contacts(), count, count);
    }

    Figures f{bodyCount, 0, 0, 0, 0, 0, 0, 0, 0};
    events = 0;
    std::chrono::steady_clock::duration step{};
    std::chrono::steady_clock::duration timed[3]{};
    std::uintptr_t seen = 0;
    long allocationTotal = 0;
    auto countedScan = [&] {
        allocations = 0;
        countingAllocations = true;
        pairs.scan(bin.contacts(), count, count);
        countingAllocations = false;
        allocationTotal += allocations;
        f.allocationsMax = std::max(f.allocationsMax, allocations);
    };
    auto run = [&](int which) {
        if (which == 0) {
            countedScan();
        } else if (which == 1) {
            seen += walk(bin.contacts());
        } else {
            seen += branchingWalk(bin.contacts());
        }
    };
    for (int i = 0; i < measuredTicks; ++i) {
        const auto start = std::chrono::steady_clock::now();
        bin.step();
        const auto stepped = std::chrono::steady_clock::now();
        const int first = i % 3;
        run(first);
        timed[first] += std::chrono::steady_clock::now() - stepped;
        run((first + 1) % 3);
        run((first + 2) % 3);
        step += stepped - start;
        f.pairs += static_cast<double>(pairs.size());
    }
    f.pairs /= measuredTicks;
    f.events = static_cast<double>(events) / measuredTicks;
    f.stepSeconds = seconds(step) / measuredTicks;
    f.scanSeconds = seconds(timed[0]) / (measuredTicks / 3);
    f.walkSeconds = seconds(timed[1]) / (measuredTicks / 3);
    f.branchingWalkSeconds = seconds(timed[2]) / (measuredTicks / 3);
    if (seen == 1) std::puts("");  // keeps the walks' reads
    f.allocationsPerTick = static_cast<double>(allocationTotal) / measuredTicks;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100, 1000, 4000, 10000};

    std::printf("#%7s %9s %10s %12s %12s %9s %12s %12s %10s %10s %12s %12s\n", "bodies", "pairs",
                "events/tick", "step_us", "scan_us", "scan_%", "allocs/tick", "allocs_max",
                "walk_us", "scan/walk", "b_walk_us", "scan/b_walk");
    for (int n : sizes) {
        if (n < 2) {
            std::fprintf(stderr, "zovore1_scale_bench: %d: at least 2 bodies\n", n);
            return 2;
        }
        // Big worlds step slowly: fewer ticks keep each size to about the same wall time.
        const int measured = std::clamp(400000 / n, 51, 2001) / 3 * 3;
        const Figures f = measure(n, 300, measured);
        std::printf(
            "%8d %9.0f %10.1f %12.1f %12.2f %9.2f %12.2f %12ld %10.2f %10.2f %12.2f %12.2f\n",
            f.bodies, f.pairs, f.events, f.stepSeconds * 1e6, f.scanSeconds * 1e6,
            100 * f.scanSeconds / f.stepSeconds, f.allocationsPerTick, f.allocationsMax,
            f.walkSeconds * 1e6, f.scanSeconds / f.walkSeconds, f.branchingWalkSeconds * 1e6,
            f.scanSeconds / f.branchingWalkSeconds);
        std::fflush(stdout);
    }
    return 0;
}
