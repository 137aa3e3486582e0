// The real program under rough handling: every key, held keys, thousands of presses, rapid
// resizes, odd command lines, and no display at all. It must keep running and drawing.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

using AbuseTest = WindowTest;

TEST_F(AbuseTest, EveryKeycode) {
    start();
    for (unsigned keycode = 8; keycode <= 255; ++keycode) {
        x.typeKeycode(window, keycode);
    }
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(400, 300));
}

TEST_F(AbuseTest, HeldKeysRepeating) {
    start();
    x.holdKey(window, XK_x, 1500ms);
    x.holdKey(window, XK_c, 1500ms);
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(400, 300));
}

TEST_F(AbuseTest, ThousandsOfCPresses) {
    start();
    for (int i = 0; i < 3000; ++i) {
        x.typeKey(window, XK_c);
    }
    ASSERT_TRUE(program->running());
    // An even number of presses: the outlines are on again.
    EXPECT_TRUE(eventually([&] { return countPixels(x.grab(window), isOutlineGreen) > 100; }));
    EXPECT_TRUE(drawsAt(400, 300));
}

TEST_F(AbuseTest, RapidResizes) {
    start();
    const std::pair<int, int> sizes[] = {{350, 1},  {1, 350}, {1, 1}, {800, 600},
                                         {50, 700}, {700, 1}, {2, 2}, {350, 350}};
    for (int round = 0; round < 40; ++round) {
        for (const auto& [width, height] : sizes) x.resize(window, width, height);
    }
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(500, 400));
}

class CommandLine : public WindowTest,
                    public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(CommandLine, KeepsRunningAndDrawing) {
    std::vector<std::string> args = GetParam();
    for (std::string& arg : args) {
        if (arg == "DISPLAY") arg = display.name();
    }
    start(args);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(drawsAt(300, 300));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(std::vector<std::string>{"-display", "DISPLAY"},
                      std::vector<std::string>{"-geometry", "10x10-5-5"},
                      std::vector<std::string>{"-direct"}, std::vector<std::string>{"-sync"},
                      std::vector<std::string>{"-gldebug"},
                      std::vector<std::string>{"--unknown", "stray", "-x", "--"},
                      std::vector<std::string>{"", "\\xff\\xfe", std::string(5000, 'a')}));

TEST_F(AbuseTest, StartedIconicItKeepsRunning) {
    launch({"-iconic"});
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(program->running());
}

// freeglut refuses to start: it prints its own message and exits with a failure status.
void expectFreeglutRefusal(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment, const char* reason) {
    const std::string errors = ::testing::TempDir() + "zovore1-refusal.txt";
    ChildProcess program(ZOVORE1_EXECUTABLE, args, environment, errors);
    const std::optional<int> status = program.waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0);
    std::stringstream message;
    message << std::ifstream(errors).rdbuf();
    EXPECT_EQ(message.str().rfind("freeglut", 0), 0u) << message.str();
    EXPECT_NE(message.str().find(reason), std::string::npos) << message.str();
}

TEST(NoDisplay, ExitsWithFreeglutsMessageAndAFailureStatus) {
    expectFreeglutRefusal({}, {"DISPLAY"}, "failed to open display");
}

TEST_F(AbuseTest, FreeglutOptionWithoutItsValueIsRefusedByFreeglut) {
    expectFreeglutRefusal({"-geometry"}, {"DISPLAY=" + display.name()}, "-geometry parameter");
    expectFreeglutRefusal({"-display"}, {"DISPLAY=" + display.name()}, "-display parameter");
}

}  // namespace
