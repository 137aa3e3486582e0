// What every build of the program must show and do, whichever way it is started: the Linux
// executable itself, or the Windows build under Wine. Each test executable brings its launcher.
#include <cstdio>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

TEST_F(WindowTest, OpensItsTitledWindowWithAClientAreaOfTheFixedSize) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(x->title(window), title);
    const Geometry g = x->geometry(window);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
}

// Every solid in its own colour, judged on the first frames: the ball and the box fly out of view
// about four seconds in, so the test looks from the moment the window shows.
TEST_F(WindowTest, DrawsEachSolidInItsColour) {
    ASSERT_NO_FATAL_FAILURE(launchAndFindWindow());
    auto shades = [](const Image& image, const float* material) {
        return countPixels(image, [&](const Rgb& p) { return isShadeOf(p, material); });
    };
    auto allShown = [&](const Image& image) {
        return shades(image, sphereMaterialDiffuse) > 200 &&
               shades(image, boxMaterialDiffuse) > 200 &&
               shades(image, floorMaterialDiffuse) > 5000 &&
               shades(image, platformMaterialDiffuse) > 200;
    };
    const Image image = frameWhere(allShown, launcher().startTime());
    EXPECT_GT(shades(image, sphereMaterialDiffuse), 200);
    EXPECT_GT(shades(image, boxMaterialDiffuse), 200);
    EXPECT_GT(shades(image, floorMaterialDiffuse), 5000);
    EXPECT_GT(shades(image, platformMaterialDiffuse), 200);
}

// Once the ball and the box have flown out of sight, about five seconds in, nothing in the view
// moves: the floor, the platforms, their outlines and the text make the same picture every time.
// It pins the camera, the projection, the light, the materials and the font at once.
TEST_F(WindowTest, TheSceneAtRestMatchesItsReferenceFrame) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Image rest = frameAtRest();
    ASSERT_GT(rest.width, 0) << "the scene never came to rest";

    if (updatingReferences()) {
        ASSERT_TRUE(writePpm(rest, restReference()));
        GTEST_SKIP() << "wrote " << restReference();
    }
    const ::testing::AssertionResult alike = likeRestReference(rest, "scene-at-rest-seen.ppm");
    std::printf("%s\n", alike.message());
    EXPECT_TRUE(alike);
}

TEST_F(WindowTest, LowerCaseCSwitchesTheColliderOutlines) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_GT(countPixels(x->grab(window), isOutlineGreen), outlinePixelsWhenOn)
        << "outlines are on at start";
    EXPECT_TRUE(pressCAndWaitForOutlines(false)) << "c switches them off";

    // Neither shift+c nor any other key brings them back: c, pressed after them, does.
    x->typeKey(window, XK_c, /*shift=*/true);
    x->typeKey(window, XK_x);
    x->typeKey(window, XK_space);
    x->typeKey(window, XK_Return);
    EXPECT_TRUE(pressCAndWaitForOutlines(true)) << "only c switches them back on";

    // Shift+c leaves them on: c, pressed after it, switches them off.
    x->typeKey(window, XK_c, /*shift=*/true);
    EXPECT_TRUE(pressCAndWaitForOutlines(false)) << "shift+c left them on";
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(closeEndsWithStatusZero());
}

}  // namespace
