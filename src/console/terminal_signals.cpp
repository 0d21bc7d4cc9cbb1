#include "console/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ashcomb::terminal_signals {

namespace {

// State shared with the handlers: only what a handler may touch.
volatile sig_atomic_t gTermination = 0;
volatile sig_atomic_t gResize = 0;
int gWake[2] = {-1, -1};

constexpr size_t kRestoreMax = 256;
char gRestoreBytes[kRestoreMax];
volatile sig_atomic_t gRestoreLength = 0;
termios gShellModes;
volatile sig_atomic_t gHaveShellModes = 0;

void wake() {
    int saved = errno;
    if (gWake[1] >= 0) {
        char c = 1;
        ssize_t ignored = write(gWake[1], &c, 1);
        (void)ignored;
    }
    errno = saved;
}

void onTermination(int sig) {
    if (gTermination == 0) gTermination = sig;
    wake();
}

void onResize(int) {
    gResize = 1;
    wake();
}

void onCrash(int sig) {
    // Give the terminal back as far as a handler can, then die as the
    // signal would have made us.
    if (gRestoreLength > 0) {
        ssize_t ignored = write(1, gRestoreBytes, static_cast<size_t>(gRestoreLength));
        (void)ignored;
    }
    if (gHaveShellModes) tcsetattr(0, TCSANOW, &gShellModes);
    signal(sig, SIG_DFL);
    raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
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
    // SA_RESTART keeps the terminal's writes whole; the key reader's poll()
    // returns at a signal all the same, and the pipe wakes it besides.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (!ignored(sig)) handle(sig, onTermination, SA_RESTART);
    handle(SIGWINCH, onResize, SA_RESTART);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        handle(sig, onCrash, SA_RESETHAND | SA_NODEFER);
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
    gRestoreLength = 0;
    size_t n = std::min(bytes.size(), kRestoreMax);
    std::memcpy(gRestoreBytes, bytes.data(), n);
    gShellModes = shellModes;
    gHaveShellModes = 1;
    gRestoreLength = static_cast<sig_atomic_t>(n);
}

void clearCrashRestore() {
    gRestoreLength = 0;
    gHaveShellModes = 0;
}

}  // namespace ashcomb::terminal_signals
