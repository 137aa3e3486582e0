// Xvfb, child processes and an Xlib client for the window tests and tools.
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/glx.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// Starts programs with fork and exec, reads what they draw through Xlib and sends them fake input.
// VirtualDisplay runs its server as a ChildProcess and yields a display name, which an XClient
// opens to find windows, grab pixels and press keys. Failed X requests reach a process-wide
// handler that queues them in xErrors; a call's sync then throws the first one, so a request with
// no sync after it leaves its error to a later call. Waiting is mostly done by polling through
// eventually, with ChildProcess::running reaping the child as a side effect.
extern char** environ;

// Mesa's GLX (since Mesa 25) keeps what it allocates to answer doubleBuffered's configuration
// query until the process ends. That is the system library's own, so the leak checker of a
// sanitized build passes over leaks allocated inside it, and only there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOVORE1_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZOVORE1_LEAK_CHECKED)
// The sanitizer runtime finds this hook by its exact name, hence extern "C". The pattern is
// matched against the stack of each leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa.so\n";
}
#endif

namespace {

// Splits at the first '=', so "A=b=c" gives "A". A bare name has none: find returns npos and
// substr keeps the whole entry.
std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Drops every inherited entry that an override names, then appends the overrides that have a
// value. With DISPLAY=:0 and LANG=C inherited, {"DISPLAY=:5", "LANG"} leaves DISPLAY=:5 and no
// LANG.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool overridden = false;
        for (const std::string& o : overrides) overridden |= nameOf(o) == nameOf(*entry);
        if (!overridden) result.push_back(*entry);
    }
    for (const std::string& o : overrides) {
        // A bare name has done its work by keeping the inherited entry out.
        if (o.find('=') != std::string::npos) result.push_back(o);
    }
    return result;
}

// Uses write and _exit because it runs after fork: stdio buffers and exit handlers copied from the
// parent must not be flushed or run a second time here.
[[noreturn]] void fail(const char* what) {
    const char prefix[] = "cannot start the child: ";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, what, std::strlen(what));
    (void)!write(STDERR_FILENO, "\n", 1);
    _exit(127);
}

// Runs in the child between fork and exec, so it makes system calls only.
[[noreturn]] void becomeChild(char* const* argv, char* const* envp, pid_t parent,
                              const ChildProcess::Options& options, int errorWriter) {
    // The child ends with this process, however this process ends. If it has already ended, the
    // child has been handed to another parent and must not start at all.
    if (prctl(PR_SET_PDEATHSIG, options.deathSignal) != 0 || getppid() != parent) _exit(127);

    // Out of the way of 0 to 3 first, whichever descriptors they are now.
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Until the dup2 calls below, a failure message goes to the standard error inherited from the
    // parent; after them it goes to the pipe or /dev/null.
    if (devNull < 0) fail("open /dev/null");
    // F_DUPFD_CLOEXEC takes the lowest free descriptor from 10 up. Were a source itself descriptor
    // 0 to 3, one of the dup2 calls below could overwrite it before it was copied.
    const int input = fcntl(devNull, F_DUPFD_CLOEXEC, 10);
    const int errors = fcntl(errorWriter >= 0 ? errorWriter : devNull, F_DUPFD_CLOEXEC, 10);
    const int passed =
        options.passedDescriptor >= 0 ? fcntl(options.passedDescriptor, F_DUPFD_CLOEXEC, 10) : -1;
    if (input < 0 || errors < 0 || (options.passedDescriptor >= 0 && passed < 0)) fail("fcntl");
    // The copies dup2 makes do not carry close-on-exec, so 0 to 3 survive the exec while their
    // sources at 10 and above close.
    if (dup2(errors, STDERR_FILENO) < 0 || dup2(input, STDIN_FILENO) < 0 ||
        dup2(input, STDOUT_FILENO) < 0 || (passed >= 0 && dup2(passed, 3) < 0)) {
        fail("dup2");
    }
    // Nothing else of this process reaches the program: no pipe, socket or file of the harness.
    if (close_range(passed >= 0 ? 4 : 3, ~0u, 0) != 0) fail("close_range");
    execvpe(argv[0], argv, envp);
    // Reached only if execvpe returned, which it does only on failure. The parent sees that as a
    // child that exited with status 127, not as an exception from the constructor.
    fail(argv[0]);
}

