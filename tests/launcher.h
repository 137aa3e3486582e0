// How a window test starts the program: the Linux build as it is, the Windows build under Wine,
// or a cross-built one under qemu-user. Each window test executable links one launcher, and the
// suite it shares runs over it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class Launcher {
public:
    virtual ~Launcher() = default;
    // Why the program cannot be started on this machine, or empty when it can.
    virtual std::string unavailable() const = 0;
    // The command line that starts the program with args of its own.
    virtual std::vector<std::string> command(const std::vector<std::string>& args) const = 0;
    // What the program's environment changes: NAME=value to set, a bare NAME to remove.
    virtual std::vector<std::string> environment(const std::string& display) const = 0;
    // How long the program may take to show its first frame, and to end once asked to close.
    virtual std::chrono::milliseconds startTime() const = 0;
    virtual std::chrono::milliseconds closeTime() const = 0;
    // How long the ball and the box may take to leave the picture: some 300 ticks, one a frame,
    // so a program that draws its frames slowly takes longer.
    virtual std::chrono::milliseconds restTime() const = 0;
    // Whether it runs this machine's own build as it is, not under Wine or an emulator: only such
    // a build may write the reference pictures that every build is held to.
    virtual bool runsTheMachinesOwnBuild() const {
        return false;
    }
    // Ends whatever the launcher left running besides the program; called after every test,
    // however it ended.
    virtual void cleanUp() const {}
};

// The launcher of this test executable.
const Launcher& launcher();
