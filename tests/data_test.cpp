// The skill and career tables on small fixture files, the record operations
// and the rounding helpers.
#include "character/character.h"
#include "files/file_failure.h"
#include "data/career_table.h"
#include "data/skill_table.h"
#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;

// A record laid out by columns: code (1-4), name (6-29), the two attribute
// fields (31-34, 36-39), the cost columns 41-50, the prerequisites 51-59 and
// the marks in 60 and 61.
std::string record(const std::string& code, const std::string& name, const std::string& att1 = "    ",
                   const std::string& att2 = "    ", const std::string& cost = "1/1/2     ",
                   const std::string& prereq = "         ", const std::string& marks = "--") {
    // Pads short text with blanks and silently cuts text that is too long, so each field starts at
    // its fixed column whatever the caller passes: 4+1+24+1+4+1+4+1+10+9+2 = 61. The default marks
    // "--" end the record in a non-blank, which lets it come back unchanged from a loader that
    // strips trailing blanks.
    auto fit = [](std::string s, size_t n) { s.resize(n, ' '); return s; };
    return fit(code, 4) + " " + fit(name, 24) + " " + fit(att1, 4) + " " + fit(att2, 4) + " " + fit(cost, 10) +
           fit(prereq, 9) + fit(marks, 2);
}

// The loader takes no path, so it depends on the directory set up by dir; dir has to stay alive
// until the load has finished. The table is returned by value and outlives the directory.
SkillTable skillsFrom(const std::string& content) {
    TempDir dir;
    dir.write("skills.dat", content);
    return loadSkillTable();
}

CareerTable careersFrom(const std::string& content) {
    TempDir dir;
    dir.write("careers.dat", content);
    return loadCareerTable();
}

// Takes a plain function pointer, so the lambdas passed in must have no captures. Only FileFailure
// is caught here; an exception of an unrelated type goes on to the test framework and fails the
// test there.
FileCause failureOf(void (*load)(), const std::string& file, const std::string& content) {
    TempDir dir;
    dir.write(file, content);
    try {
        load();
    } catch (const FileFailure& f) {
        return f.cause;
    }
    // FAIL() returns without a value and so cannot be used in a function that returns a FileCause;
    // ADD_FAILURE() marks the test failed and lets it go on to the return.
    ADD_FAILURE() << "no failure";
    // Needed only to give the function a result. The test has already failed by now, and no caller
    // in these tests expects this cause.
    return FileCause::deviceIoError;
}

TEST(RecordLayout, FixtureHelperIs61Columns) {
    std::string r = record("M2", "Carpentry", "REF", "hINT", "2/1/3", "M1   M3", "ye");
    EXPECT_EQ(r.size(), 61u);
    EXPECT_EQ(columns(r, 1, 5), "M2   ");
    EXPECT_EQ(columns(r, 6, 29), "Carpentry" + std::string(15, ' '));
    EXPECT_EQ(column(r, 41), '2');
    EXPECT_EQ(columns(r, 51, 59), "M1   M3  ");
    EXPECT_EQ(column(r, 60), 'y');
    EXPECT_EQ(column(r, 61), 'e');
}

// ---- loading skills.dat -------------------------------------------------------

TEST(LoadSkillTable, RecordCounts) {
    std::string a = record("M1", "Alpha"), b = record("M2", "Beta"), c = record("C1", "Gamma");
    // Records are items, not lines: a comma outside quotes ends one just as a line end does, and
    // the blank after it is dropped, so "Rope, knots" gives "knots". Quotes switch off both the
    // splitting and the trimming; the quoted case is 11 characters plus 50 blanks, a full 61
    // columns that must all survive.
    struct Case { const char* what; std::string content; std::vector<std::string> records; } cases[] = {
        {"three lines, the last without a line end", a + "\r\n" + b + "\r\n" + c, {a, b, c}},
        {"three lines with line ends", a + "\r\n" + b + "\r\n" + c + "\r\n", {a, b, c}},
        {"one more empty line is an empty fourth record", a + "\r\n" + b + "\r\n" + c + "\r\n\r\n", {a, b, c, ""}},
        {"a comma splits a line into two records", "M1   Rope, knots\r\n" + b + "\r\n", {"M1   Rope", "knots", b}},
        {"an indented line loses its leading blanks", "   " + a + "\r\n" + b + "\r\n", {a, b}},
        {"trailing blanks are removed", "M1   Short    \r\n", {"M1   Short"}},
        {"a quoted line keeps its trailing blanks", "\"M1   Quoted" + std::string(50, ' ') + "\"\r\n",
         {"M1   Quoted" + std::string(50, ' ')}},
        {"a single line without a line end", "M1   Only", {"M1   Only"}},
    };
    for (const auto& c : cases) {
        SkillTable t = skillsFrom(c.content);
        EXPECT_EQ(t.records, c.records) << c.what;
        EXPECT_EQ(t.skillCount(), static_cast<int>(c.records.size())) << c.what;
    }
}

