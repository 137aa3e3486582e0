// A virtual X server for the tests and tools.
#pragma once

#include <optional>
#include <string>

#include "child_process.h"

// An Xvfb server of its own on a free display number, or the display named by
// ZOVORE1_TEST_DISPLAY when that is set. Every window test finds the program's window by its title,
// so on a display that is not its own a test holds the display for itself: tests that share one
// run one at a time, each waiting for the one before it to end.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const {
        return displayName;
    }

private:
    void holdDisplay();

    std::optional<ChildProcess> server;
    std::string displayName;
    int lock = -1;  // held while a given display is this process's
};
