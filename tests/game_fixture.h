// A Game over the in-memory console with small tables, for the tests of the
// attribute and career screens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/random.h"
#include "screens/game.h"
#include "test_support.h"

namespace ashcomb::test {

// The in-memory host that also keeps every grid it was given to show, so a
// test can look at a picture that a later screen has replaced.
class RecordingHost : public MemoryHost {
public:
    void present(const Grid& grid, const CursorState& c) override {
        MemoryHost::present(grid, c);
        history.push_back(grid);
    }
    std::vector<Grid> history;
};

inline CareerRecord career(const std::string& name, std::array<int, 7> points) {
    CareerRecord r;
    r.careerName = name;
    for (int c = 1; c <= kCategories; ++c) r.careerPoints[static_cast<size_t>(c)] = points[static_cast<size_t>(c - 1)];
    return r;
}

struct GameFixture {
    explicit GameFixture(std::uint64_t seed = 12345) : random(seed) {}
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    RecordingHost host;
    Console console{host};
    Character character;
    SkillTable skills;
    CareerTable careers;
    Random random;
    NameLists names = fillNameLists();
    Game game{console, character, skills, careers, random, names};

    const Grid& grid() const { return console.grid(); }

    // Sets the five rolls; the current ratings equal them.
    void setRolls(std::array<int, 5> rolls) {
        character.pointsUsed = 0;
        for (int a = 1; a <= kPrimaryAttributes; ++a) {
            character.originalRating[static_cast<size_t>(a)] = rolls[static_cast<size_t>(a - 1)];
            character.currentRating[static_cast<size_t>(a)] = rolls[static_cast<size_t>(a - 1)];
            character.pointsUsed += rolls[static_cast<size_t>(a - 1)];
        }
    }
    int current(int a) const { return character.currentRating[static_cast<size_t>(a)]; }
    int original(int a) const { return character.originalRating[static_cast<size_t>(a)]; }
};

// Runs one screen; its next state, or nothing when it stopped waiting for a
// key the script does not have (the screen is then as the user sees it).
template <class Screen>
std::optional<State> runScreen(GameFixture& f, Screen screen) {
    try {
        return screen(f.game);
    } catch (const ScriptEnded&) {
        return std::nullopt;
    }
}

// Whether two pictures show the same characters, with the same colours
// wherever a character other than a blank stands.
inline bool samePicture(const Grid& a, const Grid& b) {
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            const Cell &x = a.at(r, c), &y = b.at(r, c);
            if (x.code != y.code) return false;
            if (x.code != ' ' && !(x == y)) return false;
        }
    return true;
}

}  // namespace ashcomb::test