// Retries when a signal interrupts the wait. With WNOHANG, 0 means the child is still running; -1
// means there is no such child to wait for.
pid_t waitForChild(pid_t pid, int* status, int flags) {
    pid_t result;
    do {
        result = waitpid(pid, status, flags);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Errors that X requests of this process caused, waiting to be thrown by the call that made them.
std::vector<std::string> xErrors;

// Replaces Xlib's default handler, which would end the process. It runs inside Xlib, so it only
// queues the text and leaves throwing to sync. Xlib ignores the return value.
int recordXError(Display* display, XErrorEvent* event) {
    char text[256];
    XGetErrorText(display, event->error_code, text, sizeof text);
    xErrors.push_back(std::string(text) + " (request " + std::to_string(event->request_code) +
                      ", resource " + std::to_string(event->resourceid) + ")");
    return 0;
}

// A colour channel of a pixel, scaled to 0..255 whatever the number of bits the visual gives it.
int channel(unsigned long pixel, unsigned long mask) {
    // Also keeps zero away from __builtin_ctzl, whose result is undefined for it, and from the
    // division below.
    if (mask == 0) return 0;
    // For mask 0xF800 the shift is 11 and the maximum 31. Pixel 0x8410 then holds 16 in this
    // channel, and 16 * 255 / 31 gives 131.
    const int shift = __builtin_ctzl(mask);
    const unsigned long maximum = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / maximum);
}

}  // namespace

bool readPpm(const std::string& path, Image& image) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    int width = 0, height = 0, maximum = 0;
    // The fgetc takes the single whitespace byte that ends the header, so the next read starts at
    // the first pixel. The size limits keep the buffer to at most 16384 * 16384 * 3 bytes.
    bool ok = std::fscanf(file, "P6 %d %d %d", &width, &height, &maximum) == 3 &&
              std::fgetc(file) != EOF && width > 0 && height > 0 && width <= 16384 &&
              height <= 16384 && maximum == 255;
    // After a bad header the sizes may be negative or huge, so the buffer stays empty.
    std::vector<unsigned char> bytes(ok ? static_cast<size_t>(width) * height * 3 : 0);
    ok = ok && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok) return false;
    // The caller's image is changed only from here on, once everything has been read; a failed
    // read leaves it as it was.
    image.width = width;
    image.height = height;
    image.pixels.clear();
    for (size_t i = 0; i < bytes.size(); i += 3) {
        image.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    return true;
}

bool writePpm(const Image& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(image.pixels.size() * 3);
    for (const Rgb& p : image.pixels) {
        bytes.push_back(static_cast<unsigned char>(p.r));
        bytes.push_back(static_cast<unsigned char>(p.g));
        bytes.push_back(static_cast<unsigned char>(p.b));
    }
    const bool written = std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height) > 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// Averages the coordinates of the matching pixels: hits at (2, 4) and (5, 4) give (3.5, 4). Where
// several solids share the colour, the result lies between them.
std::optional<Point> centreOfShade(const Image& image, const float (&material)[3], int minimum) {
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (isShadeOf(image.at(x, y), material)) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    // A minimum of 1 or more also keeps an image without a match from dividing zero by zero.
    if (count < minimum) return std::nullopt;
    return Point{sumX / count, sumY / count};
}

