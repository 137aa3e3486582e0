// Starting, watching and ending child processes.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "eventually.h"

extern char** environ;

namespace {

std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool overridden = false;
        for (const std::string& o : overrides) overridden |= nameOf(o) == nameOf(*entry);
        if (!overridden) result.push_back(*entry);
    }
    for (const std::string& o : overrides) {
        if (o.find('=') != std::string::npos) result.push_back(o);
    }
    return result;
}

[[noreturn]] void fail(const char* what) {
    const char prefix[] = "cannot start the child: ";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, what, std::strlen(what));
    (void)!write(STDERR_FILENO, "\n", 1);
    _exit(127);
}

// Runs in the child between fork and exec, so it makes system calls only.
[[noreturn]] void becomeChild(char* const* argv, char* const* envp, pid_t parent,
                              const ChildProcess::Options& options, int errorWriter) {
    // The child ends with this process, however this process ends. If it has already ended, the
    // child has been handed to another parent and must not start at all.
    if (prctl(PR_SET_PDEATHSIG, options.deathSignal) != 0 || getppid() != parent) _exit(127);

    // Out of the way of 0 to 3 first, whichever descriptors they are now.
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) fail("open /dev/null");
    const int input = fcntl(devNull, F_DUPFD_CLOEXEC, 10);
    const int errors = fcntl(errorWriter >= 0 ? errorWriter : devNull, F_DUPFD_CLOEXEC, 10);
    const int passed =
        options.passedDescriptor >= 0 ? fcntl(options.passedDescriptor, F_DUPFD_CLOEXEC, 10) : -1;
    if (input < 0 || errors < 0 || (options.passedDescriptor >= 0 && passed < 0)) fail("fcntl");
    if (dup2(errors, STDERR_FILENO) < 0 || dup2(input, STDIN_FILENO) < 0 ||
        dup2(input, STDOUT_FILENO) < 0 || (passed >= 0 && dup2(passed, 3) < 0)) {
        fail("dup2");
    }
    // Nothing else of this process reaches the program: no pipe, socket or file of the harness.
    if (close_range(passed >= 0 ? 4 : 3, ~0u, 0) != 0) fail("close_range");
    execvpe(argv[0], argv, envp);
    fail(argv[0]);
}

pid_t waitForChild(pid_t pid, int* status, int flags) {
    pid_t result;
    do {
        result = waitpid(pid, status, flags);
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment, bool captureErrors)
    : ChildProcess(
          [&] {
              std::vector<std::string> argv{executable};
              argv.insert(argv.end(), args.begin(), args.end());
              return argv;
          }(),
          environment, Options{-1, SIGKILL, captureErrors}) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, const Options& options) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> entries = environmentWith(environment);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : entries) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    int errorEnds[2] = {-1, -1};
    if (options.captureErrors && pipe2(errorEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t parent = getpid();
    child = fork();
    if (child == 0) becomeChild(args.data(), env.data(), parent, options, errorEnds[1]);
    const int forkError = errno;
    if (errorEnds[1] >= 0) close(errorEnds[1]);
    errorPipe = errorEnds[0];
    if (child < 0) {
        if (errorPipe >= 0) close(errorPipe);
        throw std::runtime_error(std::string("fork: ") + std::strerror(forkError));
    }
    if (errorPipe >= 0) fcntl(errorPipe, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill(child, SIGKILL);
        waitForChild(child, nullptr, 0);
    }
    if (errorPipe >= 0) close(errorPipe);
}

bool ChildProcess::running() {
    if (ended) return false;
    int result = 0;
    const pid_t waited = waitForChild(child, &result, WNOHANG);
    if (waited == 0) return true;
    // Either it ended, or it is no child of ours any more: in both cases the pid is not ours to
    // signal.
    ended = true;
    if (waited == child) status = result;
    return false;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    eventually([this] { return !running(); }, timeout);
    return status;
}

void ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
    if (!running()) return;
    kill(child, signal);
    if (!waitForExit(grace) && running()) {
        kill(child, SIGKILL);
        waitForChild(child, nullptr, 0);
        ended = true;
    }
}

const std::string& ChildProcess::errors() {
    if (errorPipe < 0) return errorText;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errorPipe, buffer, sizeof buffer);
        if (n > 0) {
            errorText.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // nothing more for now, or the end
        }
    }
    return errorText;
}
