// The data checker's rules on both files: a file that cannot be read, the
// stop of the program's own loader, line ends, a code 26 inside the file and
// names too long for the screens.
#pragma once

#include <string>

#include "checker/data_check.h"
#include "checker/findings.h"
#include "checker/loader_verdict.h"
#include "checker/rules.h"
#include "checker/scanned_file.h"

namespace ashcomb::check {

// Names longer than the screens leave room for; the skill and the career
// rules apply it, each to its own names.
extern const Rule nameTooLong;

// The fix for a file that cannot be opened, fitting the cause.
std::string unreadableFix(FileCause cause, const std::string& path, const CheckPlaces& places);

// Scans the file; false (with the finding added) when it cannot be read at
// all.
bool openFile(const std::string& path, ScannedFile& f, FileCheck& out, const CheckPlaces& places);

// A read that failed after the file was opened: the file cannot be read.
void reportUnreadable(Reporter& rep, const LoaderVerdict& verdict);

// Why the program stops, as a rule that recognises the cause tells it.
struct StopReason {
    const Rule* rule = nullptr;
    std::string why;
    std::string fix;
};

// The finding of a stop, in the program's words at the line where its loader
// stopped; every refused file has exactly one. Marks the file refused.
void reportStop(Reporter& rep, const LoaderVerdict& verdict, const StopReason& reason);

// The rules on the file as a whole.
void checkLineEnds(Reporter& rep, bool skills);
void checkEndOfText(Reporter& rep);

}  // namespace ashcomb::check
