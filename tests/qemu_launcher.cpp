// The window tests of a cross-built program (arm64, armhf) start it under qemu-user, which
// translates its code on this machine's processor; its libraries are the ones Debian installs
// beside the machine's own. The test presets arm64-window and armhf-window run them with the build
// named in ZOVORE1_CROSS_BUILD and the qemu-user program in ZOVORE1_EMULATOR; without both they are
// skipped before anything is started.
#include <cstdlib>

#include "launcher.h"

using namespace std::chrono_literals;

namespace {

class QemuLauncher : public Launcher {
public:
    std::string unavailable() const override {
        return build.empty() || emulator.empty()
                   ? "set ZOVORE1_CROSS_BUILD and ZOVORE1_EMULATOR (ctest --preset ARCH-window)"
                   : std::string();
    }
    std::vector<std::string> command(const std::vector<std::string>& args) const override {
        std::vector<std::string> argv{emulator, build + "/zovore1"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    std::vector<std::string> environment(const std::string& display) const override {
        return {"DISPLAY=" + display};
    }
    // Translated code starts, and runs, several times slower.
    std::chrono::milliseconds startTime() const override {
        return 60s;
    }
    std::chrono::milliseconds closeTime() const override {
        return 20s;
    }
    // Its frames are drawn by translated code too: 20 s to rest here when idle, 45 s with both
    // cores otherwise busy, and more on a slower machine.
    std::chrono::milliseconds restTime() const override {
        return 180s;
    }

private:
    static std::string environmentValue(const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? std::string() : std::string(value);
    }
    const std::string build = environmentValue("ZOVORE1_CROSS_BUILD");
    const std::string emulator = environmentValue("ZOVORE1_EMULATOR");
};

}  // namespace

const Launcher& launcher() {
    static const QemuLauncher qemu;
    return qemu;
}
