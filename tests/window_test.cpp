// The Linux build in a real X window on a virtual display: what only this build is held to, or
// only its window can show (its position, GLX, the exact font). The rest is in
// demo_window_test.cpp.
#include <cmath>
#include <cstdlib>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

TEST_F(WindowTest, OpensAtFixedSizeAndPositionWhateverGeometryIsGiven) {
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "200x120+10+20"}));
    EXPECT_EQ(x->title(window), title);
    const Geometry g = x->geometry(window);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 100);
    EXPECT_TRUE(program->running());
}

TEST_F(WindowTest, IsDoubleBuffered) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(x->doubleBuffered(window));
}

TEST_F(WindowTest, ClearsToDarkGrey) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The top-right corner sees only the background from the fixed camera.
    const Rgb corner = x->grab(window).at(345, 4);
    EXPECT_NEAR(corner.r, 51, 1);
    EXPECT_NEAR(corner.g, 51, 1);
    EXPECT_NEAR(corner.b, 51, 1);
}

TEST_F(WindowTest, HelpTextStaysAtTheSameFractionsOfTheWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::pair<int, int> sizes[] = {{350, 350}, {640, 480}, {300, 600}};
    for (const std::pair<int, int>& size : sizes) {
        const int width = size.first;
        const int height = size.second;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        x->resize(window, width, height);
        // The lines start at 6 % from the left; their baselines lie 10 % and 14 % from the top.
        // The first line has no descenders, so its lowest row sits on its baseline.
        auto placed = [&](const Image& frame) {
            const TextBlock text = findText(frame);
            return frame.width == width && std::abs(text.left - 0.06 * width) <= 2 &&
                   std::abs(text.firstBottom - 0.10 * height) <= 2 &&
                   std::abs(text.secondTop - text.firstTop - 0.04 * height) <= 2;
        };
        // A resized window shows its old contents until the next frame is drawn.
        const Image image = frameWhere(placed);
        const TextBlock text = findText(image);
        ASSERT_TRUE(placed(image))
            << "text from x " << text.left << ", lines at rows " << text.firstTop << "-"
            << text.firstBottom << " and " << text.secondTop << "-" << text.secondBottom;
    }
}

// The 9 x 15 bitmap font: 36 and 25 characters nine pixels apart, whose last glyphs, "e" and ".",
// end 6 and 4 pixels into their cells; capitals ten rows high, and the "g" of the second line
// three rows below its baseline.
TEST_F(WindowTest, HelpTextIsSetInTheNineByFifteenFont) {
    ASSERT_NO_FATAL_FAILURE(start());
    const TextBlock text = findText(x->grab(window));
    EXPECT_EQ(text.firstRight - text.left, 35 * 9 + 6);
    EXPECT_EQ(text.secondRight - text.left, 24 * 9 + 4);
    EXPECT_EQ(text.firstBottom - text.firstTop + 1, 10);
    EXPECT_EQ(text.secondBottom - text.secondTop + 1, 13);
}

// The harness sees a window that reaches past the screen's top-left corner: the part on the screen.
TEST_F(WindowTest, IsSeenPartlyOffTheScreen) {
    ASSERT_NO_FATAL_FAILURE(start());
    x->move(window, -100, -50);
    ASSERT_TRUE(eventually([&] { return x->geometry(window).x == -100; })) << "never moved";
    const Image part = x->grab(window);
    EXPECT_EQ(part.width, 250);
    EXPECT_EQ(part.height, 300);
    // The top-right corner, background only, is now 100 pixels further left and 50 higher.
    const Rgb corner = part.at(245, 0);
    EXPECT_NEAR(corner.r, 51, 1);
}

TEST_F(WindowTest, SurvivesAOnePixelHighWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    x->resize(window, 350, 1);
    ASSERT_TRUE(x->waitForFrames(window, 3)) << "no frame drawn one pixel high";
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(350, 350));
    EXPECT_TRUE(program->running());
}

}  // namespace