TEST(LoadSkillTable, ThreeHundredRecordsAreTakenAndMoreRefused) {
    std::string content;
    // Codes run from G1 to G300, and the longest just fills the four code columns, so none is cut.
    for (int i = 1; i <= 300; ++i) content += record("G" + std::to_string(i), "Skill") + "\r\n";
    EXPECT_EQ(skillsFrom(content).skillCount(), 300);
    content += "\r\n";  // an empty line is a 301st record
    // Loads by hand instead of through failureOf, which hands back only a cause; here the text of
    // the refusal is checked, for the file name, the limit and a length of at most 80.
    TempDir dir;
    dir.write("skills.dat", content);
    try {
        loadSkillTable();
        FAIL() << "301 records loaded";
    } catch (const DataFileRefused& refused) {
        std::string message = refused.what();
        EXPECT_NE(message.find("skills.dat"), std::string::npos) << message;
        EXPECT_NE(message.find("300"), std::string::npos) << message;
        EXPECT_LE(message.size(), 80u) << message;
    }
}

TEST(LoadSkillTable, Failures) {
    auto load = [] { loadSkillTable(); };
    // Only other.dat is written, so skills.dat is missing from the directory.
    EXPECT_EQ(failureOf(load, "other.dat", "x"), FileCause::fileNotFound);
    // An empty skills.dat is a failure, whereas an empty careers.dat loads as a table with no
    // careers.
    EXPECT_EQ(failureOf(load, "skills.dat", ""), FileCause::inputPastEnd);
    // The byte 0x1A ends the input where it stands. As the first byte it hides the record behind
    // it, and the file fails just as an empty one does.
    EXPECT_EQ(failureOf(load, "skills.dat", "\x1a" "M1   text\r\n"), FileCause::inputPastEnd);
}

// ---- record operations --------------------------------------------------------

TEST(SkillTable, FindByCodeTakesTheLastMatch) {
    SkillTable t;
    // Positions count from 1 and 0 means not found, so "M1" gives 3, the later of its two records.
    // The empty string at position 5 still takes a position: without it "M2a" would be 5 instead
    // of 6.
    t.records = {record("M1", "First"), record("M2", "Carpentry"), record("M1", "Again"),
                 record("m3", "Lower case"), "", record("M2a", "Sub"), record("L", "Language"),
                 "M4  xColumn five not blank", "M5"};
    // A code must match in full, with case, and be followed by a blank or the end of the record.
    // "M2" therefore does not stop at "M2a", and "M4" fails because column 5 holds an x, while the
    // bare "M5" is found. An empty code finds nothing, although one record is empty.
    struct Case { const char* code; int found; } cases[] = {
        {"M1", 3}, {"M2", 2}, {"M2a", 6}, {"M3", 0}, {"m3", 4}, {"L", 7}, {"M4", 0}, {"M4x", 0},
        {"M5", 9}, {"", 0}, {"C1", 0}};
    for (auto c : cases) EXPECT_EQ(t.findByCode(c.code), c.found) << '"' << c.code << '"';
}

