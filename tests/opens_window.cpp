// Starts a command on a virtual display of its own and checks that it opens the demo's window and
// draws its help text there: how the install and package tests see that what they installed runs.
//   zovore1_opens_window [NAME=VALUE ...] COMMAND [ARG ...]
// Exits with 0 if it does within 20 seconds and is still running then, else 1. The command ends
// with this process in any case.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "virtual_display.h"
#include "x_client.h"

int main(int argc, char** argv) {
    std::vector<std::string> environment;
    int first = 1;
    for (; first < argc && std::strchr(argv[first], '=') != nullptr; ++first) {
        environment.push_back(argv[first]);
    }
    if (first == argc) {
        std::fprintf(stderr, "usage: %s [NAME=VALUE ...] COMMAND [ARG ...]\n", argv[0]);
        return 2;
    }
    try {
        VirtualDisplay display;
        XClient x(display.name());
        environment.push_back("DISPLAY=" + display.name());
        ChildProcess program(std::vector<std::string>(argv + first, argv + argc), environment,
                             ChildProcess::Options{});
        if (waitForDemoFrame(x) == 0) {
            std::printf("no window titled \"%s\" showed its help text\n", windowTitle);
            return 1;
        }
        if (!program.running()) {
            std::printf("the program ended\n");
            return 1;
        }
        std::printf("the window opened and drew its help text\n");
        return 0;
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 1;
    }
}
