#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace ashcomb::terminal_signals {

namespace {

// State shared with the handlers: only what a handler may touch.
volatile sig_atomic_t gTermination = 0;
volatile sig_atomic_t gInsisted = 0;  // a further termination signal, acted on by the alarm
volatile sig_atomic_t gResize = 0;
int gWake[2] = {-1, -1};

// The bytes that give the terminal back start with CAN, which ends an
// escape sequence a write cut short may have left open.
constexpr char kCancelSequence = '\x18';
constexpr size_t kRestoreMax = 256;
char gRestoreBytes[kRestoreMax];
volatile sig_atomic_t gRestoreLength = 0;
termios gShellModes;
volatile sig_atomic_t gHaveShellModes = 0;
// How long a handler waits for a terminal that takes no output.
constexpr long kRestoreWaitMs = 250;

// The terminal's output, kept aside while guarded, and a descriptor on
// which every write fails at once, put in its place when a termination
// signal cuts the writes off.
volatile sig_atomic_t gTerminalOut = -1;
volatile sig_atomic_t gDeadOut = -1;
volatile sig_atomic_t gGuarding = 0;
volatile sig_atomic_t gCut = 0;

constexpr size_t kNoteMax = 4096;
char gNote[kNoteMax];
volatile sig_atomic_t gNoteLength = 0;

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void wake() {
    int saved = errno;
    if (gWake[1] >= 0) {
        char c = 1;
        ssize_t ignored = write(gWake[1], &c, 1);
        (void)ignored;
    }
    errno = saved;
}

long millisecondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Writes what fd takes within waitMs, never blocking longer: a stalled
// terminal must not hold the caller. With dropUnsent, when the terminal has
// no room, the output it has not taken yet (the program's own drawing,
// stale now) is dropped to make room. Only async-signal-safe calls.
bool writeBounded(int fd, const char* bytes, size_t length, long waitMs, bool dropUnsent) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int flags = fcntl(fd, F_GETFL);
    bool madeNonBlocking = flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    bool flushed = !dropUnsent;
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
        if (!flushed) {
            flushed = true;
            tcflush(fd, TCOFLUSH);
            continue;
        }
        long left = waitMs - millisecondsSince(start);
        if (left <= 0) break;
        pollfd out = {fd, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(left));
    }
    if (madeNonBlocking) fcntl(fd, F_SETFL, flags);
    return length == 0;
}

// Every later write to standard output fails at once; one that waits on
// the terminal returns when the handler does.
void cut() {
    if (!gGuarding || gDeadOut < 0) return;
    int saved = errno;
    dup2(gDeadOut, 1);
    gCut = 1;
    errno = saved;
}

// Gives the terminal back as far as a handler can.
void restoreFromHandler() {
    int saved = errno;
    sig_atomic_t length = gRestoreLength;
    std::atomic_signal_fence(std::memory_order_acquire);
    const int out = gTerminalOut >= 0 ? gTerminalOut : 1;
    if (length > 0) writeBounded(out, gRestoreBytes, static_cast<size_t>(length), kRestoreWaitMs, true);
    if (gHaveShellModes) {
        std::atomic_signal_fence(std::memory_order_acquire);
        tcsetattr(0, TCSANOW, &gShellModes);
    }
    errno = saved;
}

void onTermination(int sig) {
    // The handler runs with the termination signals blocked, so this test
    // and the setting below are one step for them.
    if (gTermination == 0) {
        gTermination = sig;
        cut();
        wake();
        return;
    }
    // A hang-up is news, not insistence: it often comes twice (from the
    // kernel and from the shell) or right after a SIGTERM (a session being
    // ended), and a terminal that has gone away holds no write up.
    if (sig == SIGHUP || gInsisted != 0) return;
    // The first one is being acted on: the ending (the character being
    // kept above all) gets a few seconds more, then the alarm ends it.
    gInsisted = sig;
    alarm(kEndingWaitSeconds);
}

