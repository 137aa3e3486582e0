// Waiting for a condition with a deadline, the one way the harness and its tests wait.
#pragma once

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

// Polls condition until it holds or timeout passes; returns its last value.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}
