// A small skill table made for the skill screen's cases, and a game around
// the in-memory console to run the skill screen on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/game.h"
#include "screens/screens.h"
#include "test_support.h"

namespace ashcomb::test {

// One record in the skill table's columns. `costs` fills columns 41-46
// (such as "2/1/3 "); `first` and `second` are prerequisite codes.
inline SkillRecord makeRecord(const std::string& code, const std::string& name, const std::string& costs,
                              const std::string& first = "", const std::string& second = "",
                              char repeatable = 'n') {
    auto fit = [](std::string s, size_t width) {
        s.resize(width, ' ');
        return s;
    };
    std::string r = fit(code, 4) + " " + fit(name, 24) + " " + "INT " + " " + "    " + " " + fit(costs, 6) +
                    "    " + fit(first, 4) + " " + fit(second, 4) + repeatable + ".";
    return r;  // 61 columns
}

// Record numbers of the fixture table.
namespace rec {
constexpr int C1 = 1, C2 = 2, E1 = 3, E2 = 4, E3 = 5, E3a = 6, E31 = 7, E4 = 8, E5 = 9, E6 = 10, G1 = 11,
              G2 = 12, G3 = 13, G4 = 14, G5 = 15, G6 = 16, G7 = 17, G8 = 18, L = 19, M1 = 20, M2 = 21,
              M2a = 22, M3 = 23, S1 = 24, S15a = 25;
}

// Names that fill 22, 23 and 24 of the 24 columns.
inline const std::string kName22 = "Underwater Photography";
inline const std::string kName23 = "Underwater Archaeologys";
inline const std::string kName24 = "Underwater Archaeologies";

inline SkillTable fixtureTable() {
    SkillTable t;
    t.records = {
        makeRecord("C1", "Pistol", "1/1/2 "),
        makeRecord("C2", "Rifle", "1/1/2 ", "C1"),
        makeRecord("E1", "Mathematics", "2/1/3 "),
        makeRecord("E2", "Physics", "1/1/1 ", "E1"),
        makeRecord("E3", "Chemistry", "1/1/1 "),
        makeRecord("E3a", "Organic Chemistry", "1/1/1 "),
        makeRecord("E31", "Biochemistry", "1/1/1 "),
        makeRecord("E4", "Geology", "1/1/1 ", "E3"),
        makeRecord("E5", "Astronomy", "1/1/1 ", "", "E3a"),
        makeRecord("E6", "Navigation", "1/1/1 ", "E1", "G1"),
        makeRecord("G1", "Swimming", "1/1/1 "),
        makeRecord("G2", "Art", "1/1/1 ", "", "", 'y'),
        makeRecord("G3", kName22, "1/1/1 ", "", "", 'y'),
        makeRecord("G4", kName23, "1/1/1 ", "", "", 'y'),
        makeRecord("G5", kName24, "1/1/1 ", "", "", 'y'),
        makeRecord("G6", "Hiking", "1/ /  "),
        makeRecord("G7", "Riding", "1/1/  "),
        makeRecord("G8", "Ritual", "1/1/1 ", "G8"),
        makeRecord("L", "Language", "4/2/2 ", "", "", 'y'),
        makeRecord("M1", "Welding", "1/1/1 "),
        makeRecord("M2", "Electronics", "3/2/4 "),
        makeRecord("M2a", "Microelectronics", "2/1/2 "),
        makeRecord("M3", "Forging", "9/9/99"),
        makeRecord("S1", "Stealth", "1/1/1 "),
        makeRecord("S15a", "Disguise", "1/1/1 "),
    };
    return t;
}

// A character with ten points in every category, INT 50, no slots.
inline Character fixtureCharacter() {
    Character ch;
    ch.currentRating = {0, 50, 50, 50, 50, 50, 50, 50};
    ch.careerIndex = 1;
    for (int c = 1; c <= kCategories; ++c) ch.pointsLeft[static_cast<size_t>(c)] = 10;
    ch.startingBudget = ch.pointsLeft;
    return ch;
}

// The skill screen of one run with scripted keys.
struct SkillScreenRun {
    MemoryConsole m;
    Character ch = fixtureCharacter();
    SkillTable skills = fixtureTable();
    CareerTable careers;
    Random random{1};
    NameLists names = fillNameLists();
    Game game{m.console, ch, skills, careers, random, names};

    // Runs the skill screen until it leaves (its next state) or waits for
    // a key the script does not have (nullopt).
    // A full redraw goes back to the driver, which enters the screen again.
    std::optional<State> run() {
        try {
            State next = runSkillScreen(game);
            while (next == State::skillScreen) next = runSkillScreen(game);
            return next;
        } catch (const ScriptEnded&) {
            return std::nullopt;
        }
    }

    // Scripted keys.
    SkillScreenRun& type(const std::string& text) {
        m.host.type(text);
        return *this;
    }
    SkillScreenRun& key(int code) {
        m.host.key(code);
        return *this;
    }
    SkillScreenRun& ext(int scan, int times = 1) {
        for (int i = 0; i < times; ++i) m.host.extendedKey(scan);
        return *this;
    }
    SkillScreenRun& enter() { return key(13); }

    // A slot set directly, for cases that start with slots in use.
    void setSlot(int j, int record, int level, int points, std::string text = "") {
        if (text.empty()) text = columns(skills.record(record), 6, 29);
        text.resize(24, ' ');
        ch.skillSlots[static_cast<size_t>(j)] = SkillSlot{record, text, points, level};
        if (j > ch.slotCount) ch.slotCount = j;
    }

    const Grid& grid() const { return m.grid(); }
    const SkillSlot& slot(int j) const { return ch.skillSlots[static_cast<size_t>(j)]; }
    std::string slotText(int j) const { return slot(j).slotText; }
    std::string row(int r) const { return rowText(grid(), r); }
    std::string message() const { return trimmedRow(grid(), 23); }
    int points(int c) const { return ch.pointsLeft[static_cast<size_t>(c)]; }
};

// A name filled with blanks to 24 columns.
inline std::string text24(std::string s) {
    s.resize(24, ' ');
    return s;
}

}  // namespace ashcomb::test
