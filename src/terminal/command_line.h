// The command line, parsed as GNU programs parse theirs (getopt_long): no
// option runs the generator, --continue runs it going straight on with the
// newest character kept in this folder; --list-kept, --check [FOLDER],
// --help and --version answer and end. Long options may be shortened to any
// unique prefix, -h is --help and -V --version, and "--" ends the options.
// --help wins over anything else on the line, --version over any other
// option; anything else wrong is a usage error.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ashcomb {

enum class CommandAction { runInteractive, continueKept, listKept, printHelp, printVersion, checkData, usageError };

struct CommandLine {
    CommandAction action = CommandAction::runInteractive;
    std::string complaint;  // for a usage error: what was wrong
    std::string checkFolder;  // for --check FOLDER: the folder; empty for the current directory
};

constexpr int kUsageExitStatus = 2;
// An option's answer could not be written to standard output (a full disk,
// a closed pipe): the status, whatever the answer's own would have been.
constexpr int kOutputFailureStatus = 4;

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();
// The program's name and version, the build, the copyright, the licence and
// the absence of warranty, as GNU programs give them.
std::string versionText();
// The two lines of a usage error: the complaint and the pointer to --help.
std::string usageErrorText(const std::string& complaint);

// Where the example data is installed, for the advice on a missing data
// file; empty when it is not found.
std::string installedExamples();

// Checks skills.dat and careers.dat in the folder (empty: the current
// directory), writes the findings and the summary to out, and returns the
// exit status: 0 clean (warnings aside), 1 problems found, 2 the program
// would stop on a file.
int runDataCheck(std::ostream& out, const std::string& folder = "");

// Lists the characters kept in the kept folder (terminal/kept_folder.h) to
// out; returns the exit status, 0.
int listKeptCharacters(std::ostream& out);

// What main does before anything else: the exit status when the program
// ends without the interactive run, nullopt when it runs interactively
// (*parsed then says how).
std::optional<int> handleCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                                     CommandLine* parsed = nullptr);

// Flushes and closes standard output after an option's answer: the line for
// standard error when that fails (the cause included), else nullopt.
std::optional<std::string> closeStandardOutput();

}  // namespace ashcomb
