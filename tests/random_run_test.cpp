// Whole runs under random keys: from the roll on the example data to the end
// of the program, through the in-memory console, with keys drawn from a
// seeded generator. Every run must end through Esc or a save, the points
// must add up at every key, and a sheet on disk must have a sheet's layout.
#include <cctype>
#include <filesystem>
#include <numeric>
#include <random>

#include "app/program.h"
#include "screens/prerequisite.h"
#include "random_keys.h"
#include "test_support.h"

namespace ashcomb {
namespace {

constexpr long kRandomKeysPerRun = 500;
// After its random keys a run is steered to its end; this many more keys
// without an end is a run that cannot be left.
constexpr long kEndingKeys = 400;

struct RunDidNotEnd : std::runtime_error {
    explicit RunDidNotEnd(const Grid& shown)
        : std::runtime_error("the run did not end within its keys; the screen:\n" + picture(shown)) {}
    static std::string picture(const Grid& g) {
        std::string s;
        for (int r = 1; r <= kRows; ++r) s += test::trimmedRow(g, r) + "\n";
        return s;
    }
};

// Keys at random (tests/random_keys.h), then, once the run's random keys are
// spent, keys at random from those that leave every screen.
class RandomKeyHost : public Host {
public:
    RandomKeyHost(std::uint64_t seed, const Character& ch) : random_(seed), ch_(ch) {}

    void present(const Grid& grid, const CursorState&) override { shown = grid; }
    void playTone(double, double) override {}

    std::string nextKey(bool wait) override {
        if (!wait) return "";
        checkPoints();
        std::string k;
        if (served < kRandomKeysPerRun) {
            k = test::randomKey(random_);
        } else if (served < kRandomKeysPerRun + kEndingKeys) {
            k = test::leavingKey(random_);
        } else {
            throw RunDidNotEnd(shown);
        }
        ++served;
        last = k;
        return k;
    }

    // Whether the picture shown is the skill screen (its legend).
    bool onSkillScreen() const {
        return test::textAt(shown, 19, 41, 57) == "(V)iew Skill List";
    }

    long served = 0;
    long skillScreenKeys = 0;
    std::string last;
    Grid shown;

private:
    // The points held by the slots and the points left add up to the
    // career's points, and no budget but Spare ever grows past its start.
    void checkPoints() {
        if (onSkillScreen()) ++skillScreenKeys;
        int held = 0;
        for (int j = 1; j <= ch_.slotCount; ++j) held += ch_.skillSlots[static_cast<size_t>(j)].points;
        const int budget = std::accumulate(ch_.startingBudget.begin() + 1, ch_.startingBudget.end(), 0);
        ASSERT_LE(ch_.slotCount, kMaxSlots);
        ASSERT_EQ(held + budgetTotal(ch_), budget) << "at key " << served;
        for (int c = 1; c <= kCategories; ++c) {
            ASSERT_GE(ch_.pointsLeft[static_cast<size_t>(c)], 0) << "category " << c << " at key " << served;
            if (c != kSpare) {
                ASSERT_LE(ch_.pointsLeft[static_cast<size_t>(c)], ch_.startingBudget[static_cast<size_t>(c)])
                    << "category " << c << " at key " << served;
            }
        }
    }

