// Runs the real program in a virtual X server and looks at it as a user would: finds its window,
// takes screenshots, presses keys, resizes and closes it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

using namespace std::chrono_literals;

// The title of the program's window, by which the harness finds it.
constexpr const char* demoWindowTitle = "ZovoRE1, FreeGLUT, C++";

// An Xvfb server of its own on a free display number, or the display named by
// ZOVORE1_TEST_DISPLAY when that is set.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const {
        return displayName;
    }

private:
    pid_t server = -1;
    std::string displayName;
};

// A child process, killed on destruction if it is still running. environment holds NAME=value
// entries to set and bare NAMEs to remove; its standard error goes to errorFile when one is named.
class ChildProcess {
public:
    ChildProcess(const std::string& executable, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, const std::string& errorFile = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const {
        return child;
    }
    bool running();
    // The wait status once the process has ended, or nothing if it is still running at timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

private:
    pid_t child = -1;
    std::optional<int> status;
};

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top

    const Rgb& at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

// The help text is the only pure white the program draws.
inline bool isWhite(const Rgb& p) {
    return p.r >= 240 && p.g >= 240 && p.b >= 240;
}

// True for a frame the program has drawn: its help text shows.
inline bool showsText(const Image& frame) {
    for (const Rgb& p : frame.pixels) {
        if (isWhite(p)) return true;
    }
    return false;
}

struct Geometry {
    int x, y, width, height;
};

// A client connection to the display, used to find and drive the program's window.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The top-level window with this exact title, once it exists and is mapped; 0 at timeout.
    Window waitForWindow(const std::string& title, std::chrono::milliseconds timeout = 20s);
    std::string title(Window window);
    Geometry geometry(Window window);
    Image grab(Window window);

    // Presses and releases the key of keysym, with Shift held when shift is true.
    void typeKey(Window window, unsigned long keysym, bool shift = false);
    // Presses and releases a key by its keycode, whatever the keyboard map gives it.
    void typeKeycode(Window window, unsigned keycode);
    // Holds a key down for a while, long enough for the server to repeat it.
    void holdKey(Window window, unsigned long keysym, std::chrono::milliseconds duration);
    void resize(Window window, int width, int height);
    // Asks the window to close through the window-manager protocol, as a title-bar button does.
    void requestClose(Window window);

private:
    Display* display = nullptr;
};

// Polls condition until it holds or timeout passes; returns its last value.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}
