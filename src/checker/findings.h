// The reporter the data checker's rules add their findings through: it
// places each at the line and column of a scanned file, under the rule's
// name; and the findings put in order, the stop first.
#pragma once

#include <string>

#include "checker/data_check.h"
#include "checker/rules.h"
#include "checker/scanned_file.h"

namespace ashcomb::check {

struct Reporter {
    const ScannedFile& f;
    FileCheck& out;

    void atOffset(const Rule& rule, long offset, std::string problem, std::string fix,
                  Severity severity = Severity::problem);
    void atLine(const Rule& rule, int line, int col, std::string problem, std::string fix,
                Severity severity = Severity::problem);  // line 0-based
    void atFile(const Rule& rule, std::string problem, std::string fix, Severity severity = Severity::problem);
    // Column c of a record read from one line.
    void atColumn(const Rule& rule, const Item& item, int c, std::string problem, std::string fix,
                  Severity severity = Severity::problem) {
        atOffset(rule, item.textStart + c - 1, std::move(problem), std::move(fix), severity);
    }
};

// The stop first, where the program would stop on the file; then the
// findings in line and column order.
void sortFindings(FileCheck& out);

}  // namespace ashcomb::check
