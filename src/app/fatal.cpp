#include "app/fatal.h"

namespace ashcomb {

int reportFatal(Console& console, const std::string& cause, const std::string& where) {
    if (console.cursorCol() != 1) console.printText("", PrintSeparator::lineEnd);
    console.printText(cause, PrintSeparator::lineEnd);
    if (!where.empty()) console.printText("(" + where + ")", PrintSeparator::lineEnd);
    console.printText("Hit any key to return to system", PrintSeparator::lineEnd);
    console.waitKey();
    return kFatalExitStatus;
}

}  // namespace ashcomb
