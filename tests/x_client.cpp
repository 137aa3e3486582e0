// The Xlib client of the window tests and tools.
#include "x_client.h"

#include <algorithm>
#include <thread>

#include <GL/glx.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// Mesa's GLX keeps what it allocates to answer doubleBuffered's configuration query until the
// process ends. That is the system library's own, so the leak checker of a sanitized build passes
// over leaks allocated inside it, and only there. With Debian 12's Mesa the quick unwinder stops one
// frame above the allocator, in a module it cannot name: only a full unwind of each allocation's
// stack reaches libGLX_mesa.so.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOVORE1_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZOVORE1_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa.so\n";
}

extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {

// Errors that X requests of this process caused, waiting to be thrown by the call that made them.
std::vector<std::string> xErrors;

// Xlib calls this while it reads from the server, which can be well after the faulty request was
// issued. It only records the text, since an exception must not unwind through Xlib's C code;
// sync() throws it later.
int recordXError(Display* display, XErrorEvent* event) {
    char text[256];
    XGetErrorText(display, event->error_code, text, sizeof text);
    xErrors.push_back(std::string(text) + " (request " + std::to_string(event->request_code) +
                      ", resource " + std::to_string(event->resourceid) + ")");
    return 0;
}

// A colour channel of a pixel, scaled to 0..255 whatever the number of bits the visual gives it.
int channel(unsigned long pixel, unsigned long mask) {
    // A visual without colour masks gives 0 here; further on, a zero mask would make the bit count
    // undefined and the division one by zero.
    if (mask == 0) return 0;
    const int shift = __builtin_ctzl(mask);
    const unsigned long maximum = mask >> shift;
    // A five-bit mask 0xF800 has shift 11 and maximum 31, so a stored 16 becomes 16 * 255 / 31 =
    // 131. An eight-bit channel has maximum 255 and keeps its value.
    return static_cast<int>(((pixel & mask) >> shift) * 255 / maximum);
}

}  // namespace

Window waitForDemoFrame(XClient& x, std::chrono::milliseconds timeout) {
    // One deadline covers both waits: if the window takes 15 s of a 20 s timeout to appear, its
    // text has 5 s left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Window window = x.waitForWindow(windowTitle, timeout);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (window == 0 || !eventually([&] { return showsText(x.grab(window)); }, left)) return 0;
    return window;
}

XClient::XClient(const std::string& name) {
    // The handler belongs to the whole process, not to one connection, and replaces Xlib's
    // default, which prints the error and exits.
    XSetErrorHandler(recordXError);
    // The server may still be starting.
    eventually([&] { return (display = XOpenDisplay(name.c_str())) != nullptr; });
    if (display == nullptr) throw std::runtime_error("cannot open display " + name);
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        // A constructor that throws gets no destructor call, so the connection is closed here.
        XCloseDisplay(display);
        throw std::runtime_error("the display " + name + " has no DAMAGE extension");
    }
}

XClient::~XClient() {
    // Closing the connection also frees the server's Damage objects listed in damages, so they are
    // not destroyed one by one.
    XCloseDisplay(display);
}

void XClient::sync(const char* what) {
    // The round trip brings in the errors of all requests so far, including earlier unsynced ones,
    // which are then reported under this call's name. False keeps queued events, which
    // waitForFrames has yet to count.
    XSync(display, False);
    if (!xErrors.empty()) {
        std::string message = std::string(what) + ": " + xErrors.front();
        xErrors.clear();
        throw XError(message);
    }
}

