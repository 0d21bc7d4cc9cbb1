// The program on the terminal. Exit statuses: 0 after the exit screen, 1
// after a fatal file error, 2 when not started from a terminal, 3 when the
// terminal went away, 128 + n after termination signal n (130 for Ctrl-C).
// --help, --version and --check print and end without the terminal.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "app/command_line.h"
#include "app/program.h"
#include "console/terminal_host.h"

int main(int argc, char** argv) {
    if (auto status = ashcomb::handleCommandLine(argc, argv, std::cout, std::cerr)) return *status;
    if (auto missing = ashcomb::terminalMissing()) {
        std::fprintf(stderr, "ashcomb: %s\n", missing->c_str());
        return ashcomb::kNoTerminalStatus;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    ashcomb::RunOutcome outcome;
    int status = 0;
    bool endedByHost = false;
    try {
        auto host = ashcomb::makeTerminalHost();
        ashcomb::Console console(*host);
        status = ashcomb::runProgram(console, seconds, &outcome);
    } catch (const ashcomb::TerminalEnded& ended) {
        status = ended.status;
        endedByHost = true;
    }
    if (!endedByHost)
        if (int late = ashcomb::pendingTerminationStatus()) status = late;
    // The host has given the terminal back: the files written are named below
    // the last screen.
    if (!outcome.sheetFile.empty()) std::printf("Character sheet saved to %s\n", outcome.sheetFile.c_str());
    if (!outcome.rescueFile.empty())
        std::fprintf(stderr, "ashcomb: the run was cut off; the character so far is kept in %s\n",
                     outcome.rescueFile.c_str());
    if (!outcome.rescueFailure.empty())
        std::fprintf(stderr, "ashcomb: the run was cut off and the character could not be kept: %s\n",
                     outcome.rescueFailure.c_str());
    std::fflush(stdout);
    return status;
}
