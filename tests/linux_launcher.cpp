// The window tests of the Linux build start the executable itself.
#include "launcher.h"

using namespace std::chrono_literals;

namespace {

class LinuxLauncher : public Launcher {
public:
    std::string unavailable() const override {
        return {};
    }
    std::vector<std::string> command(const std::vector<std::string>& args) const override {
        std::vector<std::string> argv{ZOVORE1_EXECUTABLE};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    std::vector<std::string> environment(const std::string& display) const override {
        // In a sanitized build, the GL driver's own allocations, left when it is unloaded at
        // exit, would count as leaks of the program; the headless suite checks the program's own.
        return {"DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0"};
    }
    std::chrono::milliseconds startTime() const override {
        return 20s;
    }
    std::chrono::milliseconds closeTime() const override {
        return 10s;
    }
    std::chrono::milliseconds restTime() const override {
        return 60s;
    }
    bool runsTheMachinesOwnBuild() const override {
        return true;
    }
};

}  // namespace

const Launcher& launcher() {
    static const LinuxLauncher direct;
    return direct;
}
