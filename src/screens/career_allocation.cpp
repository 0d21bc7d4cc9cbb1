/*
 * Lets the user spread points over the seven categories of one career record, changing that record
 * in place. The question about the two limits comes first, and its answer decides whether Right is
 * bounded for the rest of the visit. The allocation screen is then drawn below the question
 * without clearing it. From there a key loop edits one category at a time and repaints only the
 * part that the last key made out of date. The edits go directly into the career table, so they
 * remain there whether the loop ends with Enter or Esc.
 */
#include "console/cp437.h"
#include "screens/career_allocation.h"

#include "character/keys.h"
#include "data/career_layout.h"

namespace ashcomb {

namespace {

using PS = PrintSeparator;

constexpr int kMaxOtherPoints = 30;
constexpr int kMaxPerCategory = 8;
constexpr int kFirstCategoryRow = 12;  // category c is on row 11 + c

using cp437::kHorizontalLine;
using cp437::kLeftArrow;
using cp437::kRightArrow;
using cp437::kUpDownArrow;

// Category 1 is on row 12 and category 7 on row 18, directly above the total, whose row 19 is
// fixed in drawValues. Moving the first row means moving that one too.
int categoryRow(int c) { return kFirstCategoryRow - 1 + c; }

// Screen C: the question, answered by Y or N alone; returns the answer.
char askConstraints(Console& con) {
    con.clearScreen();
    con.setColor(11, 0);
    con.printText("The Player's Guide puts two constraints on the development", PS::lineEnd);
    con.printText("of this very unusual career type.", PS::lineEnd);
    con.printText("", PS::lineEnd);
    con.printText("1. Your character gets 30 skill points maximum.", PS::lineEnd);
    con.printText("2. You can't put more than 8 into any one category.", PS::lineEnd);
    con.printText("", PS::lineEnd);
    con.setColor(14, 0);
    con.printText("Do you want to play by these constraints?  (Y/N)  ");
    char answer = 0;
    // Zero means no answer yet; every other key, Esc included, is ignored here.
    while (answer == 0) {
        KeyEvent k = readKey(con);
        if (isOrdinary(k, 'Y') || isOrdinary(k, 'y')) answer = 'Y';
        if (isOrdinary(k, 'N') || isOrdinary(k, 'n')) answer = 'N';
    }
    con.setColor(11, 0);
    con.printText(answer == 'Y' ? "Yes." : "No.", PS::lineEnd);
    return answer;
}

// Screen D's fixed part below the question: heading and key legend.
void drawAllocationFrame(Console& con, const CareerRecord& career) {
    con.setColor(11, 0);
    con.moveCursor(10, kCareerScreenColumn);
    con.printText(kCareerPointsHeading + career.careerName);
    con.setColor(14, 0);
    con.moveCursor(22, 11);
    con.printText(charText(kLeftArrow) + charText(kRightArrow) + " = -/+ Points" + blanks(6) +
                  charText(kUpDownArrow) + " = Move");
    con.moveCursor(23, 11);
    con.printText("(Enter) = Accept Skill Points");
    con.moveCursor(24, 12);
    con.printText("(Esc)  = Exit Program");  // not ended: a line end here would scroll
}

// Rows 12 to 19: the seven values and the running total.
void drawValues(Game& g, const CareerRecord& career, int allocatedTotal) {
    Console& con = g.console;
    con.setColor(11, 0);
    for (int c = 1; c <= kCategories; ++c) {
        con.moveCursor(categoryRow(c), kCareerScreenColumn);
        con.printText(g.names.categoryNames[static_cast<size_t>(c)], PS::nextZone);
        con.printNumber(career.careerPoints[static_cast<size_t>(c)]);
    }
    con.moveCursor(19, kCareerScreenColumn);
    con.printText("Total", PS::nextZone);
    con.printNumber(allocatedTotal);
}

// Covers columns 1 to 11, the same width that erasePointer blanks.
void drawPointer(Console& con, int r) {
    con.setColor(12, 0);
    con.moveCursor(categoryRow(r), 1);
    con.printText(blanks(9) + charText(kHorizontalLine) + charText(kRightArrow));
}

void erasePointer(Console& con, int r) {
    con.moveCursor(categoryRow(r), 1);
    con.printText(blanks(11));
}

}  // namespace

AllocationEnd allocateOtherPoints(Game& g, int careerIndex) {
    Console& con = g.console;
    // A reference into the shared table, not a copy: runCareerScreen reads the accepted values
    // back from the same record to set the budget.
    CareerRecord& career = g.careers.career(careerIndex);
    const char playByConstraints = askConstraints(con);
    int r = 1;
    // Counts the points added and removed here; the values the file gave are
    // not in it, so removing them takes it below 0.
    int allocatedTotal = 0;
    drawAllocationFrame(con, career);

    // Tells the next pass how much to repaint: values draws the numbers and then the pointer,
    // pointer draws the pointer alone, and key draws nothing. The first pass starts at values, so
    // that the numbers appear before any key is read.
    enum class Step { values, pointer, key } step = Step::values;
    for (;;) {
        if (step == Step::values) drawValues(g, career, allocatedTotal);
        if (step != Step::key) drawPointer(con, r);
        KeyEvent k = readKey(con);
        // Bound again on each pass, because Up and Down change r.
        int& value = career.careerPoints[static_cast<size_t>(r)];
        if (isOrdinary(k, key::esc)) return AllocationEnd::leftProgram;
        if (isOrdinary(k, key::enter)) return AllocationEnd::accepted;
        if (isExtended(k, key::up) || isExtended(k, key::down)) {
            // Must come before r changes, since the pointer's row is computed from r.
            erasePointer(con, r);
            r += isExtended(k, key::up) ? -1 : 1;
            if (r < 1) r = 1;
            if (r > kCategories) r = kCategories;
            step = Step::pointer;
        } else if (isExtended(k, key::right)) {
            // The limit of 8 looks at the whole value, the limit of 30 only at points added here.
            // A category loaded with 3 takes 5 more and then stops at 8, while the total has risen
            // by just 5.
            if (playByConstraints == 'Y' && (value >= kMaxPerCategory || allocatedTotal >= kMaxOtherPoints)) {
                step = Step::key;
            } else {
                ++value;
                ++allocatedTotal;
                step = Step::values;
            }
        } else if (isExtended(k, key::left)) {
            // A category never goes below 0, with or without the constraints.
            if (value == 0) {
                step = Step::pointer;
            } else {
                --value;
                --allocatedTotal;
                step = Step::values;
            }
        } else {
            step = Step::key;
        }
    }
}

}  // namespace ashcomb
