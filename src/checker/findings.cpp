// The data checker's reporter: a finding at a byte, a line and column, or
// the file as a whole; and the findings sorted by their place.
#include "checker/findings.h"

#include <algorithm>

namespace ashcomb::check {

void Reporter::atOffset(const Rule& rule, long offset, std::string problem, std::string fix, Severity severity) {
    offset = std::clamp(offset, f.textStart, std::max(f.textStart, f.textEnd));
    int line = f.lineOf(offset);
    const Line& l = f.lines[static_cast<size_t>(line)];
    int col = static_cast<int>(std::min(offset, l.end) - l.start) + 1;
    out.findings.push_back({out.file, line + 1, col, std::move(problem), std::move(fix), rule.name, severity});
}

void Reporter::atLine(const Rule& rule, int line, int col, std::string problem, std::string fix, Severity severity) {
    out.findings.push_back({out.file, line + 1, col, std::move(problem), std::move(fix), rule.name, severity});
}

void Reporter::atFile(const Rule& rule, std::string problem, std::string fix, Severity severity) {
    out.findings.push_back({out.file, 0, 0, std::move(problem), std::move(fix), rule.name, severity});
}

void sortFindings(FileCheck& out) {
    std::stable_sort(out.findings.begin(), out.findings.end(), [](const Finding& a, const Finding& b) {
        const bool aStops = a.severity == Severity::stops, bStops = b.severity == Severity::stops;
        if (aStops != bStops) return aStops;
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

}  // namespace ashcomb::check
