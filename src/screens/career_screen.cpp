// The career screen: the list and the choice by digit, the points of a fixed
// career, and for the career "Other" the user's distribution; acceptance sets
// the character's budget.
#include "character/keys.h"
#include "data/career_layout.h"
#include "screens/career_allocation.h"
#include "screens/screens.h"

namespace ashcomb {

namespace {

using PS = PrintSeparator;

// The one-digit number field holds 1 to 9; the tenth career is shown as 0
// and chosen with the key 0.
int menuDigit(int careerNumber) { return careerNumber % 10; }

// The career a typed character chooses, or 0 when it chooses none.
int careerForChar(int ch, int careerCount) {
    if (ch < '0' || ch > '9') return 0;
    int number = ch == '0' ? 10 : ch - '0';
    return number <= careerCount ? number : 0;
}

// Screen A, then one character at a time until a digit names a career. An
// extended key comes as 0 and its scan code; the scan code is never taken.
int chooseCareer(Game& g) {
    Console& con = g.console;
    const int count = g.careers.careerCount();
    con.clearScreen();
    con.setColor(11, 0);
    con.moveCursor(1, kCareerScreenColumn);
    con.printText("Character Career");
    for (int i = 1; i <= count; ++i) {
        con.moveCursor(2 + i, kCareerScreenColumn);
        con.printNumbered(menuDigit(i));
        con.printText(g.careers.career(i).careerName);
    }
    con.setColor(14, 0);
    con.moveCursor(4 + count, kCareerScreenColumn);
    con.printText("Choose a Career: ");
    con.setColor(11, 0);

    int chosen = 0;
    bool scanCodeNext = false;
    while (chosen == 0) {
        int ch = con.readChar();
        if (scanCodeNext) {
            scanCodeNext = false;
            continue;
        }
        if (ch == 0) {
            scanCodeNext = true;
            continue;
        }
        chosen = careerForChar(ch, count);
    }
    playKeyClick(con);
    con.printText(charText('0' + menuDigit(chosen)), PS::lineEnd);
    con.present();  // the echo is seen before the next screen replaces the list
    return chosen;
}

// Screen B: the points of a fixed career; every key continues.
void showCareerPoints(Game& g, int careerIndex) {
    Console& con = g.console;
    const CareerRecord& career = g.careers.career(careerIndex);
    con.clearScreen();
    con.setColor(11, 0);
    con.moveCursor(1, kCareerScreenColumn);
    con.printText(kCareerPointsHeading + career.careerName);
    for (int c = 1; c <= kCategories; ++c) {
        con.moveCursor(2 + c, kCareerScreenColumn);
        con.printText(g.names.categoryNames[static_cast<size_t>(c)], PS::nextZone);
        con.printNumber(career.careerPoints[static_cast<size_t>(c)]);
    }
    con.setColor(14, 0);
    con.moveCursor(12, kCareerScreenColumn);
    con.printText("Hit any key to continue");
    readKey(con);
}

}  // namespace

State runCareerScreen(Game& g) {
    Character& ch = g.character;
    ch.careerIndex = chooseCareer(g);
    if (g.careers.career(ch.careerIndex).careerName == kOtherCareer) {
        if (allocateOtherPoints(g, ch.careerIndex) == AllocationEnd::leftProgram) return State::exitScreen;
    } else {
        showCareerPoints(g, ch.careerIndex);
    }
    // From here the career's values are the points left to spend.
    const CareerRecord& career = g.careers.career(ch.careerIndex);
    for (int c = 1; c <= kCategories; ++c) {
        ch.startingBudget[static_cast<size_t>(c)] = career.careerPoints[static_cast<size_t>(c)];
        ch.pointsLeft[static_cast<size_t>(c)] = career.careerPoints[static_cast<size_t>(c)];
    }
    return State::skillScreen;
}

}  // namespace ashcomb
