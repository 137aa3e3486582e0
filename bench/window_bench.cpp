// Runs the real program on a virtual display for a while and reports how it runs: time from start
// to the first drawn frame, frames per second as freeglut counts them, and CPU use.
//   zovore1_window_bench [SECONDS]      (default 10, at most 3600)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "child_process.h"
#include "virtual_display.h"
#include "x_client.h"

namespace {

// User plus system CPU time of a process so far, in seconds; nothing if /proc does not tell.
std::optional<double> cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // Fields after the command name, which is in parentheses: utime and stime are 12th and 13th.
    const size_t name = line.rfind(')');
    if (name == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(name + 1));
    std::string state;
    unsigned long long skipped = 0, utime = 0, stime = 0;
    fields >> state;
    for (int i = 2; i <= 11; ++i) fields >> skipped;
    if (!(fields >> utime >> stime)) return std::nullopt;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds < 2 || seconds > 3600) {
        std::fprintf(stderr, "usage: %s [SECONDS], from 2 to 3600\n", argv[0]);
        return 2;
    }
    VirtualDisplay display;
    XClient x(display.name());

    const auto start = std::chrono::steady_clock::now();
    // freeglut writes its frame counts to standard error, which the harness keeps.
    ChildProcess program(ZOVORE1_EXECUTABLE, {}, {"DISPLAY=" + display.name(), "GLUT_FPS=1000"},
                         true);
    const Window window = waitForDemoFrame(x);
    const auto firstFrame = std::chrono::steady_clock::now();
    if (window == 0) {
        std::printf("FAIL: no frame was drawn\n");
        return 1;
    }

    while (std::chrono::steady_clock::now() < start + std::chrono::seconds(seconds)) {
        program.errors();  // keeps the pipe from filling
        std::this_thread::sleep_for(200ms);
    }
    const std::optional<double> cpu = cpuSeconds(program.pid());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!program.running() || !cpu) {
        std::printf("FAIL: the program ended during the measurement\n");
        return 1;
    }
    program.stop(SIGTERM, 5s);

    // freeglut reports "freeglut: N frames in T seconds = F FPS" once a second.
    std::istringstream log(program.errors());
    const std::regex report(R"(([0-9]+) frames in ([0-9.]+) seconds)");
    std::string line;
    long frames = 0;
    double frameSeconds = 0, worst = 1e9;
    int reports = 0;
    for (std::smatch match; std::getline(log, line);) {
        if (!std::regex_search(line, match, report)) continue;
        // The first report includes start-up.
        if (reports++ == 0) continue;
        const long n = std::strtol(match.str(1).c_str(), nullptr, 10);
        const double t = std::strtod(match.str(2).c_str(), nullptr);
        if (t <= 0) continue;
        frames += n;
        frameSeconds += t;
        if (n / t < worst) worst = n / t;
    }

    std::printf("first frame after start: %.0f ms\n",
                std::chrono::duration<double, std::milli>(firstFrame - start).count());
    if (frameSeconds > 0) {
        std::printf("frames per second: %.2f on average over %.1f s, %.2f in the worst second\n",
                    frames / frameSeconds, frameSeconds, worst);
    } else {
        std::printf("frames per second: freeglut reported nothing\n");
    }
    std::printf("CPU use: %.1f %% of one core (%.2f s over %.1f s)\n", 100 * *cpu / wall, *cpu,
                wall);
    return 0;
}
