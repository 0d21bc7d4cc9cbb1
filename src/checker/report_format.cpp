// The data checker's report: one finding as "file:line:column: problem
// [rule]" with its fix on an indented line under it, then one summary line.
// Built with string appends, no streams: the page's checker module then
// carries no stream or locale code.
#include <string>

#include "checker/data_check.h"
#include "console/visible_text.h"

namespace ashcomb {

namespace {

constexpr int kMaxPrintedFindings = 50;  // per file; the summary counts them all

// The file names and the items quoted from the files are shown with their
// control characters made visible.
void writeFinding(std::string& out, const Finding& f) {
    out += visibleText(f.file);
    if (f.line > 0) out += ':' + std::to_string(f.line);
    if (f.line > 0 && f.column > 0) out += ':' + std::to_string(f.column);
    out += ": ";
    if (f.severity == Severity::warning) out += "warning: ";
    out += visibleText(f.problem);
    if (!f.rule.empty()) out += " [" + f.rule + ']';
    out += "\n    fix: " + visibleText(f.fix) + '\n';
}

std::string counted(int n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

std::string summary(const FileCheck& fc, const char* unit) {
    std::string s = visibleText(fc.file) + ": ";
    if (fc.unreadable) return s + "cannot be read";
    int problems = fc.count(Severity::problem) + fc.count(Severity::stops);
    int warnings = fc.count(Severity::warning);
    s += problems == 0 ? std::string("no problems") : counted(problems, "problem");
    if (warnings > 0) s += " and " + counted(warnings, "warning");
    s += " in " + counted(fc.records, unit);
    if (fc.refused) s += ", and the program stops on it";
    return s;
}

}  // namespace

std::string formatDataCheck(const DataCheck& check) {
    std::string out;
    for (const FileCheck* fc : {&check.skills, &check.careers}) {
        // Where the program stops is always shown, however many come before.
        int shown = 0, left = 0;
        for (const Finding& f : fc->findings) {
            if (shown < kMaxPrintedFindings || f.severity == Severity::stops) {
                writeFinding(out, f);
                ++shown;
            } else {
                ++left;
            }
        }
        if (left > 0)
            out += visibleText(fc->file) + ": " + std::to_string(left) +
                   " more problems are not shown\n"
                   "    fix: fix the ones above and check again\n";
    }
    out += summary(check.skills, "record") + "; " + summary(check.careers, "career") + ".\n";
    return out;
}

}  // namespace ashcomb