// Puts the executable in front as argv[0] and delegates, with no descriptor to pass on and SIGKILL
// as the death signal.
ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment, bool captureErrors)
    : ChildProcess(
          [&] {
              std::vector<std::string> argv{executable};
              argv.insert(argv.end(), args.begin(), args.end());
              return argv;
          }(),
          environment, Options{-1, SIGKILL, captureErrors}) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, const Options& options) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> entries = environmentWith(environment);
    std::vector<char*> args;
    // These pointers refer to the strings in argv and entries, so neither may change before the
    // fork. The const_cast only satisfies the signature of exec.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : entries) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    // Both ends stay -1 without capture, which becomeChild takes as a request for /dev/null.
    int errorEnds[2] = {-1, -1};
    if (options.captureErrors && pipe2(errorEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    // Read before the fork, so the child can compare it with getppid and notice a parent that has
    // already gone.
    const pid_t parent = getpid();
    child = fork();
    // becomeChild does not return, so everything below runs in the parent only.
    if (child == 0) becomeChild(args.data(), env.data(), parent, options, errorEnds[1]);
    // Saved now because the close below may change errno.
    const int forkError = errno;
    // While the parent held this end open, the pipe would not report its end after the child had
    // gone.
    if (errorEnds[1] >= 0) close(errorEnds[1]);
    errorPipe = errorEnds[0];
    if (child < 0) {
        // The destructor does not run for an object whose constructor throws, so the pipe is
        // closed here.
        if (errorPipe >= 0) close(errorPipe);
        throw std::runtime_error(std::string("fork: ") + std::strerror(forkError));
    }
    // Lets errors() take what is there and return instead of blocking until the child writes more.
    if (errorPipe >= 0) fcntl(errorPipe, F_SETFL, O_NONBLOCK);
}

// The blocking wait after SIGKILL reaps the child, so no zombie is left behind.
ChildProcess::~ChildProcess() {
    if (running()) {
        kill(child, SIGKILL);
        waitForChild(child, nullptr, 0);
    }
    if (errorPipe >= 0) close(errorPipe);
}

// Reaps the child on the first call that finds it gone and keeps its status. Later calls stop at
// ended, because the system may by then have given the pid to another process.
bool ChildProcess::running() {
    if (ended) return false;
    int result = 0;
    const pid_t waited = waitForChild(child, &result, WNOHANG);
    if (waited == 0) return true;
    // Either it ended, or it is no child of ours any more: in both cases the pid is not ours to
    // signal.
    ended = true;
    // If waitpid failed, status stays empty, and waitForExit then returns nothing although the
    // child is no longer running.
    if (waited == child) status = result;
    return false;
}

// The polling calls running(), which fills in status. For a child that has already ended it
// returns the stored status at once.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    eventually([this] { return !running(); }, timeout);
    return status;
}

void ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
    if (!running()) return;
    kill(child, signal);
    // An empty result can mean a timeout or a child reaped elsewhere. Asking running() again tells
    // them apart, so SIGKILL goes only to a child that is still ours.
    if (!waitForExit(grace) && running()) {
        kill(child, SIGKILL);
        waitForChild(child, nullptr, 0);
        ended = true;
    }
}

// Drains the pipe into errorText, which keeps growing, so each call returns everything captured
// since the start.
const std::string& ChildProcess::errors() {
    if (errorPipe < 0) return errorText;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errorPipe, buffer, sizeof buffer);
        if (n > 0) {
            errorText.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // nothing more for now, or the end
        }
    }
    return errorText;
}

VirtualDisplay::VirtualDisplay() {
    // With a given display, server stays empty and the destructor stops nothing. A variable set to
    // an empty string counts as unset.
    if (const char* given = std::getenv("ZOVORE1_TEST_DISPLAY"); given != nullptr && *given) {
        displayName = given;
        return;
    }
    // Xvfb picks a free display number and writes it to the pipe, so several test processes can
    // each have their own server at once. Sent SIGTERM if this process ends, it removes its lock
    // file and socket before it goes.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    try {
        // ends[1] becomes descriptor 3 in the child, which is the number given to -displayfd. With
        // -noreset the server keeps its state when its last client disconnects.
        server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                "1024x768x24", "-nolisten", "tcp", "-noreset"},
                       std::vector<std::string>{}, ChildProcess::Options{ends[1], SIGTERM, false});
    } catch (...) {
        close(ends[0]);
        close(ends[1]);
        throw;
    }
    // With the parent's copy closed, an Xvfb that exits early makes read return 0 at once instead
    // of leaving the loop to run to its deadline.
    close(ends[1]);

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool complete = false;
    while (!complete) {
        // Worked out anew on each pass, so interrupted or partial reads cannot stretch the 20
        // seconds.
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
    // Digits without the newline are refused, since they may be only the start of a number. A full
    // "99\n" becomes ":99".
    if (!complete || number.empty()) {
        // The throw skips this class's destructor, and destroying the member alone would send
        // SIGKILL. SIGTERM first gives Xvfb the chance to clean up.
        server->stop(SIGTERM, 5s);
        throw std::runtime_error("Xvfb did not start");
    }
    displayName = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server) server->stop(SIGTERM, 5s);
}

// Both waits share one timeout: a window that takes 3 of 20 seconds to appear leaves 17 for its
// first frame.
Window waitForDemoFrame(XClient& x, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Window window = x.waitForWindow(demoWindowTitle, timeout);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (window == 0 || !eventually([&] { return showsText(x.grab(window)); }, left)) return 0;
    return window;
}

