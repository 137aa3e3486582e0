// Xvfb on a free display number.
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace std::chrono_literals;

VirtualDisplay::VirtualDisplay() {
    if (const char* given = std::getenv("ZOVORE1_TEST_DISPLAY"); given != nullptr && *given) {
        displayName = given;
        holdDisplay();
        return;
    }
    // Xvfb picks a free display number and writes it to the pipe, so several test processes can
    // each have their own server at once. Sent SIGTERM if this process ends, it removes its lock
    // file and socket before it goes.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    try {
        server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                "1024x768x24", "-nolisten", "tcp", "-noreset"},
                       std::vector<std::string>{}, ChildProcess::Options{ends[1], SIGTERM, false});
    } catch (...) {
        close(ends[0]);
        close(ends[1]);
        throw;
    }
    close(ends[1]);

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool complete = false;
    while (!complete) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd reader{ends[0], POLLIN, 0};
        const int ready = poll(&reader, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char c;
        const ssize_t n = read(ends[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // Xvfb ended without a display
        if (c == '\n') {
            complete = true;
        } else {
            number += c;
        }
    }
    close(ends[0]);
    if (!complete || number.empty()) {
        server->stop(SIGTERM, 5s);
        throw std::runtime_error("Xvfb did not start");
    }
    displayName = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server) server->stop(SIGTERM, 5s);
    if (lock >= 0) close(lock);  // lets the next test have the display
}

// Waits for the display: tests that share one hold the X server's own lock file (the one it makes
// for its display number, /tmp/.XN-lock) in turn, so the harness creates no file of its own. The
// kernel releases it when this process ends, however it ends; the test's time limit bounds the
// wait. A display with no such file, a remote one, is used without turns.
void VirtualDisplay::holdDisplay() {
    const std::size_t colon = displayName.rfind(':');
    if (colon == std::string::npos) return;
    const std::string number =
        displayName.substr(colon + 1, displayName.find('.', colon) - colon - 1);
    const std::string path = "/tmp/.X" + number + "-lock";
    lock = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0) {
        std::fprintf(stderr, "no %s: tests on %s do not take turns\n", path.c_str(),
                     displayName.c_str());
        return;
    }
    while (flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lock);
            lock = -1;
            throw std::runtime_error("cannot lock " + path + ": " + std::strerror(errno));
        }
    }
}