std::string XClient::nameOf(Window window) {
    char* name = nullptr;
    std::string result;
    // A window without a name, or one already gone, yields an empty string; title() tells the two
    // apart by calling sync() afterwards.
    if (XFetchName(display, window, &name) && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

std::string XClient::title(Window window) {
    std::string result = nameOf(window);
    sync("XFetchName");
    return result;
}

// Searches depth first and returns the first match; the window passed as under is not itself
// tested. A child with the right title that fails the viewable test is still searched for matching
// descendants.
Window XClient::findWindow(Window under, const std::string& wanted, bool viewable) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    // The window may have vanished since its parent was listed; that counts as no match.
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (nameOf(children[i]) == wanted &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            (!viewable || attributes.map_state == IsViewable)) {
            found = children[i];
        } else {
            found = findWindow(children[i], wanted, viewable);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

Window XClient::waitForWindow(const std::string& wanted, std::chrono::milliseconds timeout) {
    return waitFor(wanted, true, timeout);
}

Window XClient::waitForAnyWindow(const std::string& wanted, std::chrono::milliseconds timeout) {
    return waitFor(wanted, false, timeout);
}

Window XClient::waitFor(const std::string& wanted, bool viewable,
                        std::chrono::milliseconds timeout) {
    Window found = 0;
    eventually(
        [&] {
            found = findWindow(DefaultRootWindow(display), wanted, viewable);
            // Windows come and go during the search; what vanished is no error of ours.
            XSync(display, False);
            xErrors.clear();
            return found != 0;
        },
        timeout);
    return found;
}

Geometry XClient::geometry(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    sync("XGetWindowAttributes");
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to root coordinates instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    sync("XTranslateCoordinates");
    return {x, y, attributes.width, attributes.height};
}

Image XClient::grab(Window window) {
    const Geometry g = geometry(window);
    // XGetImage fails on any part of a window outside the screen, so the window is clipped to it
    // on every side.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(g.x, 0);
    const int top = std::max(g.y, 0);
    // A 350 x 350 window at (-100, -50) has left and top 0, width 250 and height 300, given a
    // screen at least that large.
    const int width = std::min(g.x + g.width, screenWidth) - left;
    const int height = std::min(g.y + g.height, screenHeight) - top;
    Image image;
    if (width <= 0 || height <= 0) return image;
    // The source offset is relative to the window: in that example it is (100, 50), the first
    // pixel on the screen.
    XImage* ximage = XGetImage(display, window, left - g.x, top - g.y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), AllPlanes, ZPixmap);
    sync("XGetImage");
    if (ximage == nullptr) return image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(ximage, x, y);
            // Pixels are stored row by row from the top, so (x, y) lands at index y * width + x.
            image.pixels.push_back({channel(pixel, ximage->red_mask),
                                    channel(pixel, ximage->green_mask),
                                    channel(pixel, ximage->blue_mask)});
        }
    }
    XDestroyImage(ximage);
    return image;
}

bool XClient::waitForFrames(Window window, int count, std::chrono::milliseconds timeout) {
    auto known = damages.find(window);
    if (known == damages.end()) {
        // The Damage object is created once per window and reused by later calls.
        known =
            damages.emplace(window, XDamageCreate(display, window, XDamageReportNonEmpty)).first;
        sync("XDamageCreate");
    }
    // Forget what happened before: only changes from now on count. The region is emptied after
    // the old events are dropped, since a change reported only while it is non-empty would
    // otherwise go unreported for good. A frame drawn just before may still be counted once.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    XDamageSubtract(display, known->second, None, None);
    sync("XDamageSubtract");
    int seen = 0;
    return eventually(
        [&] {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == damageEvent + XDamageNotify &&
                    reinterpret_cast<XDamageNotifyEvent*>(&event)->drawable == window) {
                    ++seen;
                    // Emptying the region arms the next report; without this, seen would stop at
                    // 1. Several changes between two polls merge into one event, so seen can fall
                    // short of the frames drawn but still reaches count as drawing goes on.
                    XDamageSubtract(display, known->second, None, None);
                }
            }
            sync("XDamageSubtract");
            return seen >= count;
        },
        timeout);
}

bool XClient::doubleBuffered(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    sync("XGetWindowAttributes");
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (info == nullptr) throw std::runtime_error("the window's visual is unknown");
    int value = 0;
    const int failed = glXGetConfig(display, info, GLX_DOUBLEBUFFER, &value);
    XFree(info);
    // glXGetConfig reports failure through its return value, 0 being success, so sync() would not
    // catch it.
    if (failed != 0) throw std::runtime_error("glXGetConfig failed");
    return value != 0;
}

void XClient::typeKey(Window window, unsigned long keysym, bool shift) {
    // With no window manager, keys go to the focus window; give it the focus first.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    // Shift goes down before the key and up after it. The fake events change the server's keyboard
    // state, so a Shift left down would alter later keys.
    if (shift) XTestFakeKeyEvent(display, shiftKey, True, 0);
    XTestFakeKeyEvent(display, key, True, 0);
    XTestFakeKeyEvent(display, key, False, 0);
    if (shift) XTestFakeKeyEvent(display, shiftKey, False, 0);
    sync("typeKey");
}

void XClient::typeKeycode(Window window, unsigned keycode) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, 0);
    XTestFakeKeyEvent(display, keycode, False, 0);
    sync("typeKeycode");
}

void XClient::holdKey(Window window, unsigned long keysym, std::chrono::milliseconds duration) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, key, True, 0);
    // Sends the press before the sleep. Left in Xlib's buffer, it would reach the server together
    // with the release, and the key would never be held.
    sync("holdKey");
    std::this_thread::sleep_for(duration);
    XTestFakeKeyEvent(display, key, False, 0);
    sync("holdKey");
}

void XClient::resize(Window window, int width, int height) {
    // On return the server has handled the request, but the program may not have redrawn yet;
    // callers wait for a new frame.
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync("XResizeWindow");
}

void XClient::move(Window window, int x, int y) {
    XMoveWindow(display, window, x, y);
    sync("XMoveWindow");
}

void XClient::map(Window window) {
    XMapWindow(display, window);
    sync("XMapWindow");
}

void XClient::requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it selected. Closing is then up to that program.
    XSendEvent(display, window, False, NoEventMask, &event);
    sync("requestClose");
}
