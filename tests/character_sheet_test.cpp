// The character sheet, byte for byte.
#include <sstream>
#include <vector>

#include "sheet/character_sheet.h"
#include "sheet_fixture.h"

namespace ashcomb {
namespace {

using test::SheetGame;
using test::RecordFields;

// Pins the written character sheet down to its blanks and line ends, so a shift of one column
// fails a test. A test sets ratings and skill slots on a SheetGame, writeSheet turns that state
// into a real file and reads the bytes back, and splitLines or skillPart cuts them up for
// comparison. Changes to the game must come before writeSheet, which takes the state as it is
// then. Columns named in comments count from 1 and string offsets from 0, so substr(42) starts at
// column 43.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Empty lines stay in the result as empty strings, so an index matches the position in the sheet.
// When the text ends with a line end, start finishes exactly at text.size(); anything left over
// fails the test and is not returned. Empty text gives an empty vector.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// The TempDir comes first because the writer gets a bare relative name, and dir.read must find the
// same file.
std::string writeSheet(SheetGame& f, const std::string& name = "Jo") {
    test::TempDir dir;
    {
        TextWriter out = TextWriter::openForWriting("sheet.txt");
        writeCharacterSheet(out, f.ch, f.skills, f.careers, f.names, name);
        // The file is closed, and the writer gone with its block, before the bytes are read back;
        // text still buffered could otherwise be missing.
        out.close();
    }
    return dir.read("sheet.txt");
}

// The skill lines of a sheet: those between the rule under the heading and
// the closing empty line.
std::vector<std::string> skillPart(const std::string& sheet) {
    std::vector<std::string> lines = splitLines(sheet);
    // The shortest sheet with a skill has 18 attribute lines, 5 heading lines, one skill line and
    // the closing empty line. This is an EXPECT because a fatal gtest assertion cannot stand in a
    // function that returns a value.
    EXPECT_GE(lines.size(), 25u);
    // Without this return, begin() + 23 could run past the end. The empty result then fails the
    // caller's own comparison.
    if (lines.size() < 25) return {};
    EXPECT_EQ(lines.back(), "");
    return std::vector<std::string>(lines.begin() + 23, lines.end() - 1);
}

// Halves and quarters round up: REF 45 gives 22.5, shown as 23, and 11.25, shown as 12. Numbers
// start in columns 16, 30 and 44 with one blank after the last, so the CON row, ending in a single
// digit, is one character shorter than the STR row.
const std::string kAttributePart =
    "\r\n"
    "Character: Jo\r\n"
    "Occupation Type: Soldier\r\n"
    "\r\n"
    "\r\n"
    "Attribute Chart\r\n"
    "\r\n"
    "Attribute     Rating        Hlf           Qtr\r\n"
    "---------------------------------------------\r\n"
    "STR            40            20            10 \r\n"
    "REF            45            23            12 \r\n"
    "INT            52            26            13 \r\n"
    "WIL            61            31            16 \r\n"
    "CON            33            17            9 \r\n"
    "---------------------------------------------\r\n"
    "MOV            43            22            11 \r\n"
    "DEX            49            25            13 \r\n"
    "\r\n";

// Without skill slots the sheet stops after the empty line under DEX; not even the Skill Chart
// heading is written.
TEST(CharacterSheet, NoSkillsIsEighteenLines) {
    SheetGame f;
    std::string sheet = writeSheet(f);
    EXPECT_EQ(sheet, kAttributePart);
    EXPECT_EQ(splitLines(sheet).size(), 18u);
}

TEST(CharacterSheet, EmptyNameAndThreeDigitRatings) {
    SheetGame f;
    // Ratings are indexed from 1 here: 1 is STR and 2 is REF. The gap after a number shrinks or
    // grows with its digits, 11 blanks after 100 and 13 after 7, which keeps Hlf starting in
    // column 30.
    f.ch.currentRating[1] = 100;
    f.ch.currentRating[2] = 7;
    std::vector<std::string> lines = splitLines(writeSheet(f, ""));
    EXPECT_EQ(lines[1], "Character: ");
    EXPECT_EQ(lines[9], "STR            100           50            25 ");
    EXPECT_EQ(lines[10], "REF            7             4             2 ");
}

TEST(CharacterSheet, WorkedExample) {
    SheetGame f;
    // REF 45 beats half of INT, 26, so Att shows REF. Level 2 at 5 a level adds 10 to each of 45,
    // 23 and 12, which gives 55, 33 and 22.
    int m2 = f.addRecord({.code = "M2", .name = "Carpentry", .first = "REF", .second = "hINT", .costs = "2/1/2"});
    f.addSlot(m2, 2, 4);
    std::string sheet = writeSheet(f);
    const std::string line = "M2   Carpentry" + std::string(15, ' ') + "  2" + std::string(5, ' ') + "4" +
                             std::string(4, ' ') + "REF " + std::string(3, ' ') + "55" + std::string(4, ' ') +
                             "33" + std::string(4, ' ') + "22 ";
    // Checks the hand-built line itself before it is used. It is one longer than the 63-dash rule
    // because a blank follows the Qtr value.
    ASSERT_EQ(line.size(), 64u);
    EXPECT_EQ(sheet, kAttributePart + joinLines({
                                          "",
                                          "Skill Chart",
                                          "",
                                          "#    Skill                    Lvl   Pts   Att   Ful   Hlf   Qtr",
                                          std::string(63, '-'),
                                          line,
                                          "",
                                      }));
}

// Empty fields and unknown codes end the same way: four dashes, with level and points still
// printed. No blank follows the last dash, and it stands in column 62, hence the size of 62
// against 64 for a line with numbers.
TEST(CharacterSheet, NoAttributeGivesDashes) {
    SheetGame f;
    int n = f.addRecord({.code = "G4", .name = "Etiquette", .first = "", .second = ""});
    int x = f.addRecord({.code = "G5", .name = "Haggling", .first = "XYZ", .second = "hFOO"});
    f.addSlot(n, 1, 3);
    f.addSlot(x, 0, 2);
    std::vector<std::string> skills = skillPart(writeSheet(f));
    ASSERT_EQ(skills.size(), 2u);
    EXPECT_EQ(skills[0], "G4   Etiquette                 1     3     -     -     -     -");
    EXPECT_EQ(skills[0].size(), 62u);
    EXPECT_EQ(skills[1], "G5   Haggling                  0     2     -     -     -     -");
}

// Level 0 adds nothing, so Ful is the chosen value itself. An h halves the attribute, rounding up,
// before the two fields are compared: hDEX counts as 25. The winning half is then treated as a
// full value and halved again, so hINT prints 26, 13 and 7.
TEST(CharacterSheet, AttributeFieldChoice) {
    // STR 40, REF 45, INT 52, WIL 61, CON 33, DEX 49.
    struct Case {
        const char* first;
        const char* second;
        const char* values;  // columns 43 to the end
    } cases[] = {
        {"hINT", "", "hINT   26    13     7 "},    // half INT: 26
        {"hSTR", "REF", "REF    45    23    12 "},  // 20 against 45: the second
        {"hWIL", "INT", "INT    52    26    13 "},  // 31 against 52: the second
        {"INT", "hDEX", "INT    52    26    13 "},  // 52 against 25: the first
        {"hINT", "hINT", "hINT   26    13     7 "},  // a tie: the first
        {"", "CON", "CON    33    17     9 "},
        {"MOV", "DEX", "DEX    49    25    13 "},
    };
    for (const Case& c : cases) {
        SheetGame f;
        int n = f.addRecord({.code = "S1", .name = "Survey", .first = c.first, .second = c.second});
        f.addSlot(n, 0, 2);
        std::vector<std::string> skills = skillPart(writeSheet(f));
        ASSERT_EQ(skills.size(), 1u);
        EXPECT_EQ(skills[0].substr(42), c.values) << c.first << "/" << c.second;
        EXPECT_EQ(skills[0].substr(0, 42), "S1   Survey                    0     2    ");
    }
}

TEST(CharacterSheet, EqualFieldValuesGiveTheFirstField) {
    // Two fields naming different attributes of the same value: the Att
    // column shows the first of them, whichever it is.
    struct Case {
        const char* first;
        const char* second;
        const char* values;  // columns 43 to the end
    } cases[] = {
        {"REF", "INT", "REF    45    23    12 "},   // REF 45, INT 45
        {"INT", "REF", "INT    45    23    12 "},
        {"hWIL", "REF", "hWIL   45    23    12 "},  // half of WIL 90, REF 45
        {"REF", "hWIL", "REF    45    23    12 "},
    };
    for (const Case& c : cases) {
        SheetGame f;
        // INT now equals REF, and half of 90 is exactly 45. Each pair is tried in both orders, so
        // a tie settled by attribute name, or in favour of the unhalved one, would fail.
        f.ch.currentRating[3] = 45;  // INT
        f.ch.currentRating[4] = 90;  // WIL
        int n = f.addRecord({.code = "S1", .name = "Survey", .first = c.first, .second = c.second});
        f.addSlot(n, 0, 2);
        std::vector<std::string> skills = skillPart(writeSheet(f));
        ASSERT_EQ(skills.size(), 1u);
        EXPECT_EQ(skills[0].substr(42), c.values) << c.first << "/" << c.second;
    }
}

// The level bonus is added after halving, the same amount in all three columns. With a blank step,
// level 3 adds 15 to 45, 23 and 12, giving 60, 38 and 27; halving the finished 60 would give 30
// instead. The record names no attribute, so REF comes from the fixture's defaults.
TEST(CharacterSheet, LevelStepOfTenForAnE) {
    struct Case {
        char step;
        int level;
        const char* values;
    } cases[] = {
        {'e', 3, "REF    75    53    42 "},  // 45 + 30, 23 + 30, 12 + 30
        {'e', 0, "REF    45    23    12 "},
        {' ', 3, "REF    60    38    27 "},
        {'E', 3, "REF    60    38    27 "},  // only a lower-case e
    };
    for (const Case& c : cases) {
        SheetGame f;
        int n = f.addRecord({.code = "C3", .name = "Pistol", .step = c.step});
        f.addSlot(n, c.level, 5);
        std::vector<std::string> skills = skillPart(writeSheet(f));
        ASSERT_EQ(skills.size(), 1u);
        EXPECT_EQ(skills[0].substr(42), c.values) << c.step << c.level;
    }
}

// In the last case 120, 60 and 30 each gain 50. Ful 170 still ends in column 51, but Hlf 110 fills
// columns 56 to 58 where two digits end in 57, so Qtr starts in 63 instead of 62.
TEST(CharacterSheet, PaddingOfSmallAndLargeValues) {
    struct Case {
        int rating;  // REF
        int level;
        int points;
        char step;
        const char* line;  // from column 30
    } cases[] = {
        // points of 10 and more start in column 37 and end in 38
        {45, 5, 12, ' ', "  5    12    REF    70    48    37 "},
        {45, 5, 10, ' ', "  5    10    REF    70    48    37 "},
        {45, 0, 9, ' ', "  0     9    REF    45    23    12 "},
        // a Ful of exactly 100 has no leading blank
        {75, 5, 10, ' ', "  5    10    REF   100    63    44 "},
        {74, 5, 10, ' ', "  5    10    REF    99    62    44 "},
        // single-digit values get their extra blanks
        {3, 0, 2, ' ', "  0     2    REF     3     2     1 "},
        // a Ful of 100 or more ends in column 51 all the same
        {79, 5, 20, 'e', "  5    20    REF   129    90    70 "},
        // a Hlf of 100 or more pushes the rest one column to the right
        {120, 5, 20, 'e', "  5    20    REF   170    110    80 "},
    };
    for (const Case& c : cases) {
        SheetGame f;
        f.ch.currentRating[2] = c.rating;
        int n = f.addRecord({.code = "C10", .name = "Rifle", .step = c.step});
        f.addSlot(n, c.level, c.points);
        std::vector<std::string> skills = skillPart(writeSheet(f));
        ASSERT_EQ(skills.size(), 1u);
        // The name starts in column 6 after a three-character code just as after a two-character
        // one.
        EXPECT_EQ(skills[0].substr(0, 29), "C10  Rifle                   ");
        EXPECT_EQ(skills[0].substr(29), c.line) << c.rating;
    }
}

// The counts sit on both sides of the multiples of five: 5 skills give no rule, 6 give one, 10
// still give one, and 11 give two.
TEST(CharacterSheet, RuleAfterEveryFifthSkillExceptTheLast) {
    const std::string rule(63, '-');
    for (int count : {4, 5, 6, 10, 11, 30}) {
        SheetGame f;
        int n = f.addRecord({.code = "L", .name = "Language", .first = "INT", .repeatable = 'y'});
        // One repeatable record fills all the slots, so the skill lines are identical and a
        // failure can only come from their number, their text or the place of the rules.
        for (int j = 0; j < count; ++j) f.addSlot(n, 1, 6);
        std::vector<std::string> lines = skillPart(writeSheet(f));
        std::vector<std::string> expected;
        for (int j = 1; j <= count; ++j) {
            // INT 52 at level 1 gives 52 + 5, 26 + 5 and 13 + 5.
            expected.push_back("L    Language                  1     6    INT    57    31    18 ");
            if (j % 5 == 0 && j < count) expected.push_back(rule);
        }
        EXPECT_EQ(lines, expected) << count << " skills";
    }
}

// The second attribute field and the step are absent from this record. Read as blanks, they leave
// STR unopposed and the level step at five: 40 + 5, 20 + 5 and 10 + 5.
TEST(CharacterSheet, ShortRecordReadsAsBlanks) {
    SheetGame f;
    int n = f.addRawRecord("M7   Welding                  STR");  // ends after its first field
    f.addSlot(n, 1, 3);
    std::vector<std::string> skills = skillPart(writeSheet(f));
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0], "M7   Welding                   1     3    STR    45    25    15 ");
}

}  // namespace
}  // namespace ashcomb
