// Runs the real program on a virtual display for a while and reports how it runs: time from start
// to the first drawn frame, frames per second as freeglut counts them, and CPU use.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "x_session.h"

namespace {

// User plus system CPU time of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses: utime and stime are 12th and 13th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; fields >> field; ++i) {
        if (i == 12) utime = std::stoull(field);
        if (i == 13) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    VirtualDisplay display;
    XClient x(display.name());
    const std::string errors = "/tmp/zovore1-window-bench-" + std::to_string(getpid()) + ".txt";

    const auto start = std::chrono::steady_clock::now();
    ChildProcess program(ZOVORE1_EXECUTABLE, {}, {"DISPLAY=" + display.name(), "GLUT_FPS=1000"},
                         errors);
    const Window window = x.waitForWindow(demoWindowTitle);
    const bool drawn = window != 0 && eventually([&] { return showsText(x.grab(window)); }, 10s);
    const auto firstFrame = std::chrono::steady_clock::now();
    if (!drawn) {
        std::printf("FAIL: no frame was drawn\n");
        return 1;
    }

    std::this_thread::sleep_until(start + std::chrono::seconds(seconds));
    const double cpu = cpuSeconds(program.pid());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(program.pid(), SIGTERM);
    program.waitForExit(5s);

    // freeglut reports "freeglut: N frames in T seconds = F FPS" once a second.
    std::ifstream log(errors);
    const std::regex report(R"(([0-9]+) frames in ([0-9.]+) seconds)");
    std::string line;
    long frames = 0;
    double frameSeconds = 0, worst = 1e9;
    int reports = 0;
    for (std::smatch match; std::getline(log, line);) {
        if (!std::regex_search(line, match, report)) continue;
        // The first report includes start-up.
        if (reports++ == 0) continue;
        const long n = std::stol(match[1]);
        const double t = std::stod(match[2]);
        frames += n;
        frameSeconds += t;
        if (n / t < worst) worst = n / t;
    }
    std::remove(errors.c_str());

    std::printf("first frame after start: %.0f ms\n",
                std::chrono::duration<double, std::milli>(firstFrame - start).count());
    if (frameSeconds > 0) {
        std::printf("frames per second: %.2f on average over %.1f s, %.2f in the worst second\n",
                    frames / frameSeconds, frameSeconds, worst);
    } else {
        std::printf("frames per second: freeglut reported nothing\n");
    }
    std::printf("CPU use: %.1f %% of one core (%.2f s over %.1f s)\n", 100 * cpu / wall, cpu, wall);
    return 0;
}
