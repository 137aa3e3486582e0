// The window tests of the Windows build start it under Wine. The test preset windows runs them
// with the build and a prepared Wine prefix (the fixture wine) named in ZOVORE1_WINDOWS_BUILD and
// WINEPREFIX; without them they are skipped before anything is started. They share the prefix and
// its wineserver, so they run one at a time.
#include <cstdlib>

#include "child_process.h"
#include "launcher.h"

using namespace std::chrono_literals;

namespace {

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

class WineLauncher : public Launcher {
public:
    std::string unavailable() const override {
        if (build.empty() || fromEnvironment("WINEPREFIX").empty()) {
            return "set ZOVORE1_WINDOWS_BUILD and WINEPREFIX (ctest --preset windows)";
        }
        return {};
    }
    std::vector<std::string> command(const std::vector<std::string>& args) const override {
        std::vector<std::string> argv{"wine", build + "/zovore1.exe"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    std::vector<std::string> environment(const std::string& display) const override {
        return {"DISPLAY=" + display, "WINEDEBUG=-all"};
    }
    // Starting Wine's own processes takes a while on a busy machine.
    std::chrono::milliseconds startTime() const override {
        return 90s;
    }
    std::chrono::milliseconds closeTime() const override {
        return 20s;
    }
    std::chrono::milliseconds restTime() const override {
        return 60s;
    }
    // Every process of the prefix, its wineserver and helpers included, outlives the program
    // unless told to end.
    void cleanUp() const override {
        if (!unavailable().empty()) return;
        try {
            ChildProcess stop({"wineserver", "-k"}, {}, ChildProcess::Options{});
            stop.waitForExit(20s);
        } catch (const std::exception&) {
            // Nothing was started, so nothing is left.
        }
    }

private:
    const std::string build = fromEnvironment("ZOVORE1_WINDOWS_BUILD");
};

}  // namespace

const Launcher& launcher() {
    static const WineLauncher wine;
    return wine;
}
