// Holds the real program's clock at a tick, for the tests that compare frames in motion. Loaded
// into the program with LD_PRELOAD, it lets the clock arm its timer for ZOVORE1_HOLD_AT_TICK ticks
// and no more, so the world stays as that tick left it. Once a frame of that tick has been shown,
// and the X server has taken it, it writes the tick to the file ZOVORE1_HOLD_MARKER.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/freeglut.h>
#include <GL/glx.h>

namespace {

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

long holdAt() {
    static const long tick = [] {
        const char* text = std::getenv("ZOVORE1_HOLD_AT_TICK");
        return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    }();
    return tick;
}

long armed = 0;  // times the clock armed its timer: one a tick
bool held = false;
bool shown = false;

}  // namespace

extern "C" void glutTimerFunc(unsigned int milliseconds, void (*callback)(int), int value) {
    if (holdAt() > 0 && ++armed >= holdAt()) {
        held = true;
        return;
    }
    next<void (*)(unsigned int, void (*)(int), int)>("glutTimerFunc")(milliseconds, callback,
                                                                      value);
}

extern "C" void glutSwapBuffers() {
    next<void (*)()>("glutSwapBuffers")();
    if (!held || shown) return;
    shown = true;
    XSync(glXGetCurrentDisplay(), False);
    // Written whole, then named: whoever sees the file sees all of it.
    if (const char* path = std::getenv("ZOVORE1_HOLD_MARKER")) {
        const std::string writing = std::string(path) + ".part";
        if (FILE* marker = std::fopen(writing.c_str(), "w")) {
            std::fprintf(marker, "%ld\n", holdAt());
            if (std::fclose(marker) == 0) std::rename(writing.c_str(), path);
        }
    }
}
