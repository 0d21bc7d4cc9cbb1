// The terminal program's signal handlers, in a child process whose standard
// input and output are a pseudo-terminal: one termination signal is only
// noted; a second one while it is pending gives the terminal back and ends
// the child at once with 128 + its number; SIGPIPE and SIGXFSZ are ignored.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/terminal_signals.h"

namespace ashcomb {
namespace {

namespace signals = terminal_signals;

constexpr char kRestore[] = "<restore>";

struct Outcome {
    int status = -1;       // exit status, or minus the signal that ended the child
    std::string terminal;  // what the child wrote to the terminal
    termios modes{};       // the terminal's modes after the child
};

// Runs a child on a new pseudo-terminal set to raw modes (as a full-screen
// program sets it), with the handlers installed and the shell's modes as
// the restore; it raises `sent` one after another, then writes "alive",
// the pending termination signal and ends with status 0. `stalled` stops
// the terminal's output first (as flow control does), so it takes nothing.
Outcome runChild(const std::vector<int>& sent, bool stalled = false) {
    Outcome out;
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return out;
    }
    std::string slaveName = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) _exit(99);
        dup2(slave, 0);
        dup2(slave, 1);
        termios shell{};
        tcgetattr(0, &shell);
        termios raw = shell;
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
        signals::install();
        signals::setCrashRestore(kRestore, shell);
        if (stalled) tcflow(1, TCOOFF);  // the terminal takes no more output
        for (int sig : sent) raise(sig);
        std::string alive = "alive " + std::to_string(signals::pendingTermination());
        ssize_t ignored = write(1, alive.data(), alive.size());
        (void)ignored;
        _exit(0);
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out.status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    tcgetattr(master, &out.modes);
    tcflow(master, TCOON);
    char buf[256];
    pollfd in = {master, POLLIN, 0};
    while (poll(&in, 1, 100) > 0) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.terminal.append(buf, static_cast<size_t>(n));
    }
    close(master);
    return out;
}

bool shellModes(const termios& t) { return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG); }

TEST(TerminalSignals, OneTerminationSignalIsOnlyNoted) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        Outcome out = runChild({sig});
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.terminal, "alive " + std::to_string(sig));
        EXPECT_FALSE(shellModes(out.modes)) << "the terminal stays the program's";
    }
}

TEST(TerminalSignals, ASecondOneEndsAtOnceWithTheTerminalGivenBack) {
    struct Case {
        std::vector<int> sent;
        int status;
    };
    const Case cases[] = {
        {{SIGTERM, SIGTERM}, 128 + SIGTERM},
        {{SIGINT, SIGTERM}, 128 + SIGTERM},
        {{SIGHUP, SIGINT}, 128 + SIGINT},
        {{SIGHUP, SIGHUP, SIGQUIT}, 128 + SIGQUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sent));
        Outcome out = runChild(c.sent);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.terminal, std::string("\x18") + kRestore) << "CAN, then the restore";
        EXPECT_TRUE(shellModes(out.modes));
    }
}

TEST(TerminalSignals, AHangUpIsNeverTheSecondSignal) {
    for (int first : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(first);
        Outcome out = runChild({first, SIGHUP});
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.terminal, "alive " + std::to_string(first));
    }
}

TEST(TerminalSignals, AStalledTerminalDoesNotHoldTheSecondSignalUp) {
    Outcome out = runChild({SIGTERM, SIGTERM}, true);
    EXPECT_EQ(out.status, 128 + SIGTERM);
    EXPECT_TRUE(shellModes(out.modes));
}

TEST(TerminalSignals, BrokenPipeAndFileSizeLimitAreIgnored) {
    Outcome out = runChild({SIGPIPE, SIGXFSZ});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.terminal, "alive 0");
}

}  // namespace
}  // namespace ashcomb