TEST(SkillTable, NumericValueOfColumns) {
    // Forty blanks put the first character of text in column 41. With an empty text the record
    // ends just before the columns asked for, which must read as 0.
    auto at41 = [](const std::string& text) { return std::string(40, ' ') + text; };
    // Leading blanks are skipped, then digits are taken up to the first other character or the
    // last column: "1x" gives 1, "x1" gives 0, and "99" read over one column gives 9. A minus sign
    // is no digit, so "-3" gives 0.
    struct Case { std::string r; int first, last, value; } cases[] = {
        {at41("7"), 41, 41, 7},     {at41("7/"), 41, 42, 7},   {at41("12"), 41, 42, 12},
        {at41(" "), 41, 41, 0},     {at41(""), 41, 41, 0},     {at41(" 7"), 41, 42, 7},
        {at41("x1"), 41, 42, 0},    {at41("1x"), 41, 42, 1},   {at41("99"), 41, 41, 9},
        {at41("-3"), 41, 42, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numericValue(c.r, c.first, c.last), c.value) << '"' << c.r.substr(40) << '"';
}

TEST(SkillTable, LevelCostAndMaxLevel) {
    // The three costs serve level 0, levels 1 to 3, and levels 4 and 5: "2/1/10" gives 2, then 1
    // three times, then 10 twice. A zero cost closes its levels and those above, so "3/2/-" stops
    // at 3 and "1/-/4" at 0 in spite of its last cost; a zero first cost closes nothing. The
    // language record has fixed costs, yet its highest level still comes from the columns, hence 0
    // when they are blank.
    struct Case {
        std::string r;
        std::array<int, 6> costs;
        int category;
        int maxLevel;
    } cases[] = {
        {record("M1", "Costs", "", "", "2/1/10"), {2, 1, 1, 1, 10, 10}, 1, 5},
        {record("C1", "Low only", "", "", "3/2/-"), {3, 2, 2, 2, 0, 0}, 2, 3},
        {record("S1", "Taken only", "", "", "1/-/4"), {1, 0, 0, 0, 4, 4}, 3, 0},
        {record("E1", "Blank costs", "", "", "    "), {0, 0, 0, 0, 0, 0}, 4, 0},
        {record("G1", "Two digits, one", "", "", "0/1/7"), {0, 1, 1, 1, 7, 7}, 5, 5},
        // The language record: fixed costs whatever its columns hold.
        {record("L", "Language", "", "", "9/9/99"), {4, 2, 2, 2, 2, 4}, 6, 5},
        {record("L", "Language", "", "", "    "), {4, 2, 2, 2, 2, 4}, 6, 0},
        // A record stored short: missing columns are blanks.
        {"M9   Short" + std::string(30, ' ') + "1/2", {1, 2, 2, 2, 0, 0}, 1, 3},
        {"M9   Shorter", {0, 0, 0, 0, 0, 0}, 1, 0},
        {"", {0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        for (int level = 0; level <= 5; ++level) {
            LevelCost lc = levelCost(c.r, level);
            EXPECT_EQ(lc.cost, c.costs[static_cast<size_t>(level)]) << c.r << " level " << level;
            // The category depends on the code alone and must be the same at every level.
            EXPECT_EQ(lc.category, c.category) << c.r;
        }
        EXPECT_EQ(maxLevel(c.r), c.maxLevel) << c.r;
    }
}

TEST(SkillTable, CategoryNumbers) {
    // The first letter decides, in upper case only; 0 stands for an unknown letter or an empty
    // record. The numbers follow the order of kLabels, and no code in these cases gives 7, the
    // place of Spare.
    struct Case { const char* r; int category; } cases[] = {
        {"M1", 1}, {"C1", 2}, {"S1", 3}, {"E1", 4}, {"G1", 5}, {"L", 6}, {"m1", 0}, {"X1", 0}, {"", 0}};
    for (auto c : cases) EXPECT_EQ(categoryNumber(c.r), c.category) << c.r;
}

TEST(SkillTable, AttributeFields) {
    // A lower-case h in the first column sets half and moves the name one column on, so "hREF" is
    // attribute 2, halved. Three letters are compared, with case: "STRx" still gives 1, but "HINT"
    // gives 0. The flag is set even when no name follows, as in "h" or "hXYZ", so half means
    // something only when attribute is not 0.
    struct Case { std::string att1, att2; int a1; bool h1; int a2; bool h2; } cases[] = {
        {"STR", "", 1, false, 0, false},   {"hREF", "INT", 2, true, 3, false}, {"WIL", "hCON", 4, false, 5, true},
        {"MOV", "DEX", 6, false, 7, false}, {"hDEX", "hMOV", 7, true, 6, true}, {"str", "HINT", 0, false, 0, false},
        {"", "", 0, false, 0, false},       {"h", "STRx", 0, true, 1, false},   {"ABC", "hXYZ", 0, false, 0, true},
    };
    for (const auto& c : cases) {
        std::string r = record("G1", "Fields", c.att1, c.att2);
        AttributeField f1 = attributeField(r, 31), f2 = attributeField(r, 36);
        EXPECT_EQ(f1.attribute, c.a1) << c.att1;
        EXPECT_EQ(f1.half, c.h1) << c.att1;
        EXPECT_EQ(f2.attribute, c.a2) << c.att2;
        EXPECT_EQ(f2.half, c.h2) << c.att2;
    }
    // A record that ends before its fields names no attribute.
    EXPECT_EQ(attributeField("G1   Short", 31).attribute, 0);
    // Ten characters and 20 blanks put "hST" in columns 31 to 33. The record ends after two of the
    // three letters, and a partial name must not match.
    EXPECT_EQ(attributeField("G1   Short" + std::string(20, ' ') + "hST", 31).attribute, 0);
}

TEST(SkillTable, Marks) {
    // The two marks are independent: a lower-case y in column 60 makes the skill repeatable, and a
    // lower-case e in column 61 raises the step from 5 to 10. Anything else, upper case included,
    // counts as unmarked.
    struct Case { std::string marks; bool repeatable; int step; } cases[] = {
        {"ye", true, 10}, {"--", false, 5}, {"Y-", false, 5}, {"-E", false, 5}, {" e", false, 10}};
    for (const auto& c : cases) {
        std::string r = record("G1", "Marks", "", "", "1/1/2", "", c.marks);
        EXPECT_EQ(isRepeatable(r), c.repeatable) << c.marks;
        EXPECT_EQ(levelStep(r), c.step) << c.marks;
    }
    EXPECT_FALSE(isRepeatable("G1   Short"));
    EXPECT_EQ(levelStep("G1   Short"), 5);
}

// ---- loading careers.dat ------------------------------------------------------

const char* const kLabels[] = {"Mechanical", "Combat", "Specialty", "Education", "General", "Language", "Spare"};

// Writes one career as eight lines, the name and seven values. The value at index c belongs to
// category c + 1, because the array counts from 0 and the categories from 1.
std::string careerLines(const std::string& name, std::array<int, 7> values) {
    std::string text = name + "\r\n";
    for (int c = 0; c < 7; ++c) text += std::string(kLabels[c]) + ": " + std::to_string(values[static_cast<size_t>(c)]) + "\r\n";
    return text;
}

std::array<int, 7> pointsOf(const CareerRecord& r) {
    std::array<int, 7> p{};
    // Shifts the points from slots 1 to 7 down to 0 to 6, so they compare directly with the array
    // given to careerLines. Slot 0 is left out and goes unchecked.
    for (int c = 1; c <= 7; ++c) p[static_cast<size_t>(c - 1)] = r.careerPoints[static_cast<size_t>(c)];
    return p;
}

TEST(ValueItem, Table) {
    // The number is read after the first colon, or from the start if there is none, so "a:b:5" and
    // "Combat 12" both meet a letter first and give 0. Reading stops at the first character that
    // is no digit, which turns 7.9 into 7. A plus sign is accepted and a minus gives 0. Values are
    // held at 999, even for a number too long for an int.
    struct Case { const char* item; int value; } cases[] = {
        {"Combat: 12", 12},      {"Combat:12", 12},       {"Combat: 12  ", 12},    {"12", 12},
        {"Combat 12", 0},        {"Combat: twelve", 0},   {"a:b:5", 0},            {"Spare: 7 points", 7},
        {"Spare: 7.9", 7},       {"Spare: 0.5", 0},       {"Spare: -4", 0},        {"Spare: +4", 4},
        {"Spare: 999", 999},     {"Spare: 1000", 999},    {"Spare: 99999999999999999999", 999},
        {"Spare:", 0},           {"", 0},                 {":  3", 3},
    };
    for (auto c : cases) EXPECT_EQ(valueItem(c.item), c.value) << '"' << c.item << '"';
}

TEST(LoadCareerTable, TwoCareersOnSixteenLines) {
    CareerTable t = careersFrom(careerLines("Millwright", {10, 1, 2, 5, 6, 0, 6}) +
                                careerLines("Other", {0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(t.careerCount(), 2);
    EXPECT_EQ(t.career(1).careerName, "Millwright");
    EXPECT_EQ(pointsOf(t.career(1)), (std::array<int, 7>{10, 1, 2, 5, 6, 0, 6}));
    // Ties the constant to the spelling "Other" in the data file; changing either one alone breaks
    // this.
    EXPECT_EQ(t.career(2).careerName, kOtherCareer);
}

TEST(LoadCareerTable, OneLineReadsLikeEightLines) {
    CareerTable lines = careersFrom(careerLines("Ferryman", {3, 2, 8, 1, 6, 4, 6}));
    CareerTable oneLine = careersFrom(
        "Ferryman,Mechanical: 3,Combat: 2,Specialty: 8,Education: 1,General: 6,Language: 4,Spare: 6\r\n");
    ASSERT_EQ(oneLine.careerCount(), 1);
    EXPECT_EQ(oneLine.career(1).careerName, lines.career(1).careerName);
    EXPECT_EQ(pointsOf(oneLine.career(1)), pointsOf(lines.career(1)));
}

TEST(LoadCareerTable, PositionNotLabelFixesTheCategory) {
    // The labels are deliberately wrong, repeated or absent. "Combat: 3" is the third value and so
    // counts for category 3, not for Combat, which is 2.
    CareerTable t = careersFrom("Odd\r\nSpare: 1\r\nSpare: 2\r\nCombat: 3\r\nx: 4\r\n5\r\n:6\r\nMechanical: 7\r\n");
    EXPECT_EQ(pointsOf(t.career(1)), (std::array<int, 7>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(LoadCareerTable, QuotedNameKeepsItsComma) {
    // Without the quotes the comma would make "Farrier" the first value, push the others back by
    // one and leave the 7 over as the name of a second career with no values.
    CareerTable t = careersFrom("\"Smith, Farrier\"\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
    ASSERT_EQ(t.careerCount(), 1);
    EXPECT_EQ(t.career(1).careerName, "Smith, Farrier");
}

TEST(LoadCareerTable, Endings) {
    std::string one = careerLines("Archivist", {0, 1, 3, 12, 4, 6, 4});
    // Takes off the final "\r\n", two characters.
    std::string noFinalLineEnd = one.substr(0, one.size() - 2);
    EXPECT_EQ(careersFrom(one).careerCount(), 1);
    EXPECT_EQ(careersFrom(noFinalLineEnd).careerCount(), 1);
    EXPECT_EQ(careersFrom("").careerCount(), 0);
    // A file holding nothing but a UTF-8 byte order mark counts as empty; the mark must not be
    // taken for a career name.
    EXPECT_EQ(careersFrom("\xEF\xBB\xBF").careerCount(), 0);

    auto load = [] { loadCareerTable(); };
    // The empty line is read as the name of a second career, whose seven values are then missing.
    EXPECT_EQ(failureOf(load, "careers.dat", one + "\r\n"), FileCause::inputPastEnd);  // an extra empty line
    EXPECT_EQ(failureOf(load, "careers.dat", "Cut short\r\nMechanical: 1\r\n"), FileCause::inputPastEnd);
    EXPECT_EQ(failureOf(load, "careers.dat", one + "Name only\r\n"), FileCause::inputPastEnd);
    EXPECT_EQ(failureOf(load, "skills.dat", one), FileCause::fileNotFound);
}

TEST(LoadCareerTable, TenCareersAreTakenAndMoreRefused) {
    std::string content;
    // Each career carries its own number as its first value, so the check on career 10 shows that
    // the last one landed in its own place.
    for (int i = 1; i <= 10; ++i) content += careerLines("Career " + std::to_string(i), {i, 0, 0, 0, 0, 0, 0});
    CareerTable ten = careersFrom(content);
    ASSERT_EQ(ten.careerCount(), 10);
    EXPECT_EQ(ten.career(10).careerPoints[1], 10);

    // What follows the tenth career is read as an eleventh: an empty line, or
    // a career cut short, runs out of input as it does after fewer careers.
    auto load = [] { loadCareerTable(); };
    EXPECT_EQ(failureOf(load, "careers.dat", content + "\r\n"), FileCause::inputPastEnd);
    EXPECT_EQ(failureOf(load, "careers.dat", content + "Eleven\r\nMechanical: 1\r\n"), FileCause::inputPastEnd);

    TempDir dir;
    // The eleventh career has to be complete to bring on the refusal; the shortened ones above end
    // in a FileFailure instead.
    dir.write("careers.dat", content + careerLines("Eleven", {1, 1, 1, 1, 1, 1, 1}));
    try {
        loadCareerTable();
        FAIL() << "11 careers loaded";
    } catch (const DataFileRefused& refused) {
        std::string message = refused.what();
        EXPECT_NE(message.find("careers.dat"), std::string::npos) << message;
        EXPECT_NE(message.find("10"), std::string::npos) << message;
        EXPECT_LE(message.size(), 80u) << message;
    }
}

TEST(LoadCareerTable, StartUpRefusesATableWithoutCareers) {
    std::string one = careerLines("Archivist", {0, 1, 3, 12, 4, 6, 4});
    TempDir dir;
    dir.write("careers.dat", one);
    EXPECT_EQ(loadUsableCareerTable().careerCount(), 1);
    // Replaces the file in the same directory. loadCareerTable accepts an empty file, so the
    // refusal expected next belongs to loadUsableCareerTable.
    dir.write("careers.dat", "");
    try {
        loadUsableCareerTable();
        FAIL() << "an empty table taken";
    } catch (const DataFileRefused& refused) {
        // Compares the whole text, so any change of wording must be made here too. EXPECT_EQ on
        // two C strings would compare their addresses.
        EXPECT_STREQ(refused.what(), "careers.dat holds no career; it needs at least one");
    }
}

// ---- the rounding helpers -------------------------------------------------------

TEST(Rounding, UpNeverToNearest) {
    // An odd sum goes up: 20 and 79 make 99, half of which is 49.5, giving 50.
    struct Avg { int a, b, result; } averages[] = {
        {40, 41, 41}, {40, 40, 40}, {0, 0, 0}, {0, 1, 1}, {79, 79, 79}, {20, 79, 50}};
    for (auto c : averages) EXPECT_EQ(averageUp(c.a, c.b), c.result) << c.a << ", " << c.b;
    // Up means towards the larger number, not away from zero: half of -3 is -1.5 and gives -1, and
    // its quarter, -0.75, gives 0. For 5 the quarter is 1.25 and gives 2, where rounding to
    // nearest would give 1.
    struct One { int x, half, quarter; } ones[] = {
        {45, 23, 12}, {44, 22, 11}, {0, 0, 0}, {1, 1, 1}, {4, 2, 1}, {5, 3, 2}, {100, 50, 25}, {-3, -1, 0}};
    for (auto c : ones) {
        EXPECT_EQ(halfUp(c.x), c.half) << c.x;
        EXPECT_EQ(quarterUp(c.x), c.quarter) << c.x;
    }
}

TEST(NameLists, InTheGamesOrder) {
    // Slot 0 is empty so that the numbers from attributeField and categoryNumber, which use 0 for
    // none, can index these lists directly. Reordering a list would attach wrong names to those
    // numbers.
    NameLists n = fillNameLists();
    EXPECT_EQ(n.attributeNames, (std::array<std::string, 8>{"", "STR", "REF", "INT", "WIL", "CON", "MOV", "DEX"}));
    EXPECT_EQ(n.categoryNames, (std::array<std::string, 8>{"", "Mechanical", "Combat", "Specialty", "Education",
                                                           "General", "Language", "Spare"}));
}

TEST(CharacterRecord, StartsEmpty) {
    // Declared without braces on purpose of the check: the values below must come from the type
    // itself, not from zeroing by the caller. The row starts at 1, while careerIndex starts at 0,
    // which is no position in a table whose careers count from 1.
    Character c;
    EXPECT_EQ(c.cursorRow, 1);
    EXPECT_EQ(c.freeChoice, 'N');
    EXPECT_EQ(c.optionalRule, 'N');
    EXPECT_EQ(c.slotCount, 0);
    EXPECT_EQ(c.careerIndex, 0);
    EXPECT_EQ(c.pointsUsed, 0);
    for (int v : c.pointsLeft) EXPECT_EQ(v, 0);
    for (int v : c.currentRating) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace ashcomb
