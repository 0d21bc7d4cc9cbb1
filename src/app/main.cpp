// The program on the terminal. Exit statuses: 0 after the exit screen, 1
// after a fatal file error, 2 when not started from a terminal, 3 when the
// terminal went away, 128 + n after termination signal n (130 for Ctrl-C).
#include <cstdio>
#include <ctime>

#include "app/program.h"
#include "console/terminal_host.h"

int main() {
    if (auto missing = ashcomb::terminalMissing()) {
        std::fprintf(stderr, "ashcomb: %s\n", missing->c_str());
        return ashcomb::kNoTerminalStatus;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    try {
        auto host = ashcomb::makeTerminalHost();
        ashcomb::Console console(*host);
        return ashcomb::runProgram(console, seconds);
    } catch (const ashcomb::TerminalEnded& ended) {
        return ended.status;  // the host has given the terminal back
    }
}