    std::mt19937_64 random_;
    const Character& ch_;
};

std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// A number in the print format at the start of a 14-column zone.
std::string zone(int value) {
    std::string s = " " + std::to_string(value) + " ";
    s.resize(std::max<size_t>(s.size(), 14), ' ');
    return s;
}

// Whether `s` is Ful, Hlf and Qtr after the Att field, each padded as the
// sheet pads it: Ful ends in column 51 below 1000, Hlf and Qtr get one more
// blank below 10, and one blank ends the line.
bool ratedValues(const std::string& s) {
    size_t i = 0;
    auto run = [&](auto test) {
        size_t start = i;
        while (i < s.size() && test(s[i])) ++i;
        return s.substr(start, i - start);
    };
    auto blanks = [&] { return run([](char c) { return c == ' '; }).size(); };
    auto number = [&] {
        std::string d = run([](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        return d.empty() || d.size() > 4 ? -1 : std::stoi(d);
    };
    const size_t b1 = blanks();
    const int ful = number();
    const size_t b2 = blanks();
    const int hlf = number();
    const size_t b3 = blanks();
    const int qtr = number();
    const size_t last = blanks();
    return i == s.size() && ful >= 0 && hlf >= 0 && qtr >= 0 && last == 1 &&
           b1 == 2u + (ful < 100) + (ful < 10) && b2 == 4u + (hlf < 10) && b3 == 4u + (qtr < 10);
}

// The sheet read back: its lines in the layout of a sheet, with the
// character's attributes, career and skills where they belong.
void expectSheetLayout(const std::string& text, const Character& ch, const SkillTable& skills,
                       const CareerTable& careers, const NameLists& names) {
    const std::vector<std::string> lines = crlfLines(text);
    const size_t skillLines = static_cast<size_t>(ch.slotCount + (ch.slotCount > 0 ? (ch.slotCount - 1) / 5 : 0));
    ASSERT_EQ(lines.size(), ch.slotCount == 0 ? 18u : 24u + skillLines);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].substr(0, 11), "Character: ");
    EXPECT_EQ(lines[2], "Occupation Type: " + careers.career(ch.careerIndex).careerName);
    EXPECT_EQ(lines[3] + lines[4], "");
    EXPECT_EQ(lines[5], "Attribute Chart");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Attribute     Rating        Hlf           Qtr");
    EXPECT_EQ(lines[8], std::string(45, '-'));
    EXPECT_EQ(lines[14], std::string(45, '-'));
    for (int a = 1; a <= kAttributes; ++a) {
        const int r = ch.currentRating[static_cast<size_t>(a)];
        std::string name = names.attributeNames[static_cast<size_t>(a)];
        name.resize(14, ' ');
        std::string expected = name + zone(r) + zone((r + 1) / 2) + " " + std::to_string((r + 3) / 4) + " ";
        EXPECT_EQ(lines[static_cast<size_t>(a <= 5 ? 8 + a : 9 + a)], expected) << "attribute " << a;
    }
    EXPECT_EQ(lines[17], "");
    if (ch.slotCount == 0) return;
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[19], "Skill Chart");
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(lines[21], "#    Skill                    Lvl   Pts   Att   Ful   Hlf   Qtr");
    EXPECT_EQ(lines[22], std::string(63, '-'));
    EXPECT_EQ(lines.back(), "");
    size_t at = 23;
    for (int j = 1; j <= ch.slotCount; ++j, ++at) {
        if (j > 1 && (j - 1) % 5 == 0) {
            EXPECT_EQ(lines[at++], std::string(63, '-')) << "rule before slot " << j;
        }
        const SkillSlot& s = ch.skillSlots[static_cast<size_t>(j)];
        const std::string& line = lines[at];
        const SkillRecord& record = skills.record(s.skillIndex);
        ASSERT_GE(line.size(), 62u) << line;
        EXPECT_EQ(line.substr(0, 5), record.substr(0, 5));
        EXPECT_EQ(line.substr(5, 24), s.slotText);
        std::string points = std::to_string(s.points);
        EXPECT_EQ(line.substr(29, 13), "  " + std::to_string(s.level) + "  " + std::string(4 - points.size(), ' ') +
                                           points + "    ")
            << line;
        const std::string rest = line.substr(42);
        if (rest != " -     -     -     -") {
            const std::string field = rest.substr(0, 4);
            EXPECT_TRUE(field == record.substr(30, 4) || field == record.substr(35, 4)) << line;
            EXPECT_TRUE(ratedValues(rest.substr(4))) << line;
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[50])) && line[51] == ' ')
                << "Ful ends in column 51: " << line;
        }
    }
    EXPECT_EQ(at + 1, lines.size());
}

TEST(RandomRuns, EveryRunEndsThroughEscOrASaveWithThePointsConserved) {
    if (test::examplesDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    const SkillTable skills = loadSkillTable(test::examplesDir() / kSkillFile);
    const CareerTable exampleCareers = loadCareerTable(test::examplesDir() / kCareerFile);
    const NameLists names = fillNameLists();

    constexpr int kRuns = 600;
    std::mt19937_64 seeds(20261223);
    int saved = 0, leftWithEsc = 0;
    long skillScreenKeys = 0, keys = 0;
    for (int run = 0; run < kRuns; ++run) {
        const std::uint64_t seed = seeds();
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
        test::TempDir dir;  // where the sheet goes
        Character ch;
        ch.cursorRow = 1;
        ch.optionalRule = 'N';
        ch.freeChoice = 'N';
        CareerTable careers = exampleCareers;
        Random rolls(seed);
        RandomKeyHost host(seed, ch);
        Console console(host);
        Game game{console, ch, skills, careers, rolls, names};

        int status = -1;
        ASSERT_NO_THROW(status = runScreenFlow(game, State::roll));
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(status, 0);
        EXPECT_EQ(test::trimmedRow(host.shown, 2), "For Assistance and/or Snide Remarks:") << "the exit screen";
        skillScreenKeys += host.skillScreenKeys;
        keys += host.served;

        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files.push_back(entry.path());
        if (files.empty()) {
            EXPECT_EQ(host.last, "\x1b") << "a run without a sheet ends with Esc";
            ++leftWithEsc;
        } else {
            ASSERT_EQ(files.size(), 1u) << "one sheet and nothing else, such as a temporary file";
            EXPECT_EQ(host.last, "\r") << "a saved run ends with the Enter of the file name";
            expectSheetLayout(dir.read(files[0].filename()), ch, skills, careers, names);
            ++saved;
        }
        if (testing::Test::HasFailure()) return;
    }
    // The runs reach every way out and spend their time on the skill screen.
    EXPECT_GT(saved, kRuns / 10);
    EXPECT_GT(leftWithEsc, kRuns / 10);
    EXPECT_GT(skillScreenKeys, 10L * kRuns);
    RecordProperty("saved", saved);
    RecordProperty("leftWithEsc", leftWithEsc);
    RecordProperty("skillScreenKeys", static_cast<int>(skillScreenKeys));
    RecordProperty("keys", static_cast<int>(keys));
}

}  // namespace
}  // namespace ashcomb
