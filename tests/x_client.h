// An Xlib client that finds the program's window on a display and looks at it and drives it as a
// user would: screenshots, frames counted, keys, resizes, moves and close requests. X errors are
// turned into exceptions instead of ending the process.
#pragma once

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include "demo_picture.h"
#include "eventually.h"

// An X request of this process failed.
class XError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    // The window's contents, clipped to the screen on every side.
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
    // Moves the window's top-left corner to (x, y) on the screen; either may be negative.
    void move(Window window, int x, int y);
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
