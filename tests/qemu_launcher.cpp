// The window tests of the arm64 build start it under qemu-aarch64, which translates its code on
// this machine's processor; its arm64 libraries are the ones Debian installs beside the machine's
// own. scripts/arm64 test runs them with the build named in ZOVORE1_ARM64_BUILD; without it they
// are skipped before anything is started.
#include <cstdlib>

#include "launcher.h"

using namespace std::chrono_literals;

namespace {

class QemuLauncher : public Launcher {
public:
    std::string unavailable() const override {
        return build.empty() ? "set ZOVORE1_ARM64_BUILD (scripts/arm64 test)" : std::string();
    }
    std::vector<std::string> command(const std::vector<std::string>& args) const override {
        std::vector<std::string> argv{"qemu-aarch64", build + "/zovore1"};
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

private:
    const std::string build = [] {
        const char* value = std::getenv("ZOVORE1_ARM64_BUILD");
        return value == nullptr ? std::string() : std::string(value);
    }();
};

}  // namespace

const Launcher& launcher() {
    static const QemuLauncher qemu;
    return qemu;
}
