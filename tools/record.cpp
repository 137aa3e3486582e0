// Records the real program on a virtual display: writes one PPM picture of its window per frame
// interval, from its first drawn frame on, as DIR/frame-NNNN.ppm.
//   zovore1_record DIR SECONDS FRAMES_PER_SECOND [BALL_X BALL_Y]
// Given a place in the window, it then prints the path of the frame that shows the ball nearest
// to it: a picture of a moment of the demo that does not depend on how fast the machine runs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "child_process.h"
#include "virtual_display.h"
#include "x_client.h"

namespace {

// A number from text, if all of it is one and it lies in [low, high].
std::optional<double> number(const char* text, double low, double high) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const auto seconds = argc > 3 ? number(argv[2], 0.1, 3600) : std::nullopt;
    const auto fps = argc > 3 ? number(argv[3], 0.1, 60) : std::nullopt;
    const auto ballX = argc > 5 ? number(argv[4], -1e4, 1e4) : std::nullopt;
    const auto ballY = argc > 5 ? number(argv[5], -1e4, 1e4) : std::nullopt;
    if (!seconds || !fps || (argc != 4 && argc != 6) || (argc == 6 && (!ballX || !ballY))) {
        std::fprintf(stderr,
                     "usage: %s DIR SECONDS FRAMES_PER_SECOND [BALL_X BALL_Y]\n"
                     "  SECONDS from 0.1 to 3600, FRAMES_PER_SECOND from 0.1 to 60\n",
                     argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    VirtualDisplay display;
    XClient x(display.name());
    ChildProcess program(ZOVORE1_EXECUTABLE, {}, {"DISPLAY=" + display.name()});
    const Window window = waitForDemoFrame(x);
    if (window == 0) {
        std::fprintf(stderr, "the program drew no frame\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto interval = std::chrono::duration<double>(1.0 / *fps);
    const int frames = static_cast<int>(*seconds * *fps);
    std::string nearest;
    double nearestDistance = INFINITY;
    for (int frame = 0; frame < frames; ++frame) {
        std::this_thread::sleep_until(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval * frame));
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.ppm", frame);
        const Image image = x.grab(window);
        if (!writePpm(image, dir + name)) {
            std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
            return 1;
        }
        if (ballX) {
            if (const auto ball = centreOfShade(image, sphereMaterialDiffuse)) {
                const double distance = std::hypot(ball->x - *ballX, ball->y - *ballY);
                if (distance < nearestDistance) {
                    nearestDistance = distance;
                    nearest = dir + name;
                }
            }
        }
        if (!program.running()) {
            std::fprintf(stderr, "the program ended while recording\n");
            return 1;
        }
    }
    if (ballX) {
        if (nearest.empty()) {
            std::fprintf(stderr, "no frame showed the ball\n");
            return 1;
        }
        std::printf("%s\n", nearest.c_str());
    }
    return 0;
}
