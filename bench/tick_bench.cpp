// Cost of one clock tick and of its two parts, the world step and the contact scan, at
// representative moments of the demo, and of the portable sine and cosine that Bullet calls.
#include <dlfcn.h>

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "events/events.h"
#include "maths/portable_math.h"
#include "scene/scene.h"
#include "shell.h"
#include "workloads.h"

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

// The portable sine and cosine (range 0) against the C library's (range 1), over arguments like
// the scene's, all within +-0.34. A tick of the demo calls about 4 sines and 8 cosines (and 4
// powf(1, t), which returns at once), counted with callgrind over 3,000 ticks.
using FloatFunction = float (*)(float);

FloatFunction cLibrary(const char* name) {
    void* library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<FloatFunction>(dlsym(library, name)) : nullptr;
}

void measureMaths(benchmark::State& state, FloatFunction portable, const char* name) {
    const FloatFunction function = state.range(0) == 0 ? portable : cLibrary(name);
    if (function == nullptr) {
        state.SkipWithError("no libm.so.6");
        return;
    }
    std::vector<float> arguments;
    for (int i = 0; i < 256; ++i) arguments.push_back(-0.34f + 0.68f * i / 255);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(function(arguments[i++ & 255]));
    }
}

void BM_Sine(benchmark::State& state) {
    measureMaths(state, portableSin, "sinf");
}

void BM_Cosine(benchmark::State& state) {
    measureMaths(state, portableCos, "cosf");
}

// One of Bullet's classic workloads (workloads.h), built and run through all its ticks; the time
// given is a tick's.
void BM_Workload(benchmark::State& state, const std::string& name) {
    int ticks = 0;
    for (auto _ : state) ticks = tickWorkload(name);
    state.counters["per tick"] =
        benchmark::Counter(static_cast<double>(ticks) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_Workload, pyramid, std::string("pyramid"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workload, ragdolls, std::string("ragdolls"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workload, mesh, std::string("mesh"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workload, machines, std::string("machines"))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sine)->Arg(0)->Arg(1);
BENCHMARK(BM_Cosine)->Arg(0)->Arg(1);
BENCHMARK(BM_StepSimulation)->Arg(60)->Arg(200)->Arg(300)->UseManualTime();
BENCHMARK(BM_ContactScan)->Arg(60)->Arg(200)->Arg(300);
BENCHMARK(BM_Tick)->Arg(60)->Arg(200)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
