// One run of one of Bullet's classic workloads (tools/workloads.h), all its ticks, timed: prints
// the milliseconds a tick took. Built twice, with the program's maths and with the C library's
// (bench/workload_price.sh compares the two).
//   zovore1_workload_time NAME
#include <chrono>
#include <cstdio>
#include <string>

#include "workloads.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zovore1_workload_time NAME\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int ticks = tickWorkload(argv[1]);
    const auto end = std::chrono::steady_clock::now();
    if (ticks == 0) {
        std::fprintf(stderr, "zovore1_workload_time: no workload %s\n", argv[1]);
        return 2;
    }
    std::printf("%.6f\n", std::chrono::duration<double, std::milli>(end - start).count() / ticks);
    return 0;
}