// The ending took too long after a further termination signal: the
// terminal is given back, the note said, and the program ends.
void onEndingTimeout(int) {
    if (gInsisted == 0) return;
    restoreFromHandler();
    sig_atomic_t length = gNoteLength;
    std::atomic_signal_fence(std::memory_order_acquire);
    if (length > 0) writeBounded(2, gNote, static_cast<size_t>(length), kRestoreWaitMs, false);
    _exit(128 + gInsisted);
}

void onResize(int) {
    gResize = 1;
    wake();
}

void onCrash(int sig) {
    // Give the terminal back as far as a handler can, then die as the
    // signal would have made us.
    restoreFromHandler();
    signal(sig, SIG_DFL);
    raise(sig);
}

void handle(int sig, void (*handler)(int), int flags, const sigset_t& mask) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sa.sa_mask = mask;
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

bool ignored(int sig) {
    struct sigaction old;
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

void install() {
    if (gWake[0] < 0 && pipe2(gWake, O_NONBLOCK | O_CLOEXEC) != 0) gWake[0] = gWake[1] = -1;
    // A failed write is a failed save, not the end of the program.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    sigset_t none, termination;
    sigemptyset(&none);
    sigemptyset(&termination);
    for (int sig : kTerminationSignals) sigaddset(&termination, sig);
    // SA_RESTART keeps the file writes whole; the key reader's poll()
    // returns at a signal all the same, and the pipe wakes it besides.
    for (int sig : kTerminationSignals)
        if (!ignored(sig)) handle(sig, onTermination, SA_RESTART, termination);
    handle(SIGWINCH, onResize, SA_RESTART, none);
    handle(SIGALRM, onEndingTimeout, SA_RESTART, termination);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        handle(sig, onCrash, SA_RESETHAND | SA_NODEFER, none);
}

int wakeDescriptor() { return gWake[0]; }

void drainWake() {
    char buf[64];
    while (gWake[0] >= 0 && read(gWake[0], buf, sizeof buf) > 0) {
    }
}

int pendingTermination() { return gTermination; }

bool takeResize() {
    if (!gResize) return false;
    gResize = 0;
    return true;
}

void setCrashRestore(const std::string& bytes, const termios& shellModes) {
    // A handler sees either no restore or a whole one: the lengths are
    // published only after what they describe.
    gRestoreLength = 0;
    gHaveShellModes = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    size_t n = std::min(bytes.size(), kRestoreMax - 1);
    gRestoreBytes[0] = kCancelSequence;
    std::memcpy(gRestoreBytes + 1, bytes.data(), n);
    gShellModes = shellModes;
    std::atomic_signal_fence(std::memory_order_release);
    gHaveShellModes = 1;
    gRestoreLength = static_cast<sig_atomic_t>(n + 1);
}

void clearCrashRestore() {
    gRestoreLength = 0;
    gHaveShellModes = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void guardOutput() {
    if (gTerminalOut >= 0) return;
    const int kept = fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int dead = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (kept < 0 || dead < 0) {
        if (kept >= 0) close(kept);
        if (dead >= 0) close(dead);
        return;
    }
    gTerminalOut = kept;
    gDeadOut = dead;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gGuarding = 1;
}

void cutOutput() { cut(); }

bool outputCut() { return gCut != 0; }

void restoreTerminal() {
    // As the handler does it; a signal meanwhile finds the same bytes.
    restoreFromHandler();
}

void releaseOutput() {
    gGuarding = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (gTerminalOut < 0) return;
    if (gCut) dup2(gTerminalOut, 1);
    gCut = 0;
    const int kept = gTerminalOut, dead = gDeadOut;
    gTerminalOut = -1;
    gDeadOut = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    close(kept);
    close(dead);
}

void setAbandonNote(const std::string& line) {
    gNoteLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    size_t n = std::min(line.size(), kNoteMax);
    std::memcpy(gNote, line.data(), n);
    std::atomic_signal_fence(std::memory_order_release);
    gNoteLength = static_cast<sig_atomic_t>(n);
}

bool writeWithin(int fd, const std::string& bytes, int waitMs) {
    return writeBounded(fd, bytes.data(), bytes.size(), waitMs, false);
}

}  // namespace ashcomb::terminal_signals
