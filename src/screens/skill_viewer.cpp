// The skill list viewer: a menu of the five categories that can be listed,
// then the chosen category's records of skills.dat, fifteen to a page.
#include "character/keys.h"
#include "screens/screens.h"

namespace ashcomb {

namespace {
using PS = PrintSeparator;

constexpr int kRecordsPerPage = 15;
constexpr int kListedColumns = 59;
constexpr int kHalfMark = 171;  // ½
constexpr const char kMenuLetters[] = "MCSEG";  // categories 1 to 5

// The menu; returns the chosen category letter, or 0 for "0" (leave).
char runViewerMenu(Game& g) {
    Console& con = g.console;
    con.clearScreen();  // in the colours left current: the skill screen's, or the last prompt's
    con.setColor(11, 0);
    con.moveCursor(5, 1);
    con.printText("", PS::nextZone);
    con.printText("0. Return to Previous Screen", PS::lineEnd);
    for (int i = 1; i <= 5; ++i) {
        con.printText("", PS::nextZone);
        con.printNumbered(i);
        con.printText(g.names.categoryNames[static_cast<size_t>(i)], PS::lineEnd);
    }
    con.printText("", PS::lineEnd);
    con.setColor(14, 0);
    con.printText("", PS::nextZone);
    con.printText("Enter a skill category: ", PS::stay);
    // One character at a time, without a sound; an extended key comes as a
    // 0, which is ignored, and then its scan code, tested like a character.
    for (;;) {
        int ch = con.readChar();
        if (ch == '0') return 0;
        if (ch >= '1' && ch <= '5') return kMenuLetters[ch - '1'];
    }
}

void startPage(Console& con) {
    con.clearScreen();
    con.setColor(11, 0);
    con.printText("#", PS::stay);
    con.tabTo(6);
    con.printText("Skill", PS::stay);
    con.tabTo(31);
    con.printText("Att", PS::stay);
    con.tabTo(41);
    con.printText("Cost", PS::stay);
    con.tabTo(51);
    con.printText("Prereq", PS::lineEnd);
    con.setColor(10, 0);
    con.printText(runOf(196, kListedColumns), PS::lineEnd);
    con.setColor(11, 0);
}

// Columns first..last of the record as stored (none beyond its end), with
// an "h" in the first of them shown as ½.
std::string storedColumns(const SkillRecord& r, int first, int last, bool markHalf) {
    if (static_cast<size_t>(first) > r.size()) return "";
    std::string text = r.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
    if (markHalf && text[0] == 'h') text[0] = static_cast<char>(kHalfMark);
    return text;
}

std::string listedLine(const SkillRecord& r) {
    return storedColumns(r, 1, 30, false) + storedColumns(r, 31, 35, true) + storedColumns(r, 36, 40, true) +
           storedColumns(r, 41, kListedColumns, false);
}

void waitForKeyPrompt(Console& con) {
    con.printText("", PS::lineEnd);
    con.setColor(14, 0);
    con.printText("Hit any key to continue", PS::lineEnd);
    readKey(con);
}

void listCategory(Game& g, char letter) {
    Console& con = g.console;
    int listed = 0;
    for (int n = 1; n <= g.skills.skillCount(); ++n) {
        const SkillRecord& r = g.skills.record(n);
        if (r.empty() || r[0] != letter) continue;
        ++listed;
        if (listed % kRecordsPerPage == 1) startPage(con);
        con.printText(listedLine(r), PS::lineEnd);
        if (listed % kRecordsPerPage == 0) waitForKeyPrompt(con);
    }
    waitForKeyPrompt(con);
}
}  // namespace

State runSkillViewer(Game& g) {
    for (;;) {
        char letter = runViewerMenu(g);
        if (letter == 0) return State::skillScreen;
        listCategory(g, letter);
    }
}

}  // namespace ashcomb
