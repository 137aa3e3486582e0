// Cost of one clock tick and of its two parts, the world step and the contact scan, at
// representative moments of the demo.
#include <chrono>

#include <benchmark/benchmark.h>

#include "events/events.h"
#include "scene/scene.h"
#include "shell.h"

namespace {

// The demo at a given tick (see zovore1_timeline): 60, the ball rolling down the second platform
// while the box falls; 200, the ball rolling down the first platform, the box on the floor; 300,
// both flying after the explosion.
class DemoAt {
public:
    explicit DemoAt(int tick) : startTick(tick) {
        build();
    }
    ~DemoAt() {
        cleanUp();
    }
    // There is one scene: a copy would release it twice.
    DemoAt(const DemoAt&) = delete;
    DemoAt& operator=(const DemoAt&) = delete;

    // Counts a tick; true once the scene has run window ticks past its start. Restarting then keeps
    // every measurement on the same stretch of the demo instead of drifting towards its end.
    bool due(int window = 50) {
        return ++ticksSinceStart >= window;
    }
    void restart() {
        cleanUp();
        build();
    }

private:
    void build() {
        pairsLastUpdate.clear();
        initPhysics();
        for (int i = 0; i < startTick; ++i) advanceSimulation();
        ticksSinceStart = 0;
    }

    int startTick;
    int ticksSinceStart = 0;
};

void BM_StepSimulation(benchmark::State& state) {
    DemoAt demo(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Timed by hand: only the step counts, not the scan that keeps the tick's bookkeeping
        // current nor the occasional restart.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            world->stepSimulation(tickTimeStep, tickMaxSubSteps, tickFixedTimeStep));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        checkForCollisionEvents();
        if (demo.due()) demo.restart();
    }
}

void BM_ContactScan(benchmark::State& state) {
    DemoAt demo(static_cast<int>(state.range(0)));
    // Nothing changes between calls: the same manifolds, the same pairs.
    for (auto _ : state) {
        checkForCollisionEvents();
    }
    state.counters["pairs"] = static_cast<double>(pairsLastUpdate.size());
    state.counters["manifolds"] = dispatcher->getNumManifolds();
}

void BM_Tick(benchmark::State& state) {
    DemoAt demo(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(advanceSimulation());
        if (demo.due()) {
            state.PauseTiming();
            demo.restart();
            state.ResumeTiming();
        }
    }
}

BENCHMARK(BM_StepSimulation)->Arg(60)->Arg(200)->Arg(300)->UseManualTime();
BENCHMARK(BM_ContactScan)->Arg(60)->Arg(200)->Arg(300);
BENCHMARK(BM_Tick)->Arg(60)->Arg(200)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
