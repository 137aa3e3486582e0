// The Windows build under Wine, on a virtual display of its own: the same window, picture, keys
// and close as the Linux build's. scripts/test-windows runs these with the build and a prepared
// Wine prefix named in ZOVORE1_WINDOWS_BUILD and WINEPREFIX; without them they are skipped.
// Wine's tests share the prefix and its wineserver, so they run one at a time.
#include <cstdio>
#include <cstdlib>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Ends every process of the prefix, its wineserver and helpers included, which outlive the
// program unless told: on destruction, however the test ends.
class WineServerStop {
public:
    ~WineServerStop() {
        if (fromEnvironment("WINEPREFIX").empty()) return;
        try {
            ChildProcess stop({"wineserver", "-k"}, {}, ChildProcess::Options{});
            stop.waitForExit(20s);
        } catch (const std::exception&) {
            // Nothing was started, so nothing is left.
        }
    }
};

class WineTest : public WindowTest {
protected:
    void SetUp() override {
        if (build.empty() || fromEnvironment("WINEPREFIX").empty()) {
            GTEST_SKIP() << "set ZOVORE1_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)";
        }
    }

    void launch(const std::vector<std::string>& args) override {
        std::vector<std::string> argv{"wine", build + "/zovore1.exe"};
        argv.insert(argv.end(), args.begin(), args.end());
        program.emplace(argv,
                        std::vector<std::string>{"DISPLAY=" + display.name(), "WINEDEBUG=-all"},
                        ChildProcess::Options{});
    }

    const std::string build = fromEnvironment("ZOVORE1_WINDOWS_BUILD");
    // Acts before the harness ends the program and the display: whatever of Wine still runs
    // then, the program included, is ended with the prefix's server.
    WineServerStop wineServerStop;
};

TEST_F(WineTest, OpensTheTitledWindowWithItsClientAreaAtTheFixedSize) {
    // Starting Wine's own processes takes a while on a busy machine.
    launch({});
    window = x.waitForWindow(title, 90s);
    ASSERT_NE(window, 0u) << "no window titled " << title;
    EXPECT_EQ(x.title(window), title);
    const Geometry g = x.geometry(window);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
}

TEST_F(WineTest, TheSceneAtRestMatchesTheReferenceFrame) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Image rest = frameAtRest();
    ASSERT_GT(rest.width, 0) << "the scene never came to rest";
    const ::testing::AssertionResult alike = likeRestReference(rest, "wine-scene-at-rest-seen.ppm");
    std::printf("%s\n", alike.message());
    EXPECT_TRUE(alike) << "against the Linux reference";
}

TEST_F(WineTest, CTogglesTheOutlinesAndShiftCDoesNot) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_GT(countPixels(x.grab(window), isOutlineGreen), 100) << "outlines are on at start";
    EXPECT_TRUE(pressCUntilOutlines(false)) << "c switches them off";
    // Keys are handled in order, so once c has acted again, shift+c was handled before it.
    x.typeKey(window, XK_c, /*shift=*/true);
    EXPECT_TRUE(pressCUntilOutlines(true)) << "shift+c switched them on";
    x.typeKey(window, XK_c, /*shift=*/true);
    EXPECT_TRUE(pressCUntilOutlines(false)) << "shift+c switched them off";
}

TEST_F(WineTest, ACloseRequestEndsTheProgramWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(closeEndsWithStatusZero(20s));
}

}  // namespace
