// The checks made when the user accepts the character on the skill screen:
// no unmet prerequisite (cannot be overridden), then a question about points
// still unspent.
#include "character/keys.h"
#include "screens/prerequisite.h"
#include "screens/screens.h"

namespace ashcomb {

namespace {
using PS = PrintSeparator;

// One line of the messages, from column 15.
void indentedLine(Console& con, const std::string& text) {
    con.printText("", PS::nextZone);
    con.printText(text, PS::lineEnd);
}
}  // namespace

State runAcceptanceChecks(Game& g) {
    Console& con = g.console;
    con.clearScreen();  // in the skill screen's colours: red when its cursor was on a slot
    con.setColor(11, 0);
    con.moveCursor(10, 1);

    int unmetCount = 0;
    const int slots = g.character.slotCount;
    for (int j = 1; j <= slots; ++j) unmetCount += evaluatePrerequisite(g.character, g.skills, j);

    if (unmetCount != 0) {
        con.printText("", PS::nextZone);
        con.printText("It seems that", PS::stay);
        con.printNumber(unmetCount, PS::stay);
        con.printText("of your skills demand", PS::stay);
        if (unmetCount == 1) con.printText("s a", PS::stay);
        con.printText("", PS::lineEnd);
        indentedLine(con, unmetCount == 1 ? "prerequisite which has not been met."
                                          : "prerequisites which have not been met.");
        con.printText("", PS::lineEnd);
        indentedLine(con, "You need to go back and amend the character");
        indentedLine(con, "so that all of the skill choices are legal.");
        con.printText("", PS::lineEnd);
        con.printText("", PS::lineEnd);
        con.setColor(14, 0);
        indentedLine(con, "Hit any key to continue");
        readKey(con);
        return State::skillScreen;
    }

    const int total = budgetTotal(g.character);
    if (total == 0) return State::save;

    con.printText("", PS::nextZone);
    con.printText("You still have", PS::stay);
    con.printNumber(total, PS::stay);
    con.printText("skill-points which have not", PS::lineEnd);
    indentedLine(con, "been allocated to skills. Do you really want to");
    indentedLine(con, "accept the character without first distributing");
    indentedLine(con, "these points?  (Y/N)");
    for (;;) {
        KeyEvent k = readKey(con);
        if (isOrdinary(k, 'Y') || isOrdinary(k, 'y')) return State::save;
        if (isOrdinary(k, 'N') || isOrdinary(k, 'n')) return State::skillScreen;
    }
}

}  // namespace ashcomb
