// Kept records for the tests of keeping: the fixture tables of the skill
// screen with a career, a record on the skill screen, and a record with one
// line changed.
#pragma once

#include <string>

#include "keeping/kept_record.h"
#include "skill_fixture.h"

namespace ashcomb::test {

inline CareerTable testerCareers() {
    CareerTable t;
    t.careers.push_back(CareerRecord{"Tester", {0, 10, 10, 10, 10, 10, 10, 10}});
    t.careers.push_back(CareerRecord{"Other", {0, 1, 1, 1, 1, 1, 1, 1}});
    return t;
}

// A record on the skill screen of the fixture table: Welding at level 1,
// Art with its detail, a pending press and odd codes on the screen.
inline KeptRecord skillScreenRecord() {
    const SkillTable skills = fixtureTable();
    KeptRecord r;
    r.folder = "/home/jo/games 100%";
    r.begun = 1766745300;
    r.changed = 1766745399;
    r.skillsFile = DataIdentity{1234, 0x0123456789abcdefULL};
    r.careersFile = DataIdentity{99, 0xfedcba9876543210ULL};
    r.state = State::skillScreen;
    Character& ch = r.character;
    ch = fixtureCharacter();
    ch.originalRating = {0, 45, 50, 50, 50, 40};
    ch.currentRating = {0, 50, 50, 50, 50, 50, 50, 50};
    ch.pointsUsed = 250;
    ch.skillSlots[1] = SkillSlot{rec::G2, text24("Art: Oil"), 1, 0};
    ch.skillSlots[2] = SkillSlot{rec::M1, columns(skills.record(rec::M1), 6, 29), 2, 1};
    ch.slotCount = 2;
    ch.pointsLeft[5] = 9;
    ch.pointsLeft[1] = 8;
    r.careerRow = ch.startingBudget;
    r.random = 0x9E3779B97F4A7C15ULL;
    r.skillScreen = SkillScreenState{2, 0, 0};
    ConsoleState& con = r.console;
    con.grid.at(1, 1) = Cell{'%', 14, 0, false};
    con.grid.at(3, 6) = Cell{0, 12, 4, true};
    con.grid.at(3, 7) = Cell{255, 0, 7, false};
    con.grid.at(25, 80) = Cell{7, 15, 1, true};
    for (int c = 10; c <= 20; ++c) con.grid.at(12, c) = Cell{static_cast<std::uint8_t>('A' + c - 10), 10, 0, false};
    con.row = 3;
    con.col = 80;
    con.atRowEnd = true;
    con.fg = 28;
    con.bg = 4;
    con.scrolls = 3;
    con.pending = std::string(1, '\0');
    r.presses = {"M", "1", "\r", std::string(1, '\0') + "\x4d", std::string(1, '\0') + "\x4d", "%", "\xff",
                 std::string(1, '\0') + std::string(1, '\0')};
    return r;
}

// The record with one line changed and the end line made to fit again, so
// that the checks behind the hash are reached.
inline std::string withLine(const std::string& bytes, const std::string& start, const std::string& line) {
    std::string body = bytes.substr(0, bytes.rfind("end "));
    size_t at = body.find("\n" + start);
    if (at == std::string::npos) return "no line " + start;
    size_t end = body.find('\n', at + 1);
    body.replace(at + 1, end - at - 1, line);
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t h = fnv1a64(body);
    std::string digits(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) digits[static_cast<size_t>(i)] = hex[h & 15];
    return body + "end " + digits + "\n";
}

}  // namespace ashcomb::test
