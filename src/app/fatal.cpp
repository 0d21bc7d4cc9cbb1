/*
 * Builds the report lines once and offers them to the console, falling back to printing them and
 * waiting for a key itself.
 */
#include "app/fatal.h"

#include <vector>

#include "console/visible_text.h"

namespace ashcomb {

int reportFatal(Console& console, const std::string& cause, const std::string& where, const std::string& hint) {
    std::vector<std::string> lines{cause};
    if (!where.empty()) lines.push_back("(" + where + ")");
    if (!hint.empty()) lines.push_back(hint);
    lines.push_back("Hit any key to return to system");
    if (console.showReport(lines)) return kFatalExitStatus;

    // Ends a partly written line so the report starts in column 1; at column 1 this would only add
    // a blank line.
    if (console.cursorCol() != 1) console.printText("", PrintSeparator::lineEnd);
    for (const std::string& line : lines) console.printText(line, PrintSeparator::lineEnd);
    console.waitKey();
    return kFatalExitStatus;
}

std::string dataCheckHint(const std::string& folder) {
    return "For details, run ashcomb --check in " + visibleText(folder);
}

}  // namespace ashcomb
