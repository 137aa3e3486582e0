// What the window tests look for in a frame, and a fixture that starts the real program on a
// virtual display of its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "x_session.h"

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

template <typename Predicate>
int countPixels(const Image& image, Predicate predicate) {
    return static_cast<int>(std::count_if(image.pixels.begin(), image.pixels.end(), predicate));
}

// Where the two help lines stand, in pixels: the leftmost white column, and the top and bottom
// white rows of each line.
struct TextBlock {
    int left = -1;
    int firstTop = -1, firstBottom = -1, secondTop = -1, secondBottom = -1;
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
        if (band == 1) {
            if (text.firstTop < 0) text.firstTop = y;
            text.firstBottom = y;
        } else if (band == 2) {
            if (text.secondTop < 0) text.secondTop = y;
            text.secondBottom = y;
        }
    }
    return text;
}

class WindowTest : public ::testing::Test {
protected:
    static constexpr const char* title = demoWindowTitle;

    // Starts the program and waits until its window shows a drawn frame.
    void start(const std::vector<std::string>& args = {}) {
        launch(args);
        window = x.waitForWindow(title);
        ASSERT_NE(window, 0u) << "no window titled " << title;
        ASSERT_TRUE(eventually([&] { return showsText(x.grab(window)); }))
            << "the window never showed its help text";
    }

    void launch(const std::vector<std::string>& args) {
        // In a sanitized build, the GL driver's own allocations, left when it is unloaded at exit,
        // would count as leaks of the program; the headless suite checks the program's own.
        program.emplace(
            ZOVORE1_EXECUTABLE, args,
            std::vector<std::string>{"DISPLAY=" + display.name(), "ASAN_OPTIONS=detect_leaks=0"});
    }

    // True once a frame drawn at this size shows the help text where it belongs: proof that the
    // program still reshapes and draws.
    bool drawsAt(int width, int height) {
        x.resize(window, width, height);
        auto placed = [&](const Image& frame) {
            const TextBlock text = findText(frame);
            return frame.width == width && std::abs(text.left - 0.06 * width) <= 2 &&
                   std::abs(text.firstBottom - 0.10 * height) <= 2;
        };
        return placed(frameWhere(placed));
    }

    // Waits until the frame shows what want expects; returns the last frame seen.
    template <typename Expectation>
    Image frameWhere(Expectation want, std::chrono::milliseconds timeout = 5s) {
        Image image;
        eventually([&] { return want(image = x.grab(window)); }, timeout);
        return image;
    }

    VirtualDisplay display;
    XClient x{display.name()};
    std::optional<ChildProcess> program;
    Window window = 0;
};
