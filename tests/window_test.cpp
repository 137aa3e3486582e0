// The Linux build in a real X window on a virtual display: what only this build is held to, or
// only its window can show (its position, GLX, the exact font). The rest is in
// demo_window_test.cpp.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// Frames in motion, before the explosion: the ball, the box and the outlines in view. The clock is
// held at a tick, so the frame is that tick's however fast the machine runs, and it must match
// the committed frame of that tick, which the web page's tests hold the page to as well.
class FrameInMotion : public WindowTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
        WindowTest::TearDown();
    }
    std::string folder;
};

TEST_P(FrameInMotion, MatchesTheFrameOfItsTick) {
    const int tick = GetParam();
    char name[] = "/tmp/zovore1-hold-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    const std::string marker = folder + "/held";
    ASSERT_NO_FATAL_FAILURE(launchAndFindWindow(
        {}, {"LD_PRELOAD=" ZOVORE1_HOLD_CLOCK, "ZOVORE1_HOLD_AT_TICK=" + std::to_string(tick),
             "ZOVORE1_HOLD_MARKER=" + marker}));
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }, 30s))
        << "the clock never reached tick " << tick;
    const Image frame = x->grab(window);

    const std::string reference =
        ZOVORE1_TEST_DATA "/scene-at-tick-" + std::to_string(tick) + ".ppm";
    EXPECT_GT(countPixels(frame, isOutlineGreen), outlinePixelsWhenOn) << "outlines are on";
    EXPECT_TRUE(centreOfShade(frame, sphereMaterialDiffuse)) << "the ball is in view";
    EXPECT_TRUE(centreOfShade(frame, boxMaterialDiffuse)) << "the box is in view";
    // Only a frame that shows what it must becomes the new reference.
    if (updatingReferences()) {
        ASSERT_FALSE(HasFailure()) << "no reference written";
        ASSERT_TRUE(writePpm(frame, reference));
        GTEST_SKIP() << "wrote " << reference;
    }
    const auto alike =
        likeReference(frame, reference, "scene-at-tick-" + std::to_string(tick) + "-seen.ppm");
    std::printf("%s\n", alike.message());
    EXPECT_TRUE(alike);
}

// The box bouncing on the floor and the ball on the upper platform; the ball landing on the
// lower platform; the ball rolling down it towards the trigger.
INSTANTIATE_TEST_SUITE_P(Ticks, FrameInMotion, ::testing::Values(60, 120, 230),
                         [](const auto& info) { return "Tick" + std::to_string(info.param); });

}  // namespace
