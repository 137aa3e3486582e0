// The six maths functions Bullet calls, the program's against the C library's, in one run:
// nanoseconds a call in throughput (independent calls) and in latency (each argument waits for the
// last result), over wide ranges and over the ranges Bullet passes them. Runs alternate between the
// two, and each figure is the median of the runs, with the ratio's spread over them.
//   zovore1_maths_bench [RUNS]   (default 5)
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maths/portable_math.h"

namespace {

using Unary = float (*)(float);
using Binary = float (*)(float, float);

// A function of one or two arguments; a unary one ignores its second.
struct Function {
    Unary unary = nullptr;
    Binary binary = nullptr;
    float operator()(float x, float y) const {
        return unary ? unary(x) : binary(x, y);
    }
};

// A function, named as the C library names it, over a range of arguments.
struct Case {
    const char* name;
    const char* arguments;
    Function ours;
    float xLow, xHigh, yLow, yHigh;
};

// Evenly spread, in an order no branch predictor learns.
std::vector<float> spread(float low, float high, std::uint32_t seed) {
    std::vector<float> values(4096);
    for (float& value : values) {
        seed = seed * 1664525u + 1013904223u;
        value = low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
    }
    return values;
}

constexpr int callsPerRun = 4096 * 64;

double throughput(const Function& f, const std::vector<float>& x, const std::vector<float>& y) {
    std::vector<float> results(x.size());
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < callsPerRun / static_cast<int>(x.size()); ++round) {
        for (std::size_t i = 0; i < x.size(); ++i) results[i] = f(x[i], y[i]);
    }
    const auto end = std::chrono::steady_clock::now();
    volatile float sink = results[results.size() / 2];
    (void)sink;
    return std::chrono::duration<double, std::nano>(end - start).count() / callsPerRun;
}

double latency(const Function& f, const std::vector<float>& x, const std::vector<float>& y) {
    float last = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < callsPerRun / static_cast<int>(x.size()); ++round) {
        // 0 * last is computed, never folded (no fast maths), so each call waits for the one
        // before; it adds the same small cost to both libraries.
        for (std::size_t i = 0; i < x.size(); ++i) last = f(x[i] + 0.0f * last, y[i]);
    }
    const auto end = std::chrono::steady_clock::now();
    volatile float sink = last;
    (void)sink;
    return std::chrono::duration<double, std::nano>(end - start).count() / callsPerRun;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1 || runs > 1000) {
        std::fprintf(stderr, "usage: zovore1_maths_bench [RUNS], RUNS from 1 to 1000\n");
        return 2;
    }
    // The program defines the C library's names itself, so the C library's own are asked of it.
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    if (libm == nullptr) {
        std::fprintf(stderr, "zovore1_maths_bench: no libm.so.6\n");
        return 1;
    }
    constexpr float pi = 3.14159265f;
    const std::vector<Case> cases = {
        {"sinf", "[-pi, pi]", {portableSin}, -pi, pi, 0, 0},
        {"sinf", "[-1000, 1000]", {portableSin}, -1000, 1000, 0, 0},
        {"sinf", "Bullet's, [-0.35, 0.35]", {portableSin}, -0.35f, 0.35f, 0, 0},
        {"cosf", "[-pi, pi]", {portableCos}, -pi, pi, 0, 0},
        {"cosf", "Bullet's, [-0.35, 0.35]", {portableCos}, -0.35f, 0.35f, 0, 0},
        {"asinf", "[-1, 1]", {portableAsin}, -1, 1, 0, 0},
        {"acosf", "[-1, 1]", {portableAcos}, -1, 1, 0, 0},
        {"atan2f", "[-10, 10]^2", {nullptr, portableAtan2}, -10, 10, -10, 10},
        {"atan2f", "Bullet's, [-1, 1]^2", {nullptr, portableAtan2}, -1, 1, -1, 1},
        {"powf", "x in [0.1, 10], y in [-4, 4]", {nullptr, portablePow}, 0.1f, 10, -4, 4},
        {"powf",
         "Bullet's damping, x in [0.9, 1], y = 1/60",
         {nullptr, portablePow},
         0.9f,
         1,
         1.0f / 60,
         1.0f / 60},
    };
    std::printf("| function | arguments | mode | ours, ns | C library's, ns | ratio | spread |\n");
    std::printf("|---|---|---|---:|---:|---:|---:|\n");
    for (const Case& c : cases) {
        Function theirs;
        void* symbol = dlsym(libm, c.name);
        if (c.ours.unary) {
            theirs.unary = reinterpret_cast<Unary>(symbol);
        } else {
            theirs.binary = reinterpret_cast<Binary>(symbol);
        }
        if (symbol == nullptr) {
            std::fprintf(stderr, "zovore1_maths_bench: no %s in libm.so.6\n", c.name);
            return 1;
        }
        const std::vector<float> x = spread(c.xLow, c.xHigh, 1);
        const std::vector<float> y = spread(c.yLow, c.yHigh, 2);
        for (auto mode : {throughput, latency}) {
            std::vector<double> ours, theirsTimes, ratios;
            for (int run = 0; run < runs; ++run) {
                ours.push_back(mode(c.ours, x, y));
                theirsTimes.push_back(mode(theirs, x, y));
                ratios.push_back(ours.back() / theirsTimes.back());
            }
            const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
            std::printf("| %s | %s | %s | %.1f | %.1f | %.2f | %.2f–%.2f |\n", c.name, c.arguments,
                        mode == throughput ? "throughput" : "latency", median(ours),
                        median(theirsTimes), median(ratios), *low, *high);
        }
    }
    return 0;
}
