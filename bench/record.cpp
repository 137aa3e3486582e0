// Records the real program on a virtual display: writes one PPM picture of its window per frame
// interval, from its first drawn frame on. Keys to press can be given with their times.
//   zovore1_record DIR SECONDS FRAMES_PER_SECOND [SECONDS:KEY ...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

#include "x_session.h"

namespace {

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

bool hasText(const Image& frame) {
    for (const Rgb& p : frame.pixels) {
        if (p.r > 240 && p.g > 240 && p.b > 240) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DIR SECONDS FRAMES_PER_SECOND [SECONDS:KEY ...]\n",
                     argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const double seconds = std::atof(argv[2]);
    const double fps = std::atof(argv[3]);
    std::vector<std::pair<double, unsigned long>> keys;
    for (int i = 4; i < argc; ++i) {
        const std::string spec = argv[i];
        const size_t colon = spec.find(':');
        const KeySym key =
            colon == std::string::npos ? NoSymbol : XStringToKeysym(spec.substr(colon + 1).c_str());
        if (key == NoSymbol) {
            std::fprintf(stderr, "not SECONDS:KEY: %s\n", spec.c_str());
            return 2;
        }
        keys.emplace_back(std::atof(spec.substr(0, colon).c_str()), key);
    }

    VirtualDisplay display;
    XClient x(display.name());
    ChildProcess program(ZOVORE1_EXECUTABLE, {}, {"DISPLAY=" + display.name()});
    const Window window = x.waitForWindow("ZovoRE1, FreeGLUT, C++");
    if (window == 0 || !eventually([&] { return hasText(x.grab(window)); })) {
        std::fprintf(stderr, "the program drew no frame\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto interval = std::chrono::duration<double>(1.0 / fps);
    const int frames = static_cast<int>(seconds * fps);
    for (int frame = 0; frame < frames; ++frame) {
        std::this_thread::sleep_until(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval * frame));
        const double now = frame / fps;
        for (const auto& [at, key] : keys) {
            if (at <= now && at > now - 1.0 / fps) x.typeKey(window, key);
        }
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
