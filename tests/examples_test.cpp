// The example data in examples/: the files follow the column layout exactly
// and hold something for every feature a newcomer may want to try.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include "data/career_table.h"
#include "checker/data_check.h"
#include "data/skill_table.h"
#include "test_support.h"

namespace ashcomb {
namespace {

using test::examplesDir;

// Binary mode keeps each CR LF as stored, which crLfLines depends on. A file that cannot be opened
// gives an empty string, not an error.
std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's lines, each checked to end in CR LF and to be plain text.
std::vector<std::string> crLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t cr = bytes.find('\r', start);
        EXPECT_NE(cr, std::string::npos) << "line " << lines.size() + 1 << " has no line end";
        if (cr == std::string::npos) break;
        EXPECT_EQ(bytes.substr(cr, 2), "\r\n") << "line " << lines.size() + 1;
        std::string line = bytes.substr(start, cr - start);
        for (unsigned char ch : line)
            EXPECT_TRUE(ch >= 32 && ch < 127) << "line " << lines.size() + 1 << " holds code " << int(ch);
        EXPECT_EQ(line.find(','), std::string::npos) << line;
        lines.push_back(line);
        start = cr + 2;
    }
    return lines;
}

// Each test gets its own freshly loaded pair of tables, so nothing carries over from one test to
// the next.
class Examples : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so no load is tried without a folder, and the
        // test body does not run.
        if (examplesDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
        skills = loadSkillTable((examplesDir() / "skills.dat").string());
        careers = loadCareerTable((examplesDir() / "careers.dat").string());
    }
    SkillTable skills;
    CareerTable careers;
};

// The cast is needed because isdigit is undefined for negative char values.
bool isCodeChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'z'); }

TEST_F(Examples, SkillRecordsFollowTheColumnLayout) {
    std::vector<std::string> lines = crLfLines(bytesOf(examplesDir() / "skills.dat"));
    // This must stop the test on a mismatch, because the loop indexes lines by record number.
    // Records count from 1 and lines from 0.
    ASSERT_EQ(static_cast<int>(lines.size()), skills.skillCount());
    std::set<std::string> codes;
    for (int n = 1; n <= skills.skillCount(); ++n) {
        const SkillRecord& r = skills.record(n);
        EXPECT_EQ(r, lines[static_cast<size_t>(n - 1)]) << "read as stored";
        EXPECT_GE(r.size(), 61u) << r;
        EXPECT_NE(categoryNumber(r), 0) << r;
        // The code: the letter, up to three digits or lower-case letters, blanks to column 5.
        std::string code = columns(r, 1, 4);
        // An all-blank field gives npos, and npos + 1 wraps to 0, so the code becomes empty
        // instead of the erase throwing.
        code.erase(code.find_last_not_of(' ') + 1);
        for (size_t i = 1; i < code.size(); ++i) EXPECT_TRUE(isCodeChar(code[i])) << r;
        // With the trimmed code "M2" this expects "M2" and three blanks. A code has at most four
        // characters, so column 5 must always be blank.
        EXPECT_EQ(columns(r, 1, 5), code + std::string(5 - code.size(), ' ')) << r;
        EXPECT_TRUE(codes.insert(code).second) << "code used twice: " << code;
        EXPECT_EQ(skills.findByCode(code), n) << r;
        // These columns separate the name (6-29), the two attribute fields (31-34 and 36-39) and
        // the digit in column 41.
        for (int c : {30, 35, 40}) EXPECT_EQ(column(r, c), ' ') << r << " column " << c;
        // Attribute fields name an attribute or are blank.
        for (int first : {31, 36}) {
            std::string field = columns(r, first, first + 3);
            if (field != "    ") {
                EXPECT_NE(attributeField(r, first).attribute, 0) << r;
            }
        }
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(column(r, 41)))) << r;
        // Prerequisites are written exactly as the columns 1-4 of a record.
        for (int first : {51, 56}) {
            std::string prereq = columns(r, first, first + 3);
            if (prereq == "    ") continue;
            bool found = false;
            // The padding blanks are compared too, and the whole table is searched, so a
            // prerequisite may stand before or after the record that names it.
            for (const auto& other : skills.records) found = found || columns(other, 1, 4) == prereq;
            EXPECT_TRUE(found) << "prerequisite \"" << prereq << "\" of " << r;
        }
        // A single prerequisite belongs in the first field; the second may be filled only when the
        // first is.
        EXPECT_FALSE(column(r, 51) == ' ' && column(r, 56) != ' ') << r;
        // Repeatable names leave room for ": " and a detail.
        if (isRepeatable(r)) {
            // The name has 24 columns, so 14 used leave ten: two for ": " and eight for the
            // detail.
            EXPECT_LE(columns(r, 6, 29).find_last_not_of(' ') + 1, 14u) << r;
        }
    }
}

