// The attribute help text and the free-choice prompt, both reached from the
// attribute screen and returning to its full redraw.
#include "character/keys.h"
#include "screens/screens.h"

namespace ashcomb {

namespace {

using PS = PrintSeparator;


// A page of lines from row 1, column 1; the last line is not ended, so the
// cursor waits right after it.
template <size_t N>
void showPage(Console& con, const char* const (&lines)[N]) {
    // Cleared before the colour is set, so the clearing itself still happens in the colours of the
    // screen being left.
    con.clearScreen();
    con.setColor(14, 0);
    for (size_t i = 0; i < N; ++i) con.printText(lines[i], i + 1 < N ? PS::lineEnd : PS::stay);
}

// The restrictions as the restricted mode keeps them: no rating below its
// roll, none raised above 70, and no total raised above 275.
bool ratingsValid(const Character& ch) {
    // Both totals are summed afresh from the ratings, so the verdict doesn't depend on pointsUsed.
    int currentTotal = 0, rolledTotal = 0;
    bool valid = true;
    for (int a = 1; a <= kPrimaryAttributes; ++a) {
        int current = ch.currentRating[static_cast<size_t>(a)];
        int rolled = ch.originalRating[static_cast<size_t>(a)];
        if (current < rolled) valid = false;
        // A roll can itself be above the limit, so only a raise counts against it: 75 rolled and
        // 75 now is valid, 76 now is not.
        if (current > kRatingLimit && current > rolled) valid = false;
        currentTotal += current;
        rolledTotal += rolled;
    }
    // The same holds for the total: rolls adding up to 290 are valid as they stand, but not at
    // 291.
    if (currentTotal > kTargetTotal && currentTotal > rolledTotal) valid = false;
    return valid;
}

void resetToRolls(Character& ch) {
    // pointsUsed has to equal the sum of the current ratings, since the attribute screen only
    // steps it up and down by one; it is rebuilt here along with them.
    ch.pointsUsed = 0;
    for (int a = 1; a <= kPrimaryAttributes; ++a) {
        ch.currentRating[static_cast<size_t>(a)] = ch.originalRating[static_cast<size_t>(a)];
        ch.pointsUsed += ch.originalRating[static_cast<size_t>(a)];
    }
}

}  // namespace

State runAttributeHelp(Game& g) {
    static constexpr const char* lines[] = {
        "This program helps you generate stats and skills for Ashcomb",
        "characters. In the stat section, which you",
        "are in now, the computer starts off by rolling your five",
        "basic stats, each with a range of 20 to 79. If the scores",
        "total 275 or above, you're done. Just hit 'Enter' to",
        "accept the rolls, 'r' to re-roll them, or 'Esc' to exit",
        "the program. If your total is less than 275, then you can",
        "add points to your stats until you reach the 275 point",
        "total. There are two rules you may want to know.",
        "",
        "1. You can't reduce a stat below the original roll.",
        "2. You can't raise a stat above 70.",
        "",
        "If you would prefer to just choose your stats without",
        "paying attention to any restrictions, you can do so by",
        "hitting 'C' for 'Choose' at the stat-screen.",
        "",
        "",
        "Hit any key to continue",
    };
    showPage(g.console, lines);
    // The key is only waited for; which one it was makes no difference.
    readKey(g.console);
    return State::attributeScreen;
}

State runFreeChoicePrompt(Game& g) {
    static constexpr const char* lines[] = {
        "As you know from the help section, there are two",
        "restrictions on stat shuffling.",
        "",
        "1. You can't reduce a stat below the original roll.",
        "2. You can't raise a stat above 70.",
        "",
        "By now you should also realize that there is a third,",
        "implicit restriction. You only have a certain number of",
        "points that you can play with (275 less the total of your",
        "five primary stats). For characters who total 275 or",
        "greater on their initial rolls, there are no left over",
        "points to play with.",
        "",
        "Do you want to ignore these restrictions and just choose",
        "your stats as you see fit without any inference from the",
        "rules?  (Y/N)",
    };
    Character& ch = g.character;
    showPage(g.console, lines);
    KeyEvent k = readKey(g.console);
    // Any key other than Y or N leaves the flag as it was, so it acts as a repeat of the present
    // setting. There is no loop asking again.
    if (isOrdinary(k, 'Y') || isOrdinary(k, 'y')) ch.freeChoice = 'Y';
    if (isOrdinary(k, 'N') || isOrdinary(k, 'n')) ch.freeChoice = 'N';
    // With the restrictions off, the ratings are kept whatever they are.
    if (ch.freeChoice == 'Y') return State::attributeScreen;
    // Ratings changed under free choice may break the restrictions, and changeRating checks only
    // the step being made. A rating of 30 rolled as 40 would not be stopped from falling further,
    // because its test is for equality with the roll. So everything goes back to the rolls before
    // the restricted mode resumes; ratings that already obey the rules are kept.
    if (!ratingsValid(ch)) resetToRolls(ch);  // silently: no message
    return State::attributeScreen;
}

}  // namespace ashcomb
