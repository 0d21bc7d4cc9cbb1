// The program on the terminal. Exit statuses: 0 after the exit screen, 1
// after a fatal file error or when --continue finds nothing to continue, 2
// when not started from a terminal or on a usage error, 3 when the terminal
// went away, 128 + n after termination signal n (130 for Ctrl-C). --help,
// --version, --check and --list-kept print and end without the terminal, 4
// when what they printed could not be written.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "app/program.h"
#include "console/visible_text.h"
#include "terminal/command_line.h"
#include "terminal/kept_folder.h"
#include "terminal/terminal_host.h"

int main(int argc, char** argv) {
    ashcomb::CommandLine command;
    if (auto status = ashcomb::handleCommandLine(argc, argv, std::cout, std::cerr, &command)) {
        if (auto failure = ashcomb::closeStandardOutput()) {
            std::fputs(failure->c_str(), stderr);
            return ashcomb::kOutputFailureStatus;
        }
        return *status;
    }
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
    ashcomb::KeptFolder kept;  // outlives the host: the last record is written as the program ends
    try {
        auto host = ashcomb::makeTerminalHost();
        ashcomb::Console console(*host);
        const ashcomb::KeepingOptions keeping{&kept, command.action == ashcomb::CommandAction::continueKept};
        status = ashcomb::runProgram(console, seconds, &outcome, keeping);
    } catch (const ashcomb::TerminalEnded& ended) {
        status = ended.status;
        endedByHost = true;
    }
    if (!endedByHost)
        if (int late = ashcomb::pendingTerminationStatus()) status = late;
    // The host has given the terminal back: the files written are named below
    // the last screen, their folders' names shown with any control characters
    // made visible, without waiting on a terminal that takes no output.
    using ashcomb::visibleText;
    std::fflush(stdout);
    if (!outcome.sheetFile.empty())
        ashcomb::tellAfterRun(1, "Character sheet saved to " + visibleText(outcome.sheetFile) + "\n");
    if (!outcome.rescueFile.empty())
        ashcomb::tellAfterRun(2, "ashcomb: the run was cut off; the character so far is kept in " +
                                     visibleText(outcome.rescueFile) + "\n");
    if (!outcome.rescueFailure.empty())
        ashcomb::tellAfterRun(2, "ashcomb: the run was cut off and the character could not be kept: " +
                                     visibleText(outcome.rescueFailure) + "\n");
    if (!outcome.note.empty()) ashcomb::tellAfterRun(2, "ashcomb: " + visibleText(outcome.note) + "\n");
    kept.finish();
    if (std::string failure = kept.writeFailure(); !failure.empty())
        ashcomb::tellAfterRun(2, "ashcomb: the character in progress could not be kept in " +
                                     visibleText(ashcomb::defaultKeptFolder()) + ": " + failure + "\n");
    return status;
}
