// What the window tests look for in a frame, and a fixture that starts the real program, through
// the test executable's launcher, on a virtual display of its own.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "launcher.h"
#include "virtual_display.h"
#include "x_client.h"

template <typename Predicate>
int countPixels(const Image& image, Predicate predicate) {
    return static_cast<int>(std::count_if(image.pixels.begin(), image.pixels.end(), predicate));
}

// Where the two help lines stand, in pixels: the leftmost white column, the top and bottom white
// rows of each line, and the rightmost white column of each.
struct TextBlock {
    int left = -1;
    int firstTop = -1, firstBottom = -1, secondTop = -1, secondBottom = -1;
    int firstRight = -1, secondRight = -1;
};

inline TextBlock findText(const Image& image) {
    TextBlock text;
    std::vector<bool> whiteRow(image.height, false);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (isWhite(image.at(x, y))) {
                whiteRow[y] = true;
                if (text.left < 0 || x < text.left) text.left = x;
            }
        }
    }
    // Rows with white pixels form two bands separated by at least one empty row.
    int band = 0;
    for (int y = 0; y < image.height; ++y) {
        if (!whiteRow[y]) continue;
        if (y == 0 || !whiteRow[y - 1]) ++band;
        int right = -1;
        for (int x = 0; x < image.width; ++x) {
            if (isWhite(image.at(x, y))) right = x;
        }
        if (band == 1) {
            if (text.firstTop < 0) text.firstTop = y;
            text.firstBottom = y;
            text.firstRight = std::max(text.firstRight, right);
        } else if (band == 2) {
            if (text.secondTop < 0) text.secondTop = y;
            text.secondBottom = y;
            text.secondRight = std::max(text.secondRight, right);
        }
    }
    return text;
}

// Whether the tests are asked to write their reference pictures instead of comparing with them.
inline bool updatingReferences() {
    const char* update = std::getenv("ZOVORE1_UPDATE_REFERENCE");
    return update != nullptr && *update == '1';
}

// Starts the real program on a virtual display of its own. Nothing is started for a test that the
// launcher cannot run here: it is skipped first. Helpers that can fail fatally are called through
// ASSERT_NO_FATAL_FAILURE, so a test stops at the first thing that went wrong.
class WindowTest : public ::testing::Test {
protected:
    const std::string title = windowTitle;