XClient::XClient(const std::string& name) {
    // Xlib has one error handler for the whole process, so all XClient objects share it and the
    // xErrors queue.
    XSetErrorHandler(recordXError);
    // The server may still be starting.
    eventually([&] { return (display = XOpenDisplay(name.c_str())) != nullptr; });
    if (display == nullptr) throw std::runtime_error("cannot open display " + name);
    int damageError = 0;
    // damageEvent receives the extension's first event number, which waitForFrames needs to
    // recognise its events.
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        XCloseDisplay(display);
        throw std::runtime_error("the display " + name + " has no DAMAGE extension");
    }
}

XClient::~XClient() {
    XCloseDisplay(display);
}

// Errors arrive asynchronously; the XSync round trip makes sure those of earlier requests have
// been queued. Only the first is reported, and the rest are dropped so that they do not blame the
// next call.
void XClient::sync(const char* what) {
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

// Searches depth first and returns the first match. A window that vanished makes XQueryTree fail,
// which counts as not found.
Window XClient::findWindow(Window under, const std::string& wanted, bool viewable) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (nameOf(children[i]) == wanted &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            (!viewable || attributes.map_state == IsViewable)) {
            found = children[i];
        } else {
            // Also taken for a window with the right title that is not viewable, since a match may
            // still lie below it.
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

// The attributes give a position relative to the parent window, so the window's own corner (0, 0)
// is translated to the root to get screen coordinates.
Geometry XClient::geometry(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    sync("XGetWindowAttributes");
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    sync("XTranslateCoordinates");
    return {x, y, attributes.width, attributes.height};
}

Image XClient::grab(Window window) {
    const Geometry g = geometry(window);
    // XGetImage fails on any part of a window outside the screen.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int width = std::min(g.width, screenWidth - std::max(g.x, 0));
    const int height = std::min(g.height, screenHeight - std::max(g.y, 0));
    Image image;
    // A window that begins at or beyond the right or bottom edge of the screen gives an empty
    // image, in which showsText finds nothing.
    if (width <= 0 || height <= 0) return image;
    XImage* ximage =
        XGetImage(display, window, std::max(-g.x, 0), std::max(-g.y, 0),
                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    sync("XGetImage");
    if (ximage == nullptr) return image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(ximage, x, y);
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
        // Each window gets one damage object, made on first use and kept for later calls.
        // XDamageReportNonEmpty sends an event only when the damaged region stops being empty.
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
                    // Emptying the region arms the next report; without it, seen would stop at 1.
                    // Changes made before the server handles this request merge into one count.
                    XDamageSubtract(display, known->second, None, None);
                }
            }
            // Throws if the window went away meanwhile, so that does not look like a timeout.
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
    // The visual id is the only field matched, as VisualIDMask says; the rest of wanted is
    // ignored.
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (info == nullptr) throw std::runtime_error("the window's visual is unknown");
    int value = 0;
    const int failed = glXGetConfig(display, info, GLX_DOUBLEBUFFER, &value);
    XFree(info);
    if (failed != 0) throw std::runtime_error("glXGetConfig failed");
    return value != 0;
}

// A keysym is turned into a physical key, and 'a' and 'A' normally share one, so a capital needs
// shift set to true. The window must be viewable, or the server refuses it the focus and sync
// throws.
void XClient::typeKey(Window window, unsigned long keysym, bool shift) {
    // With no window manager, keys go to the focus window; give it the focus first.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    // Shift goes down before the key and up after it, so both events of the key carry the Shift
    // state.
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
    // Sends the press before the sleep. Left in Xlib's output buffer, it would reach the server
    // together with the release and the key would not be held.
    sync("holdKey");
    std::this_thread::sleep_for(duration);
    XTestFakeKeyEvent(display, key, False, 0);
    sync("holdKey");
}

// Both sizes must be positive, as the server refuses zero. On return the server has handled the
// request, but the program may not have redrawn yet.
void XClient::resize(Window window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync("XResizeWindow");
}

void XClient::map(Window window) {
    XMapWindow(display, window);
    sync("XMapWindow");
}

// Only delivers the request: the program decides when to close, so callers have to wait for its
// end separately.
void XClient::requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    sync("requestClose");
}
