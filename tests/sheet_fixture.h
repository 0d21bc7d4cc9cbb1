// A small game for the tests of the skill sub-screens, the acceptance checks
// and the sheet: a scripted console, a character with ratings, a career and
// skill records built from their fields.
#pragma once

#include <string>

#include "screens/game.h"
#include "screens/screens.h"
#include "sheet/save.h"
#include "test_support.h"

namespace ashcomb::test {

// The save's two prompts as the driver runs them: the name, then the file
// name until a sheet is written; the state it leaves to.
inline State runSaveToTheEnd(Game& g) {
    State next = runSave(g);
    while (next == State::fileNamePrompt) next = runFileNamePrompt(g);
    return next;
}

inline std::string padded(const std::string& s, size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// A skills.dat record of 61 columns: code 1-4, name 6-29, the attribute
// fields 31-34 and 36-39, costs 41-50, prerequisites 51-54 and 56-59, the
// repeatable mark 60 and the level-step mark 61.
struct RecordFields {
    std::string code;
    std::string name;
    std::string first = "REF";
    std::string second = "";
    std::string costs = "2/1/2";
    std::string prereq1 = "";
    std::string prereq2 = "";
    char repeatable = ' ';
    char step = ' ';
};

inline SkillRecord makeRecord(const RecordFields& f) {
    return padded(f.code, 4) + " " + padded(f.name, 24) + " " + padded(f.first, 4) + " " + padded(f.second, 4) +
           " " + padded(f.costs, 10) + padded(f.prereq1, 4) + " " + padded(f.prereq2, 4) + f.repeatable + f.step;
}

struct SheetGame {
    MemoryConsole m;
    Character ch;
    SkillTable skills;
    CareerTable careers;
    Random random{1};
    NameLists names = fillNameLists();
    Game game{m.console, ch, skills, careers, random, names};

    SheetGame() {
        // STR 40, REF 45, INT 52, WIL 61, CON 33; MOV and DEX derived.
        int ratings[] = {0, 40, 45, 52, 61, 33, 43, 49};
        for (int i = 1; i <= kAttributes; ++i) ch.currentRating[static_cast<size_t>(i)] = ratings[i];
        CareerRecord soldier{"Soldier", {0, 4, 10, 2, 4, 5, 0, 5}};
        careers.careers = {CareerRecord{"Engineer", {0, 10, 4, 4, 4, 3, 0, 5}}, soldier};
        ch.careerIndex = 2;
        ch.pointsLeft = soldier.careerPoints;
        ch.startingBudget = soldier.careerPoints;
    }

    int addRecord(const RecordFields& f) { return addRawRecord(makeRecord(f)); }
    int addRawRecord(const SkillRecord& r) {
        skills.records.push_back(r);
        return skills.skillCount();
    }
    // Appends a slot for record n (slots are then in the order they are added).
    SkillSlot& addSlot(int n, int level = 0, int points = 2) {
        SkillSlot& s = ch.skillSlots[static_cast<size_t>(++ch.slotCount)];
        s.skillIndex = n;
        s.slotText = columns(skills.record(n), 6, 29);
        s.level = level;
        s.points = points;
        return s;
    }
    const Grid& grid() const { return m.grid(); }
    MemoryHost& host() { return m.host; }
};

// Runs a screen until it returns, or until it waits for a key the script
// does not have; says which.
template <typename Screen>
bool runsToEnd(Screen screen, SheetGame& f, State& next) {
    try {
        next = screen(f.game);
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
}

}  // namespace ashcomb::test