    void SetUp() override {
        if (updatingReferences() && !launcher().runsTheMachinesOwnBuild()) {
            FAIL() << "only the machine's own build writes the reference pictures, not one run "
                      "under Wine or an emulator";
        }
        if (const std::string why = launcher().unavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        display.emplace();
        x.emplace(display->name());
    }

    void TearDown() override {
        launcher().cleanUp();
    }

    // Starts the program and waits until its window shows a drawn frame.
    void start(const std::vector<std::string>& args = {}) {
        ASSERT_NO_FATAL_FAILURE(launchAndFindWindow(args));
        ASSERT_TRUE(eventually([&] { return showsText(x->grab(window)); }, launcher().startTime()))
            << "the window never showed its help text";
    }

    // Starts the program; environment adds to what the launcher gives it.
    void launch(const std::vector<std::string>& args = {},
                const std::vector<std::string>& environment = {}) {
        std::vector<std::string> given = launcher().environment(display->name());
        given.insert(given.end(), environment.begin(), environment.end());
        program.emplace(launcher().command(args), given, ChildProcess::Options{});
    }

    // Starts the program and waits until its window is viewable, drawn or not.
    void launchAndFindWindow(const std::vector<std::string>& args = {},
                             const std::vector<std::string>& environment = {}) {
        launch(args, environment);
        window = x->waitForWindow(title, launcher().startTime());
        ASSERT_NE(window, 0u) << "no window titled " << title;
    }

    // True once a frame drawn at this size shows the help text where it belongs: proof that the
    // program still reshapes and draws.
    bool drawsAt(int width, int height) {
        x->resize(window, width, height);
        auto placed = [&](const Image& frame) {
            if (frame.width != width || frame.height != height) return false;
            const TextBlock text = findText(frame);
            return std::abs(text.left - 0.06 * width) <= 2 &&
                   std::abs(text.firstBottom - 0.10 * height) <= 2;
        };
        return placed(frameWhere(placed));
    }

    // Waits until the frame shows what want expects; returns the last frame seen.
    template <typename Expectation>
    Image frameWhere(Expectation want, std::chrono::milliseconds timeout = 5s) {
        Image image;
        eventually([&] { return want(image = x->grab(window)); }, timeout);
        return image;
    }

    // Presses c and waits until the outlines show as expected and stay so. Keys reach the
    // program in the order they were typed, so this also proves every key typed before it has
    // been handled.
    ::testing::AssertionResult pressCAndWaitForOutlines(bool on) {
        x->typeKey(window, XK_c);
        auto shown = [&] {
            const int lines = countPixels(x->grab(window), isOutlineGreen);
            return on ? lines > outlinePixelsWhenOn : lines == 0;
        };
        // While keys wait to be handled, the frames may pass through either state.
        if (eventually([&] { return shown() && x->waitForFrames(window, 3) && shown(); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the outlines are not " << (on ? "on" : "off") << ": "
               << countPixels(x->grab(window), isOutlineGreen) << " outline pixels";
    }

    // Asks the window to close, as its title-bar button does, and expects the program to end
    // in time with status 0. Call through ASSERT_NO_FATAL_FAILURE.
    void closeEndsWithStatusZero() {
        x->requestClose(window);
        const std::optional<int> status = program->waitForExit(launcher().closeTime());
        ASSERT_TRUE(status.has_value()) << "still running after the close request";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }

    // Waits until the ball and the box have left the picture and the frame stands still, then
    // returns it; an empty image after the launcher's time for it.
    Image frameAtRest() {
        Image rest;
        const bool still = eventually(
            [&] {
                const Image before = x->grab(window);
                if (centreOfShade(before, sphereMaterialDiffuse, 1) ||
                    centreOfShade(before, boxMaterialDiffuse, 1)) {
                    return false;
                }
                if (!x->waitForFrames(window, 3)) return false;
                rest = x->grab(window);
                return pixelsUnlike(rest, before, 0) == 0;
            },
            launcher().restTime());
        return still ? rest : Image{};
    }

    // The committed frame of the scene at rest, which every build must draw, as Mesa's llvmpipe
    // draws it; or as its softpipe does, where the program is run with GALLIUM_DRIVER=softpipe
    // (the armhf build under qemu-arm): softpipe puts polygons' edges and lines a pixel apart
    // here and there, a few hundred pixels in all.
    static std::string restReference() {
        const char* driver = std::getenv("GALLIUM_DRIVER");
        const bool softpipe = driver != nullptr && std::string(driver) == "softpipe";
        return std::string(ZOVORE1_TEST_DATA) +
               (softpipe ? "/scene-at-rest-softpipe.ppm" : "/scene-at-rest.ppm");
    }

    // Whether frame matches the reference at rest. Rasterisation may differ by a stray pixel; a
    // changed camera, light, material or font changes thousands. A frame that does not match is
    // written to seenPath for a look.
    static ::testing::AssertionResult likeRestReference(const Image& frame,
                                                        const std::string& seenPath) {
        return likeReference(frame, restReference(), seenPath);
    }

    static ::testing::AssertionResult likeReference(const Image& frame,
                                                    const std::string& reference,
                                                    const std::string& seenPath) {
        Image expected;
        if (!readPpm(reference, expected)) {
            return ::testing::AssertionFailure() << "cannot read " << reference;
        }
        const int different = pixelsUnlike(frame, expected, pictureTolerance);
        if (different <= mostPixelsUnlike) {
            return ::testing::AssertionSuccess() << different << " pixels unlike " << reference;
        }
        writePpm(frame, seenPath);
        return ::testing::AssertionFailure() << different << " pixels unlike " << reference
                                             << "; this run's frame is in " << seenPath;
    }

    // How many pixels of two frames of one size differ by more than tolerance in a channel.
    static int pixelsUnlike(const Image& a, const Image& b, int tolerance) {
        if (a.width != b.width || a.height != b.height) return a.width * a.height;
        int different = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            const Rgb& p = a.pixels[i];
            const Rgb& q = b.pixels[i];
            different += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) >
                         tolerance;
        }
        return different;
    }

    // Declared in the order they start: the program ends first, the display last.
    std::optional<VirtualDisplay> display;
    std::optional<XClient> x;
    std::optional<ChildProcess> program;
    Window window = 0;
};
