// Xvfb, child processes and an Xlib client for the window tests.
#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& errorFile) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child writes nothing to the test's output unless it fails to start.
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        if (!errorFile.empty()) {
            const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(errors, STDERR_FILENO);
        }
        // A name without a slash is looked up in PATH, as for Xvfb.
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
    return pid;
}

std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool overridden = false;
        for (const std::string& o : overrides) overridden |= nameOf(o) == nameOf(*entry);
        if (!overridden) result.push_back(*entry);
    }
    for (const std::string& o : overrides) {
        if (o.find('=') != std::string::npos) result.push_back(o);
    }
    return result;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    if (const char* given = std::getenv("ZOVORE1_TEST_DISPLAY"); given != nullptr && *given) {
        displayName = given;
        return;
    }
    // Xvfb picks a free display number and writes it to the pipe, so several test processes can
    // each have their own server at once.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", "-noreset"},
                   environmentWith({}), "/dev/null");
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    displayName = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment,
                           const std::string& errorFile) {
    std::vector<std::string> argv{executable};
    argv.insert(argv.end(), args.begin(), args.end());
    child = spawn(argv, environmentWith(environment), errorFile);
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

bool ChildProcess::running() {
    if (status) return false;
    int result = 0;
    if (waitpid(child, &result, WNOHANG) == child) {
        status = result;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    eventually([this] { return !running(); }, timeout);
    return status;
}

XClient::XClient(const std::string& name) {
    // The server may still be starting.
    eventually([&] { return (display = XOpenDisplay(name.c_str())) != nullptr; });
    if (display == nullptr) throw std::runtime_error("cannot open display " + name);
}

XClient::~XClient() {
    XCloseDisplay(display);
}

std::string XClient::title(Window window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

Window XClient::waitForWindow(const std::string& wanted, std::chrono::milliseconds timeout) {
    Window found = 0;
    eventually(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
            for (unsigned i = 0; i < count && found == 0; ++i) {
                XWindowAttributes attributes;
                if (title(children[i]) == wanted &&
                    XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
            }
            if (children != nullptr) XFree(children);
            return found != 0;
        },
        timeout);
    return found;
}

Geometry XClient::geometry(Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

Image XClient::grab(Window window) {
    const Geometry size = geometry(window);
    XImage* ximage = XGetImage(display, window, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
    Image image;
    if (ximage == nullptr) return image;
    image.width = size.width;
    image.height = size.height;
    image.pixels.reserve(static_cast<size_t>(size.width) * size.height);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const unsigned long pixel = XGetPixel(ximage, x, y);
            image.pixels.push_back({static_cast<int>((pixel & ximage->red_mask) >> 16),
                                    static_cast<int>((pixel & ximage->green_mask) >> 8),
                                    static_cast<int>(pixel & ximage->blue_mask)});
        }
    }
    XDestroyImage(ximage);
    return image;
}

void XClient::typeKey(Window window, unsigned long keysym, bool shift) {
    // With no window manager, keys go to the focus window; give it the focus first.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    if (shift) XTestFakeKeyEvent(display, shiftKey, True, 0);
    XTestFakeKeyEvent(display, key, True, 0);
    XTestFakeKeyEvent(display, key, False, 0);
    if (shift) XTestFakeKeyEvent(display, shiftKey, False, 0);
    XSync(display, False);
}

void XClient::typeKeycode(Window window, unsigned keycode) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, 0);
    XTestFakeKeyEvent(display, keycode, False, 0);
    XSync(display, False);
}

void XClient::holdKey(Window window, unsigned long keysym, std::chrono::milliseconds duration) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, key, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(duration);
    XTestFakeKeyEvent(display, key, False, 0);
    XSync(display, False);
}

void XClient::resize(Window window, int width, int height) {
    XResizeWindow(display, window, width, height);
    XSync(display, False);
}

void XClient::requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}
