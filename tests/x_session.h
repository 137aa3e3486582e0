// Runs the real program in a virtual X server and looks at it as a user would: finds its window,
// takes screenshots, counts the frames it draws, presses keys, resizes and closes it.
//
// Nothing started here outlives the process that started it: every child is told to end with its
// parent, however that ends. X errors are turned into exceptions instead of ending the process.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

using namespace std::chrono_literals;

// The title of the program's window, by which the harness finds it.
constexpr const char* demoWindowTitle = "ZovoRE1, FreeGLUT, C++";

// A child process, killed on destruction if it is still running, and sent deathSignal if this
// process ends first. environment holds NAME=value entries to set and bare NAMEs to remove. With
// captureErrors, its standard error is kept and can be read; otherwise it goes to /dev/null, like
// its standard input and output.
class ChildProcess {
public:
    struct Options {
        int passedDescriptor = -1;  // becomes descriptor 3 of the child
        int deathSignal = SIGKILL;
        bool captureErrors = false;
    };

    ChildProcess(const std::string& executable, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, bool captureErrors = false);
    // argv[0] without a slash is looked up in PATH.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const {
        return child;
    }
    bool running();
    // The wait status once the process has ended, or nothing if it is still running at timeout
    // (or was reaped elsewhere).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Its standard error so far, when captured.
    const std::string& errors();

    // Sends signal, waits up to grace for the process to end, then kills it.
    void stop(int signal, std::chrono::milliseconds grace);

private:
    pid_t child = -1;
    bool ended = false;
    std::optional<int> status;
    int errorPipe = -1;
    std::string errorText;
};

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
    std::optional<ChildProcess> server;
    std::string displayName;
};

// An X request of this process failed.
class XError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top

    const Rgb& at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") outside a " + std::to_string(width) + "x" +
                                    std::to_string(height) + " image");
        }
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

// Reads and writes binary PPM pictures (P6, 8 bits a channel); false on any failure.
bool readPpm(const std::string& path, Image& image);
bool writePpm(const Image& image, const std::string& path);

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

// A collider line: lit green with no red or blue beyond the ambient term. No solid's shading
// comes this close to pure green.
inline bool isOutlineGreen(const Rgb& p) {
    return p.g > 100 && p.r < 40 && p.b < 40;
}

// A pixel of a lit solid of this diffuse colour: the scene's ambient term (0.2 * 0.2 of full
// scale) plus the colour scaled by the light's strength on that face.
inline bool isShadeOf(const Rgb& p, const float (&material)[3]) {
    const float ambient = 0.04f * 255;
    const int brightest = static_cast<int>(std::max_element(material, material + 3) - material);
    const int channels[3] = {p.r, p.g, p.b};
    const float k = (channels[brightest] - ambient) / (255 * material[brightest]);
    if (k < 0.2f) return false;
    for (int c = 0; c < 3; ++c) {
        if (std::abs(channels[c] - (ambient + k * 255 * material[c])) > 10) return false;
    }
    return true;
}

// The diffuse colours of the program's solids.
constexpr float sphereColour[3] = {0.06f, 0.29f, 0.65f};
constexpr float boxColour[3] = {0.16f, 0.65f, 0.29f};
constexpr float floorColour[3] = {0.55f, 0.64f, 0.36f};
constexpr float platformColour[3] = {0.74f, 0.53f, 0.19f};

// The middle of the pixels of a lit solid of this diffuse colour, or nothing if fewer than
// minimum pixels show it.
struct Point {
    double x, y;
};
std::optional<Point> centreOfShade(const Image& image, const float (&material)[3],
                                   int minimum = 20);

struct Geometry {
    int x, y, width, height;  // x and y on the screen
};

// A client connection to the display, used to find and drive the program's window. Every call
// that fails in the server throws XError.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The window with this exact title, at any depth below the root (a window manager may have
    // reparented it), once it exists and is viewable; 0 at timeout.
    Window waitForWindow(const std::string& title, std::chrono::milliseconds timeout = 20s);
    // The same, viewable or not; 0 at timeout.
    Window waitForAnyWindow(const std::string& title, std::chrono::milliseconds timeout = 20s);
    std::string title(Window window);
    Geometry geometry(Window window);
    // The window's contents, clipped to the screen.
    Image grab(Window window);
    // Waits until the window's contents have changed count more times, which for the program is
    // count frames drawn; false at timeout.
    bool waitForFrames(Window window, int count, std::chrono::milliseconds timeout = 10s);
    // Whether the window's GL visual is double-buffered.
    bool doubleBuffered(Window window);

    // Presses and releases the key of keysym, with Shift held when shift is true.
    void typeKey(Window window, unsigned long keysym, bool shift = false);
    // Presses and releases a key by its keycode, whatever the keyboard map gives it.
    void typeKeycode(Window window, unsigned keycode);
    // Holds a key down for a while, long enough for the server to repeat it.
    void holdKey(Window window, unsigned long keysym, std::chrono::milliseconds duration);
    void resize(Window window, int width, int height);
    void map(Window window);
    // Asks the window to close through the window-manager protocol, as a title-bar button does.
    void requestClose(Window window);

private:
    // The window's name, without waiting for errors: it may vanish while the tree is searched.
    std::string nameOf(Window window);
    Window waitFor(const std::string& title, bool viewable, std::chrono::milliseconds timeout);
    Window findWindow(Window under, const std::string& title, bool viewable);
    // Waits for the server to handle every request so far; throws if one failed.
    void sync(const char* what);

    Display* display = nullptr;
    std::map<Window, Damage> damages;
    int damageEvent = 0;
};

// The program's window once it shows a drawn frame (its help text), or 0 if that takes longer
// than timeout.
Window waitForDemoFrame(XClient& x, std::chrono::milliseconds timeout = 20s);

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
