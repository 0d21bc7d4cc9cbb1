// The terminal program's signal handlers, in a child process whose standard
// input and output are a pseudo-terminal: one termination signal is only
// noted (and, from guardOutput() on, cuts the writes to the terminal off, so
// that a write waiting on a terminal that takes nothing returns); a further
// one lets the ending go on for a few seconds, then gives the terminal back
// and ends the child with 128 + its number; SIGPIPE and SIGXFSZ are ignored.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/terminal_signals.h"

namespace ashcomb {
namespace {

namespace signals = terminal_signals;
using Clock = std::chrono::steady_clock;

constexpr char kRestore[] = "<restore>";

// ThreadSanitizer holds a signal that comes while a thread waits in a write
// until the write returns: a signal cannot end such a write under it.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSignalsWaitForWrites = true;
#else
constexpr bool kSignalsWaitForWrites = false;
#endif

struct Outcome {
    int status = -1;       // exit status, or minus the signal that ended the child
    std::string terminal;  // what the child wrote to the terminal
    std::string errors;    // what it wrote to stderr
    termios modes{};       // the terminal's modes after the child
    double seconds = 0;    // from the start of the child to its end
};

void say(int fd, const std::string& text) {
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
}

std::string drain(int fd) {
    std::string got;
    char buf[256];
    pollfd in = {fd, POLLIN, 0};
    while (poll(&in, 1, 100) > 0) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// Runs a child on a new pseudo-terminal set to raw modes (as a full-screen
// program sets it), its stderr a pipe, with the handlers installed and the
// shell's modes as the restore; the child does `body` and ends with status
// 0. `stalled` stops the terminal's output first (as flow control does), so
// it takes nothing. The parent does `meanwhile` with the child's pid.
Outcome runChild(const std::function<void()>& body, bool stalled = false,
                 const std::function<void(pid_t)>& meanwhile = nullptr) {
    Outcome out;
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    int errors[2];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return out;
    }
    std::string slaveName = ptsname(master);
    const auto started = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) _exit(99);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(errors[1], 2);
        termios shell{};
        tcgetattr(0, &shell);
        termios raw = shell;
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
        signals::install();
        signals::setCrashRestore(kRestore, shell);
        if (stalled) tcflow(1, TCOOFF);  // the terminal takes no more output
        body();
        _exit(0);
    }
    close(errors[1]);
    if (meanwhile) meanwhile(pid);
    int status = 0;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    out.status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    tcgetattr(master, &out.modes);
    tcflow(master, TCOON);
    out.terminal = drain(master);
    out.errors = drain(errors[0]);
    close(master);
    close(errors[0]);
    return out;
}

// Raises `sent` one after another, then writes "alive", the pending
// termination signal and, when an alarm is set, " alarm".
std::function<void()> raising(std::vector<int> sent) {
    return [sent] {
        for (int sig : sent) raise(sig);
        say(1, "alive " + std::to_string(signals::pendingTermination()) + (alarm(0) != 0 ? " alarm" : ""));
    };
}

// Raises `sent`, then never ends by itself (an ending held up).
std::function<void()> raisingThenHeld(std::vector<int> sent) {
    return [sent] {
        for (int sig : sent) raise(sig);
        for (;;) pause();
    };
}

bool shellModes(const termios& t) { return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG); }

TEST(TerminalSignals, OneTerminationSignalIsOnlyNoted) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        Outcome out = runChild(raising({sig}));
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.terminal, "alive " + std::to_string(sig));
        EXPECT_FALSE(shellModes(out.modes)) << "the terminal stays the program's";
    }
}

// The ending (the character being kept) is not cut short by an impatient
// second signal.
TEST(TerminalSignals, AFurtherOneLetsTheEndingGoOn) {
    for (std::vector<int> sent : {std::vector<int>{SIGTERM, SIGTERM}, {SIGTERM, SIGINT}, {SIGHUP, SIGINT, SIGTERM}}) {
        SCOPED_TRACE(::testing::PrintToString(sent));
        Outcome out = runChild(raising(sent));
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.terminal, "alive " + std::to_string(sent[0]) + " alarm");
    }
}

// The note names the file a rescue was being written to.
TEST(TerminalSignals, AnEndingHeldUpIsEndedWithinAFewSeconds) {
    struct Case {
        std::vector<int> sent;
        int status;
    };
    const Case cases[] = {
        {{SIGTERM, SIGINT}, 128 + SIGINT},
        {{SIGHUP, SIGHUP, SIGQUIT}, 128 + SIGQUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sent));
        Outcome out = runChild([&] {
            signals::setAbandonNote("an older note\n");
            signals::setAbandonNote("kept in /somewhere/.ashcomb-new-XXXXXX.tmp\n");
            raisingThenHeld(c.sent)();
        });
        EXPECT_EQ(out.status, c.status);
        EXPECT_GE(out.seconds, signals::kEndingWaitSeconds - 0.5);
        EXPECT_LT(out.seconds, signals::kEndingWaitSeconds + 2.0);
        EXPECT_EQ(out.terminal, std::string("\x18") + kRestore) << "CAN, then the restore";
        EXPECT_TRUE(shellModes(out.modes));
        EXPECT_EQ(out.errors, "kept in /somewhere/.ashcomb-new-XXXXXX.tmp\n");
    }
}

TEST(TerminalSignals, AHangUpIsNeverTheSecondSignal) {
    for (int first : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(first);
        Outcome out = runChild(raising({first, SIGHUP}));
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.terminal, "alive " + std::to_string(first));
    }
}

TEST(TerminalSignals, AStalledTerminalDoesNotHoldTheEndingUp) {
    if (kSignalsWaitForWrites) GTEST_SKIP() << "ThreadSanitizer holds the alarm until the write returns";
    Outcome out = runChild(
        [] {
            raise(SIGTERM);
            raise(SIGTERM);
            say(1, "held in this write");
        },
        true);
    EXPECT_EQ(out.status, 128 + SIGTERM);
    EXPECT_TRUE(shellModes(out.modes));
}

// Guarded, a write waiting on a terminal that takes nothing returns at the
// first termination signal; released, the terminal is standard output again.
TEST(TerminalSignals, TheFirstSignalCutsAStalledWriteOff) {
    if (kSignalsWaitForWrites) GTEST_SKIP() << "ThreadSanitizer holds the signal until the write returns";
    Outcome out = runChild(
        [] {
            signals::guardOutput();
            const std::string drawing(1 << 20, 'x');  // more than any terminal buffers
            const ssize_t wrote = write(1, drawing.data(), drawing.size());
            const bool cut = signals::outputCut();
            signals::restoreTerminal();
            signals::releaseOutput();
            tcflow(1, TCOON);
            say(2, std::string(wrote < static_cast<ssize_t>(drawing.size()) ? "returned" : "whole") +
                       (cut ? " cut " : " ") + std::to_string(signals::pendingTermination()));
            say(1, "|after");
        },
        true,
        [](pid_t pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, SIGTERM);
        });
    EXPECT_EQ(out.status, 0);
    EXPECT_LT(out.seconds, 1.5);
    EXPECT_EQ(out.errors, "returned cut " + std::to_string(SIGTERM));
    EXPECT_TRUE(shellModes(out.modes));
    EXPECT_EQ(out.terminal.substr(out.terminal.size() - 6), "|after") << "standard output is the terminal again";
}

TEST(TerminalSignals, BrokenPipeAndFileSizeLimitAreIgnored) {
    Outcome out = runChild(raising({SIGPIPE, SIGXFSZ}));
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.terminal, "alive 0");
}

}  // namespace
}  // namespace ashcomb
