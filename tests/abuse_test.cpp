// The real program under rough handling: every key, held keys, thousands of presses, rapid
// resizes, odd command lines, and no display at all. It must keep running and drawing.
#include <sys/wait.h>

#include <ostream>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

using AbuseTest = WindowTest;

TEST_F(AbuseTest, EveryKeycode) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (unsigned keycode = 8; keycode <= 255; ++keycode) {
        x->typeKeycode(window, keycode);
    }
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(400, 300));
}

TEST_F(AbuseTest, HeldKeysRepeating) {
    ASSERT_NO_FATAL_FAILURE(start());
    x->holdKey(window, XK_x, 1500ms);
    x->holdKey(window, XK_c, 1500ms);
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(400, 300));
}

TEST_F(AbuseTest, ThousandsOfCPresses) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (int i = 0; i < 2999; ++i) {
        x->typeKey(window, XK_c);
    }
    ASSERT_TRUE(program->running());
    // An odd number of presses leaves the outlines off; one more brings them back.
    EXPECT_TRUE(pressCAndWaitForOutlines(true));
    EXPECT_TRUE(drawsAt(400, 300));
}

TEST_F(AbuseTest, RapidResizes) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::pair<int, int> sizes[] = {{350, 1},  {1, 350}, {1, 1}, {800, 600},
                                         {50, 700}, {700, 1}, {2, 2}, {350, 350}};
    for (int round = 0; round < 40; ++round) {
        for (const auto& [width, height] : sizes) x->resize(window, width, height);
    }
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(500, 400));
}

// A command line, with a name for the test's own.
struct Arguments {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const Arguments& arguments, std::ostream* out) {
    *out << arguments.name;
}

class CommandLine : public WindowTest, public ::testing::WithParamInterface<Arguments> {};

TEST_P(CommandLine, KeepsRunningAndDrawing) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "DISPLAY") arg = display->name();
    }
    ASSERT_NO_FATAL_FAILURE(start(args));
    EXPECT_TRUE(drawsAt(300, 300));
    EXPECT_TRUE(program->running());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(Arguments{"Display", {"-display", "DISPLAY"}},
                      Arguments{"NegativeGeometry", {"-geometry", "10x10-5-5"}},
                      Arguments{"Direct", {"-direct"}}, Arguments{"Sync", {"-sync"}},
                      Arguments{"GlDebug", {"-gldebug"}},
                      Arguments{"Unknown", {"--unknown", "stray", "-x", "--"}},
                      Arguments{"EmptyNotUtf8AndLong", {"", "\xff\xfe", std::string(5000, 'a')}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no window manager the window of a program started iconic stays unmapped; shown, it draws.
TEST_F(AbuseTest, StartedIconicItDrawsOnceShown) {
    launch({"-iconic"});
    window = x->waitForAnyWindow(title);
    ASSERT_NE(window, 0u) << "no window titled " << title;
    ASSERT_TRUE(program->running());
    x->map(window);
    EXPECT_TRUE(eventually([&] { return showsText(x->grab(window)); }));
    EXPECT_TRUE(program->running());
}

// freeglut refuses to start: it prints its own message and exits with a failure status.
void expectFreeglutRefusal(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment, const char* reason) {
    ChildProcess program(ZOVORE1_EXECUTABLE, args, environment, /*captureErrors=*/true);
    const std::optional<int> status = program.waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0);
    const std::string& message = program.errors();
    EXPECT_EQ(message.rfind("freeglut", 0), 0u) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
}

TEST(NoDisplay, ExitsWithFreeglutsMessageAndAFailureStatus) {
    expectFreeglutRefusal({}, {"DISPLAY"}, "failed to open display");
}

TEST_F(AbuseTest, FreeglutOptionWithoutItsValueIsRefusedByFreeglut) {
    expectFreeglutRefusal({"-geometry"}, {"DISPLAY=" + display->name()}, "-geometry parameter");
    expectFreeglutRefusal({"-display"}, {"DISPLAY=" + display->name()}, "-display parameter");
}

}  // namespace
