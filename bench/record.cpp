// Records the real program on a virtual display: writes one PPM picture of its window per frame
// interval, from its first drawn frame on.
//   zovore1_record DIR SECONDS FRAMES_PER_SECOND
#include <cstdio>
#include <cstdlib>
#include <string>

#include "x_session.h"

namespace {

// Starts the program on a display of its own, waits until its window shows text, then grabs that
// window at evenly spaced times. main paces the grabs and hands each one to writePpm, which writes
// it as a numbered file in DIR. A missing window, a failed write or the program's end stops the
// run with status 1.
bool writePpm(const Image& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (const Rgb& p : image.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p.r),
                                      static_cast<unsigned char>(p.g),
                                      static_cast<unsigned char>(p.b)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DIR SECONDS FRAMES_PER_SECOND\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const double seconds = std::atof(argv[2]);
    const double fps = std::atof(argv[3]);

    VirtualDisplay display;
    XClient x(display.name());
    ChildProcess program(ZOVORE1_EXECUTABLE, {}, {"DISPLAY=" + display.name()});
    const Window window = x.waitForWindow(demoWindowTitle);
    // A zero window ends the test here, before any grab is tried on it.
    if (window == 0 || !eventually([&] { return showsText(x.grab(window)); })) {
        std::fprintf(stderr, "the program drew no frame\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto interval = std::chrono::duration<double>(1.0 / fps);
    // The cast drops a part frame: 2.5 seconds at 25 a second is 62.5, so 62 frames.
    const int frames = static_cast<int>(seconds * fps);
    for (int frame = 0; frame < frames; ++frame) {
        // Each wake time counts from start, not from the last frame, so time spent grabbing and
        // writing doesn't add up. At 25 a second, frame 50 is due 2 s in; if that has passed, the
        // sleep returns at once.
        std::this_thread::sleep_until(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval * frame));
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.ppm", frame);
        if (!writePpm(x.grab(window), dir + name)) {
            std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
            return 1;
        }
        if (!program.running()) {
            std::fprintf(stderr, "the program ended while recording\n");
            return 1;
        }
    }
    return 0;
}