TEST_F(Examples, SkillsCoverEveryFeature) {
    // Indexed directly by category number 1 to 6; slot 0 would take records whose category is not
    // recognised.
    int perCategory[7] = {};
    int repeatableOthers = 0, subskills = 0, halfFields = 0, tenPerLevel = 0, onePrereq = 0, twoPrereqs = 0,
        maxZero = 0, maxThree = 0, twoDigitHighCost = 0;
    for (const auto& r : skills.records) {
        ++perCategory[categoryNumber(r)];
        std::string code = columns(r, 1, 4);
        code.erase(code.find_last_not_of(' ') + 1);
        // The language record "L" is repeatable as well, but is left out here because it has
        // checks of its own below.
        if (isRepeatable(r) && code != "L") ++repeatableOthers;
        if (code.size() > 1 && code.back() >= 'a' && code.back() <= 'z') ++subskills;
        if (attributeField(r, 31).half || attributeField(r, 36).half) ++halfFields;
        if (levelStep(r) == 10) ++tenPerLevel;
        bool first = column(r, 51) != ' ', second = column(r, 56) != ' ';
        if (first && !second) ++onePrereq;
        if (first && second) ++twoPrereqs;
        if (maxLevel(r) == 0) ++maxZero;
        if (maxLevel(r) == 3) ++maxThree;
        if (isDigitAt(r, 46)) ++twoDigitHighCost;
    }
    for (int c = 1; c <= 6; ++c) EXPECT_GT(perCategory[c], 0) << "category " << c;
    EXPECT_EQ(perCategory[6], 1) << "one language record";
    // The end of the range is exclusive, so this looks at categories 1 to 5 and leaves out the
    // language category.
    EXPECT_GT(*std::max_element(perCategory + 1, perCategory + 6), 15) << "a category that needs two pages";
    EXPECT_GE(repeatableOthers, 2);
    EXPECT_GE(subskills, 2);
    EXPECT_GE(halfFields, 2);
    EXPECT_GE(tenPerLevel, 2);
    EXPECT_GE(onePrereq, 2);
    EXPECT_GE(twoPrereqs, 2);
    EXPECT_GE(maxZero, 1);
    EXPECT_GE(maxThree, 1);
    EXPECT_GE(twoDigitHighCost, 1);

    int language = skills.findByCode("L");
    // findByCode gives 0 for an unknown code, and record numbers start at 1, so the test must stop
    // here before using the result.
    ASSERT_NE(language, 0);
    EXPECT_EQ(columns(skills.record(language), 1, 5), "L    ");
    EXPECT_TRUE(isRepeatable(skills.record(language)));

    // The skill help names M2 as Carpentry; S15 exists only as subskills.
    int m2 = skills.findByCode("M2");
    ASSERT_NE(m2, 0);
    // The nine letters and 15 blanks fill all 24 name columns.
    EXPECT_EQ(columns(skills.record(m2), 6, 29), "Carpentry" + std::string(15, ' '));
    EXPECT_EQ(skills.findByCode("S15"), 0);
    EXPECT_NE(skills.findByCode("S15a"), 0);
}

TEST_F(Examples, CareersAndTheTypicalRun) {
    std::vector<std::string> lines = crLfLines(bytesOf(examplesDir() / "careers.dat"));
    // Each career takes eight lines of the file.
    EXPECT_EQ(static_cast<int>(lines.size()), 8 * careers.careerCount());
    ASSERT_GE(careers.careerCount(), 4);
    EXPECT_LE(careers.careerCount(), 9) << "every career can be chosen with one digit";
    int others = 0, fixed = 0;
    for (const auto& c : careers.careers) {
        int total = 0;
        // Slots count from 1; slot 1 holds the Mechanical points and slot 7 the Spare ones.
        for (int k = 1; k <= 7; ++k) total += c.careerPoints[static_cast<size_t>(k)];
        if (c.careerName == kOtherCareer) {
            ++others;
        } else {
            ++fixed;
            // Only careers with a fixed share-out must total 30; the kOtherCareer entry is exempt.
            EXPECT_EQ(total, 30) << c.careerName;
        }
    }
    EXPECT_EQ(others, 1);
    EXPECT_GE(fixed, 3);

    // Career 2 takes Carpentry to level 2 from its Mechanical points and Spare.
    const CareerRecord& second = careers.career(2);
    EXPECT_NE(second.careerName, kOtherCareer);
    int mechanical = second.careerPoints[1], spare = second.careerPoints[7];
    EXPECT_GT(mechanical, 0);
    const SkillRecord& carpentry = skills.record(skills.findByCode("M2"));
    EXPECT_GE(maxLevel(carpentry), 2);
    int cost = 0;
    // Reaching level 2 means paying for levels 0, 1 and 2, so three costs are added up.
    for (int level = 0; level <= 2; ++level) {
        LevelCost lc = levelCost(carpentry, level);
        // Every level must be charged to category 1, or comparing the sum with the Mechanical
        // points would mean nothing.
        EXPECT_EQ(lc.category, 1);
        cost += lc.cost;
    }
    EXPECT_GT(cost, 0);
    EXPECT_LE(cost, mechanical + spare);
}

TEST_F(Examples, TheDataCheckerFindsNothing) {
    // The checker is given the paths and not the fixture's tables; its formatted report becomes
    // the failure message.
    DataCheck check = checkDataFiles((examplesDir() / "skills.dat").string(), (examplesDir() / "careers.dat").string());
    EXPECT_EQ(check.exitStatus(), 0) << formatDataCheck(check);
}

}  // namespace
}  // namespace ashcomb
