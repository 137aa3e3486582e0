// Child processes for the tests and tools. Nothing started here outlives the process that started
// it: every child is told to end with its parent, however that ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

// A child process, killed on destruction if it is still running, and sent deathSignal if this
// process ends first. environment holds NAME=value entries to set and bare NAMEs to remove. With
// captureErrors, its standard error is kept and can be read; otherwise it goes to /dev/null, like
// its standard input and output.
class ChildProcess {
public:
    struct Options {
        int passedDescriptor = -1;  // becomes descriptor 3 of the child
        int deathSignal = SIGKILL;
        bool captureErrors = false;
    };

    ChildProcess(const std::string& executable, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, bool captureErrors = false);
    // argv[0] without a slash is looked up in PATH.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const {
        return child;
    }
    bool running();
    // The wait status once the process has ended, or nothing if it is still running at timeout
    // (or was reaped elsewhere).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Its standard error so far, when captured.
    const std::string& errors();

    // Sends signal, waits up to grace for the process to end, then kills it.
    void stop(int signal, std::chrono::milliseconds grace);

private:
    pid_t child = -1;
    bool ended = false;
    std::optional<int> status;
    int errorPipe = -1;
    std::string errorText;
};
