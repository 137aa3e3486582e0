// The real program in a real X window on a virtual display: what the user sees and does.
#include <sys/wait.h>

#include <cmath>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

TEST_F(WindowTest, OpensAtFixedSizeAndPositionWhateverGeometryIsGiven) {
    start({"-geometry", "200x120+10+20"});
    EXPECT_EQ(x.title(window), title);
    const Geometry g = x.geometry(window);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 100);
    EXPECT_TRUE(program->running());
}

TEST_F(WindowTest, ClearsToDarkGrey) {
    start();
    // The top-right corner sees only the background from the fixed camera.
    const Rgb corner = x.grab(window).at(345, 4);
    EXPECT_NEAR(corner.r, 51, 1);
    EXPECT_NEAR(corner.g, 51, 1);
    EXPECT_NEAR(corner.b, 51, 1);
}

TEST_F(WindowTest, HelpTextStaysAtTheSameFractionsOfTheWindow) {
    start();
    const std::pair<int, int> sizes[] = {{350, 350}, {640, 480}, {300, 600}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        x.resize(window, width, height);
        // The lines start at 6 % from the left; their baselines lie 10 % and 14 % from the top.
        // The first line has no descenders, so its lowest row sits on its baseline.
        auto placed = [&](const Image& frame) {
            const TextBlock text = findText(frame);
            return std::abs(text.left - 0.06 * width) <= 2 &&
                   std::abs(text.firstBottom - 0.10 * height) <= 2 &&
                   std::abs(text.secondTop - text.firstTop - 0.04 * height) <= 2;
        };
        // A resized window shows its old contents until the next frame is drawn.
        const Image image = frameWhere(placed);
        const TextBlock text = findText(image);
        ASSERT_TRUE(placed(image))
            << "text from x " << text.left << ", lines at rows " << text.firstTop << "-"
            << text.firstBottom << " and " << text.secondTop << "-" << text.secondBottom;
        // The bitmap font keeps its pixel size whatever the window size.
        EXPECT_NEAR(text.firstBottom - text.firstTop, 10, 2);
    }
}

TEST_F(WindowTest, DrawsEachSolidInItsColour) {
    start();
    const float sphere[3] = {0.06f, 0.29f, 0.65f};
    const float box[3] = {0.16f, 0.65f, 0.29f};
    const float floor[3] = {0.55f, 0.64f, 0.36f};
    const float platform[3] = {0.74f, 0.53f, 0.19f};
    const Image image = x.grab(window);
    EXPECT_GT(countPixels(image, [&](const Rgb& p) { return isShadeOf(p, sphere); }), 200);
    EXPECT_GT(countPixels(image, [&](const Rgb& p) { return isShadeOf(p, box); }), 200);
    EXPECT_GT(countPixels(image, [&](const Rgb& p) { return isShadeOf(p, floor); }), 5000);
    EXPECT_GT(countPixels(image, [&](const Rgb& p) { return isShadeOf(p, platform); }), 200);
}

TEST_F(WindowTest, LowerCaseCSwitchesTheColliderOutlines) {
    start();
    auto outlined = [](const Image& frame) { return countPixels(frame, isOutlineGreen) > 100; };
    auto plain = [](const Image& frame) { return countPixels(frame, isOutlineGreen) == 0; };
    ASSERT_TRUE(outlined(x.grab(window))) << "outlines are on at start";

    x.typeKey(window, XK_c);
    EXPECT_TRUE(plain(frameWhere(plain))) << "c switches them off";

    // Neither shift+c nor any other key brings them back.
    x.typeKey(window, XK_c, /*shift=*/true);
    x.typeKey(window, XK_x);
    x.typeKey(window, XK_space);
    x.typeKey(window, XK_Return);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(plain(x.grab(window)));

    x.typeKey(window, XK_c);
    EXPECT_TRUE(outlined(frameWhere(outlined))) << "c again switches them back on";

    x.typeKey(window, XK_c, /*shift=*/true);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(outlined(x.grab(window))) << "shift+c leaves them on";
}

TEST_F(WindowTest, SurvivesAOnePixelHighWindow) {
    start();
    x.resize(window, 350, 1);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(350, 350));
    EXPECT_TRUE(program->running());
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
    start();
    x.requestClose(window);
    const std::optional<int> status = program->waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
