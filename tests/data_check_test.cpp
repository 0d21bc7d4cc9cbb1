// The data-file checker: a clean pair of files passes, and each slip is
// found at its line and column.
#include "checker/data_check.h"

#include <algorithm>
#include <functional>

#include "checker/file_rules.h"

#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

// The path is built from the source folder, so the fixtures are found even after a test has moved
// to a temporary folder.
std::string fixturePath(const std::string& name) {
    return (test::sourceDir() / "tests/fixtures/check/clean" / name).string();
}

// Binary mode keeps each CR LF as the two bytes it is, which the tests of line ends depend on. A
// file that does not open gives an empty string, not an error.
std::string readFixture(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The clean file's lines, without their CR LF ends.
Lines cleanLines(const std::string& name) {
    // Splits at CR LF alone. Text behind the last CR LF would be dropped, so the fixture has to
    // end in one for its last line to count.
    std::string text = readFixture(name);
    Lines lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        // Steps over both bytes of the line end.
        start = end + 2;
    }
    return lines;
}

// The reverse of cleanLines: each line gets the end, the last one too. Passing "\n" gives the same
// lines as an editor with line feeds would save them.
std::string joined(const Lines& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& l : lines) text += l + end;
    return text;
}

// Column c (1-based) of a line replaced by text.
std::string withColumns(std::string line, int c, const std::string& text) {
    // A line too short for the text is filled up with blanks first, so the replacement below stays
    // inside it and the text lands in its column.
    if (line.size() < static_cast<size_t>(c - 1 + text.size()))
        line.resize(static_cast<size_t>(c - 1) + text.size(), ' ');
    // Overwrites as many characters as the text has and inserts none, so later columns keep their
    // places. Column 5 is index 4.
    line.replace(static_cast<size_t>(c - 1), text.size(), text);
    return line;
}

// Lists the findings for a failure message, so that a wrong count or order can be seen without
// running the checker by hand.
std::string describe(const FileCheck& fc) {
    std::string s;
    for (const Finding& f : fc.findings)
        s += "  " + std::to_string(f.line) + ":" + std::to_string(f.column) + " [" + f.rule + "] " + f.problem +
             " / " + f.fix + "\n";
    return s;
}

// Looks the name up in the checker's own list, which catches a finding filed under a misspelt
// rule.
bool isKnownRule(const std::string& name) {
    for (const RuleInfo& r : checkRules())
        if (r.name == name) return true;
    return false;
}

// What a test asks of one finding. Line and column are compared exactly, the two texts are
// searched for as parts, and the members with defaults may be left out.
struct Expected {
    int line;
    int column;
    const char* problem;   // a part of the problem's text
    // The empty default is found in any text, so a case without a fix sets no condition on it.
    const char* fix = "";  // a part of the fix's text
    const char* rule = "";  // the rule's name, when given
    bool stop = false;      // the program's stop: the file's first finding
};

// Compares one finding with what is expected. None of the checks ends the test, so one run shows
// every difference; what names the case.
void expectFinding(const FileCheck& fc, const Finding& f, const Expected& e, const std::string& what) {
    EXPECT_EQ(f.line, e.line) << what << "\n" << describe(fc);
    EXPECT_EQ(f.column, e.column) << what << "\n" << describe(fc);
    EXPECT_NE(f.problem.find(e.problem), std::string::npos) << what << "\n" << describe(fc);
    EXPECT_NE(f.fix.find(e.fix), std::string::npos) << what << "\n" << describe(fc);
    // An empty name means that the case does not care about the rule; the lookup at the end still
    // asks that it exists.
    if (*e.rule) {
        EXPECT_EQ(f.rule, e.rule) << what << "\n" << describe(fc);
    }
    // Works in one direction: a stop that is expected has to have this severity, while a case
    // without the flag does not test the severity.
    if (e.stop) {
        EXPECT_EQ(f.severity, Severity::stops) << what << "\n" << describe(fc);
    }
    EXPECT_TRUE(isKnownRule(f.rule)) << what << ": no rule '" << f.rule << "'";
}

// Exactly these findings: the stop first, then the rest in line order.
void expectFindings(const FileCheck& fc, std::vector<Expected> expected, const std::string& what) {
    // Brings the expected stops to the front and keeps the rest in order, so a table row can list
    // its findings by cause and still match the order of the checker. The list is taken by value
    // for this.
    std::stable_partition(expected.begin(), expected.end(), [](const Expected& e) { return e.stop; });
    // The loop below indexes both lists, so the sizes must agree. A failure leaves this helper
    // only, and the caller's table goes on with its next case.
    ASSERT_EQ(fc.findings.size(), expected.size()) << what << "\n" << describe(fc);
    for (size_t i = 0; i < expected.size(); ++i) expectFinding(fc, fc.findings[i], expected[i], what);
    EXPECT_FALSE(fc.unreadable) << what;
}

// For the common case of one slip and one finding. It fails on a second finding too, so it also
// proves that nothing is reported as a consequence of the slip.
void expectOnly(const FileCheck& fc, const Expected& e, const std::string& what) {
    expectFindings(fc, {e}, what);
}

// The finding where the program stops, in its own words.
Expected stopsAt(int line, int column, const char* why, const char* rule) {
    // The fix stays empty and so matches any; the last value marks the stop, which moves it to the
    // front and has its severity checked.
    return {line, column, why, "", rule, true};
}

// ---- the clean pair ---------------------------------------------------------

TEST(DataCheck, CleanFixturesHaveNoFindings) {
    // The base of the other tests: they spoil one place in these files, so a finding here would
    // turn up in them as well.
    DataCheck check = checkDataFiles(fixturePath("skills.dat"), fixturePath("careers.dat"));
    EXPECT_TRUE(check.skills.findings.empty()) << describe(check.skills);
    EXPECT_TRUE(check.careers.findings.empty()) << describe(check.careers);
    EXPECT_EQ(check.skills.records, 17);
    // Four careers on 25 lines: three of them take eight lines each, and one stands whole on a
    // single line.
    EXPECT_EQ(check.careers.records, 4);
    EXPECT_EQ(check.exitStatus(), 0);
}

// Departures from the plain form that must bring no finding: a last line without its CR LF, a
// UTF-8 byte-order mark, and a code 26 as the last byte.
TEST(DataCheck, CleanVariantsTheReaderTakes) {
    std::string skills = readFixture("skills.dat");
    std::string careers = readFixture("careers.dat");
    struct Case {
        const char* what;
        std::string skills, careers;
    } cases[] = {
        {"no line end after the last line", skills.substr(0, skills.size() - 2), careers.substr(0, careers.size() - 2)},
        {"a byte-order mark", "\xEF\xBB\xBF" + skills, "\xEF\xBB\xBF" + careers},
        {"a code 26 at the very end", skills + "\x1A", careers + "\x1A"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("skills.dat", c.skills);
        dir.write("careers.dat", c.careers);
        DataCheck check = checkDataFiles("skills.dat", "careers.dat");
        EXPECT_TRUE(check.skills.findings.empty()) << c.what << "\n" << describe(check.skills);
        EXPECT_TRUE(check.careers.findings.empty()) << c.what << "\n" << describe(check.careers);
        // The record count shows that the ending makes no difference: the last record still counts
        // without its CR LF, and the code 26 is not taken for an eighteenth.
        EXPECT_EQ(check.skills.records, 17) << c.what;
    }
}

// ---- skills.dat ---------------------------------------------------------------

// Lines of the clean skills.dat (1-based): 1 M1, 2 M2, 3 M2a, 4 M3, 5 C1,
// 6 C2, 7 C3 (needs C1), 8 S1, 9 S2, 10 E1, 11 E3 (needs E1 or M2), 12 E10,
// 13 G1, 14 G2, 15 G3, 16 G4 (quoted), 17 L.
struct SkillCase {
    const char* what;
    // Gets a fresh copy of the lines and may change, add or remove any of them.
    std::function<void(Lines&)> edit;
    Expected expected;
};

// Checks skills.dat alone. No careers.dat is written, so what comes back depends on this text
// only.
FileCheck checkSkillText(const std::string& text) {
    TempDir dir;
    dir.write("skills.dat", text);
    return checkSkillFile("skills.dat");
}

// Makes one slip at a time in the clean file and asks for exactly one finding, so a follow-up
// finding fails the case as well.
TEST(DataCheck, EachSkillSlipIsFoundWhereItIs) {
    auto set = [](int line, int c, std::string text) {
        // Captured by value, because the edit runs in the loop below, long after the call that
        // made it has returned.
        return [=](Lines& l) {
            l[static_cast<size_t>(line - 1)] = withColumns(l[static_cast<size_t>(line - 1)], c, text);
        };
    };
    const SkillCase cases[] = {
        {"an unquoted comma",
         set(2, 10, ","),
         {2, 10, "unquoted comma splits the line into 2 records", "double quotes"}},
        {"a leading quote without a closing one",
         [](Lines& l) { l[0] = "\"" + l[0]; },
         {1, 1, "begins with a double quote but has no closing one"}},
        {"text after the closing quote",
         [](Lines& l) { l[15] += " x"; },
         {16, 65, "text after the closing double quote is read as a record of its own"}},
        {"a record short of column 61", set(1, 61, " "), {1, 46, "the record ends at column 45", "column 61"}},
        {"a lower-case category letter", set(4, 1, "m"), {4, 1, "lower-case category letter", "'M'"}},
        {"no category letter", set(8, 1, "X"), {8, 1, "no category letter"}},
        {"column 5 not blank", set(10, 5, "x"), {10, 5, "column 5 holds 'x', not a blank", "name begins in column 6"}},
        {"a five-character code", set(3, 4, "bc"), {3, 5, "column 5 holds 'c'", "at most four characters"}},
        {"an upper-case letter in the code", set(3, 3, "A"), {3, 3, "upper-case 'A' in column 3", "write 'a'"}},
        {"a blank inside the code", set(3, 2, " 2"), {3, 3, "blank inside it", "without blanks"}},
        {"a character that cannot be typed", set(3, 3, "-"), {3, 3, "'-' in column 3 can never be typed"}},
        {"a second language record",
         [](Lines& l) { l.push_back(withColumns(l[16], 2, "2")); },
         {18, 2, "the language record 'L2' can never be chosen", "'L' alone"}},
        {"a code on two records",
         [](Lines& l) { l.push_back(l[0]); },
         {1, 1, "also on line 18: the program takes the later record (line 18)"}},
        {"a prerequisite no record carries",
         set(7, 51, "C9"),
         {7, 51, "prerequisite 'C9  ' in columns 51-54 matches no record"}},
        {"a prerequisite in the wrong case",
         set(7, 51, "c1"),
         {7, 51, "matches no record", "case-sensitive: write 'C1'"}},
        {"a second prerequisite no record carries",
         set(11, 56, "M7"),
         {11, 56, "prerequisite 'M7  ' in columns 56-59"}},
        {"a prerequisite one column right",
         set(7, 51, " C1"),
         {7, 51, "column 51 is blank, so the program takes no prerequisite"}},
        {"an attribute in lower case", set(5, 31, "Str"), {5, 31, "'Str ', which names no attribute", "write 'STR'"}},
        {"a capital half mark", set(2, 36, "HINT"), {2, 36, "'HINT', which names no attribute", "lower-case h"}},
        {"an attribute one column right",
         set(1, 31, " DEX"),
         {1, 31, "' DEX', which names no attribute", "one column left"}},
        {"no attribute at all", set(1, 31, "XYZ"), {1, 31, "'XYZ ', which names no attribute", "STR, REF"}},
        {"a letter after the attribute", set(1, 34, "x"), {1, 34, "column 34 holds 'x' after 'DEX'"}},
        {"a letter as the cost of taking",
         set(1, 41, "x"),
         {1, 41, "column 41 holds 'x', not a digit: taking the skill costs 0"}},
        {"the letter O for a zero",
         set(1, 43, "O"),
         {1, 43, "letter 'O', not a digit: the skill cannot rise above level 0", "digit 0"}},
        {"a letter in column 45", set(1, 45, "x"), {1, 45, "cannot rise above level 3"}},
        {"levels 4-5 priced, levels 1-3 not",
         set(1, 43, "-"),
         {1, 43, "column 43 holds '-', not a digit, so the skill cannot rise above level 0"}},
        {"the costs one column right", set(1, 41, " 1/1/2"), {1, 42, "look one column off", "columns 41"}},
        {"a capital Y for repeatable", set(14, 60, "Y"), {14, 60, "only a lower-case 'y'"}},
        {"a capital E for the level step", set(12, 61, "E"), {12, 61, "only a lower-case 'e'"}},
        {"a language record that is not repeatable",
         set(17, 60, " "),
         {17, 60, "can take only one language", "'y' in column 60"}},
        {"no language record", [](Lines& l) { l.pop_back(); }, {0, 0, "no record has the code 'L'"}},
        {"an empty line",
         [](Lines& l) { l.insert(l.begin() + 5, ""); },
         {6, 1, "empty line is read as an empty record"}},
        {"an empty line at the end",
         [](Lines& l) { l.push_back(""); },
         {18, 1, "empty line is read as an empty record"}},
        {"an indented line", [](Lines& l) { l[0] = "  " + l[0]; }, {1, 1, "begins with blanks or tabs"}},
        {"a tab", set(1, 20, "\t"), {1, 20, "a tab in column 20 counts as one column"}},
        {"a UTF-8 character", set(1, 7, "\xC3\xA9"), {1, 7, "characters stored as UTF-8, such as '\xC3\xA9'"}},
    };
    for (const SkillCase& c : cases) {
        // Read anew for each case, so that no slip carries over into the next.
        Lines lines = cleanLines("skills.dat");
        c.edit(lines);
        expectOnly(checkSkillText(joined(lines)), c.expected, c.what);
    }
}

// Only well-formed UTF-8 is a character of several bytes; other bytes above
// 127 are characters of the code page, one column each.
TEST(DataCheck, OnlyUtf8CharactersAreMultiByte) {
    // The length is compared with 0 alone: 0 marks bytes that must not be taken for UTF-8. E0 80
    // 80 spends three bytes on a value that fits in one, and ED A0 80 would be the surrogate D800;
    // UTF-8 allows neither. E2 94 lacks its third byte, since the x is an ordinary letter.
    struct Case { const char* what; std::string bytes; int length; } cases[] = {
        {"a character of four bytes", "\xF0\x9F\x98\x80", 4},
        {"a character of three bytes", "\xE2\x94\x80", 3},
        {"code page characters", "\x82\xE9", 0},
        {"a lead byte of no UTF-8", "\xF8\x80\x80", 0},
        {"an overlong form", "\xE0\x80\x80", 0},
        {"a surrogate", "\xED\xA0\x80", 0},
        {"a character cut short", "\xE2\x94x", 0},
    };
    for (const Case& c : cases) {
        Lines lines = cleanLines("skills.dat");
        // Column 7 lies inside the name, so the bytes disturb neither the code nor the start of
        // the name in column 6.
        lines[0] = withColumns(lines[0], 7, c.bytes);
        FileCheck fc = checkSkillText(joined(lines));
        if (c.length == 0) {
            // Other rules may still speak up about such bytes, so the list need not be empty; it
            // just must not hold this rule.
            for (const Finding& f : fc.findings) EXPECT_NE(f.rule, "multi-byte") << c.what << "\n" << describe(fc);
        } else {
            // Kept in a variable because the expectation holds a bare pointer into it, which has
            // to last through the call.
            const std::string such = "stored as UTF-8, such as '" + c.bytes + "'";
            expectOnly(fc, {1, 7, such.c_str(), "iconv -f UTF-8 -t CP437", "multi-byte"}, c.what);
        }
    }
}

// Spoils the line end at one place and checks both the finding and the number of records the
// program would read, which differs from one kind of slip to the next.
TEST(DataCheck, SkillLineEnds) {
    Lines lines = cleanLines("skills.dat");
    std::string clean = joined(lines);
    // Takes n from 1. The first search begins at 0 and each later one two bytes past the last
    // match, so n = 3 passes two line ends and returns the place of the third CR.
    auto endOfLine = [&](int n) {  // offset of the CR LF of line n
        size_t at = 0;
        for (int i = 0; i < n; ++i) at = clean.find("\r\n", i == 0 ? 0 : at + 2);
        return at;
    };
    struct Case {
        const char* what;
        std::string text;
        Expected expected;
        int records;
    } cases[] = {
        {"a line feed alone",
         std::string(clean).erase(endOfLine(3), 1),
         {3, 62, "line feed alone, not in CR LF: the program reads the next line into the same record", "unix2dos"},
         16},
        {"a carriage return alone",
         std::string(clean).erase(endOfLine(3) + 1, 1),
         {3, 62, "carriage return alone"},
         17},
        {"a doubled carriage return",
         std::string(clean).insert(endOfLine(3), "\r"),
         {3, 62, "two carriage returns before its line feed: the program reads an empty record after it"},
         18},
        {"text after a code 26", clean + "\x1A" + lines[0] + "\r\n", {18, 1, "character code 26"}, 17},
    };
    for (const Case& c : cases) {
        FileCheck fc = checkSkillText(c.text);
        expectOnly(fc, c.expected, c.what);
        EXPECT_EQ(fc.records, c.records) << c.what;
    }
}

// Line feeds alone on every line are one cause: one finding, and nothing
// that follows from it. Mixed line ends are reported line by line, the
// first few, then the rest counted.
TEST(DataCheck, AFileOfLineFeedsIsOneFindingAndMixedEndsAreCounted) {
    FileCheck fc = checkSkillText(joined(cleanLines("skills.dat"), "\n"));
    // Without a single CR in the text, the 17 lines make one long record.
    EXPECT_EQ(fc.records, 1);
    expectOnly(fc,
               {1, 62, "all 17 lines end in a line feed alone, not in CR LF: the program reads the whole file as one "
                       "record",
                "sed -i 's/$/\\r/' skills.dat (or unix2dos skills.dat, from the package dos2unix)", "line-ends"},
               "line feeds alone");

    Lines lines = cleanLines("skills.dat");
    std::string mixed = lines[0] + "\r\n" + joined(Lines(lines.begin() + 1, lines.end()), "\n");
    fc = checkSkillText(mixed);
    int lineEnds = 0;
    for (const Finding& f : fc.findings)
        if (f.problem.find("line feed alone") != std::string::npos) ++lineEnds;
    EXPECT_EQ(lineEnds, 5) << describe(fc);
    bool counted = false;
    for (const Finding& f : fc.findings)
        if (f.line == 7 && f.problem == "this and 10 more lines end in something other than CR LF" &&
            f.fix.find("sed -i 's/\\r*$/\\r/' skills.dat") != std::string::npos)
            counted = true;
    EXPECT_TRUE(counted) << describe(fc);
}

TEST(DataCheck, MoreThan300Records) {
    Lines lines = cleanLines("skills.dat");
    Lines more;
    // Overwrites columns 2-4, which gives the codes M100 to M400: 301 records, no two alike, so no
    // duplicate code adds a finding of its own.
    for (int n = 100; n <= 400; ++n) more.push_back(withColumns(lines[0], 2, std::to_string(n)));
    lines.insert(lines.begin(), more.begin(), more.end());
    FileCheck fc = checkSkillText(joined(lines));
    expectOnly(fc,
               {301, 1,
                "the program stops here with \"skills.dat holds more than 300 skill records; the program takes at "
                "most 300\": this is record 301",
                "at most 300", "too-many-records"},
               "318 records");
    // The record limit also sets a flag of its own, apart from the finding.
    EXPECT_TRUE(fc.refused);
}

// An empty file has no line to point to, so line and column are 0. The missing language record is
// not reported as well, since one cause gives one finding.
TEST(DataCheck, EmptySkillFile) {
    FileCheck fc = checkSkillText("");
    expectOnly(fc, {0, 0, "the program stops on it with \"Input past end of file\": the file holds no record", "",
                    "no-record"},
               "empty");
}

// ---- careers.dat ----------------------------------------------------------------

// Lines of the clean careers.dat: 1-8 Fighter, 9 the one-line career with a
// quoted name, 10-17 Scholar, 18-25 Other.
struct CareerCase {
    const char* what;
    std::function<void(Lines&)> edit;
    std::vector<Expected> expected;
};

// Checks careers.dat alone, without a skills.dat beside it.
FileCheck checkCareerText(const std::string& text) {
    TempDir dir;
    dir.write("careers.dat", text);
    return checkCareerFile("careers.dat");
}

// A break in the sequence of items moves every later item, so the clean file
// then ends inside a career: the program stops at its last line.
const Expected kStopsAt24 = stopsAt(24, 9, "\"Input past end of file\": the file ends inside career 4 (line 18)",
                                    "career-cut-short");
const Expected kStopsAt25 = stopsAt(25, 9, "\"Input past end of file\": the file ends inside career 5 (line 25)",
                                    "career-cut-short");
const Expected kStopsAt26 = stopsAt(26, 9, "\"Input past end of file\": the file ends inside career 5 (line 26)",
                                    "career-cut-short");

// Makes one slip at a time and expects the complete list of findings. Slips that keep the number
// of items give one finding; those that add or lose an item give the stop as well.
TEST(DataCheck, EachCareerSlipIsFoundWhereItIs) {
    // Replaces the whole line, unlike the helper of the same name for skills.dat, because items
    // are found by their order and not by columns.
    auto set = [](int line, std::string text) { return [=](Lines& l) { l[static_cast<size_t>(line - 1)] = text; }; };
    const CareerCase cases[] = {
        {"no colon",
         set(3, "Combat 12"),
         {{3, 1, "'Combat 12' (career 1's Combat points) has no colon, so it counts as 0", "", "no-colon"}}},
        {"no number", set(4, "Specialty:"), {{4, 1, "has no number after its colon", "", "no-number"}}},
        {"a word for the number", set(4, "Specialty: twelve"), {{4, 1, "has no number after its colon"}}},
        {"two colons", set(4, "Specialty: a: 5"), {{4, 1, "has no number after its colon"}}},
        {"a fraction",
         set(5, "Education: 2.5"),
         {{5, 1, "has a fraction, which the program drops: it counts as 2", "", "value-range"}}},
        {"a negative number", set(6, "General: -1"), {{6, 1, "is negative"}}},
        {"a number above 999", set(7, "Language: 1200"), {{7, 1, "is above 999"}}},
        {"two labels swapped",
         [](Lines& l) { std::swap(l[2], l[3]); },
         {{3, 1, "labelled 'Specialty' is career 1's second value item, so the program reads it as its Combat points",
           "", "label-order"}}},
        {"a missing line",
         [](Lines& l) { l.erase(l.begin() + 3); },
         {{4, 1, "labelled 'Education' stands where career 1's Specialty points belong: an item is missing", "",
           "item-shift"},
          stopsAt(24, 9, "the file ends inside career 4 (line 18), after its Language points, because the items "
                         "moved one place at line 4",
                  "career-cut-short")}},
        {"a line too many",
         [](Lines& l) { l.insert(l.begin() + 3, "Combat: 3"); },
         {{4, 1, "labelled 'Combat' stands where career 1's Specialty points belong: an item is extra"}, kStopsAt26}},
        {"a value where a name belongs",
         [](Lines& l) { l.insert(l.begin() + 8, "Spare: 3"); },
         {{9, 1, "'Spare: 3' is read as career 2's name, but it looks like a value item", "", "item-shift"},
          kStopsAt26}},
        {"a name where a value belongs",
         [](Lines& l) { l.erase(l.begin() + 7); },
         {{8, 1, "stands where career 1's Spare points belong, but it is no value item"}, kStopsAt24}},
        {"an empty line between careers",
         [](Lines& l) { l.insert(l.begin() + 8, ""); },
         {{9, 1, "an empty line is read as career 2's name, and every later item moves one place", "",
           "empty-line"},
          kStopsAt26}},
        {"an empty line after the last career",
         [](Lines& l) { l.push_back(""); },
         {stopsAt(26, 1, "\"Input past end of file\": the empty line 26 after the last career", "empty-line-at-end")}},
        {"an unquoted comma in a name",
         set(1, "Fighter, Brave"),
         {{1, 8, "this line holds 2 items, split at an unquoted comma", "", "split-item"}, kStopsAt25}},
        {"text after a closing quote",
         set(1, "\"Fighter\" Brave"),
         {{1, 11, "split after a closing double quote", "", "split-item"}, kStopsAt25}},
        {"a comma in a one-line career",
         [](Lines& l) { l[8] = "Thief, Cutpurse" + l[8].substr(17); },
         {{9, 6, "this line holds 9 items, more than whole careers of eight", "remove the comma", "extra-comma"},
          kStopsAt25}},
        {"a missing comma in a one-line career",
         [](Lines& l) {
             // Only the comma is overwritten, by a blank, so the line keeps its length while two
             // of its items run together.
             size_t at = l[8].find(",Education");
             l[8].replace(at, 1, " ");
         },
         {{9, 56, "'Specialty: 8 Education: 0' holds two value labels: a comma is missing before \"Education\"",
           "add a comma before \"Education\"", "missing-comma"},
          stopsAt(25, 9, "the file ends inside career 4 (line 19), after its Language points, because the items "
                         "moved one place at line 9",
                  "career-cut-short")}},
        {"two lines run together",
         [](Lines& l) {
             // The next line is appended first and removed afterwards; the other order would
             // append the wrong line. The second label then begins in column 14, behind the 12
             // characters of the first item and a blank.
             l[3] += " " + l[4];
             l.erase(l.begin() + 4);
         },
         {{4, 14, "'Specialty: 4 Education: 2' holds two value labels: a comma is missing before \"Education\", so every",
           "add a comma before \"Education\", or begin a new line there", "missing-comma"},
          stopsAt(24, 9, "the file ends inside career 4 (line 18), after its Language points, because the items "
                         "moved one place at line 4",
                  "career-cut-short")}},
        {"'Other' in the wrong case",
         set(18, "other"),
         {{18, 1, "'other' is not 'Other'", "write 'Other'", "other-name"}}},
        {"the file ends inside a career",
         [](Lines& l) { l.pop_back(); },
         {stopsAt(24, 12, "the file ends inside career 4 (line 18), after its Language points", "career-cut-short")}},
        {"eleven careers",
         [](Lines& l) {
             Lines copy = l;
             for (int i = 0; i < 2; ++i) l.insert(l.end(), copy.begin(), copy.end());
         },
         {stopsAt(60, 1,
                  "the program stops here with \"careers.dat holds more than 10 careers; the program takes at most "
                  "10\": this is career 11",
                  "too-many-careers")}},
    };
    for (const CareerCase& c : cases) {
        Lines lines = cleanLines("careers.dat");
        c.edit(lines);
        // The edited lines are joined with CR LF again, so the line ends add no finding of their
        // own.
        expectFindings(checkCareerText(joined(lines)), c.expected, c.what);
    }
}

// Two ways to hold no career, with different stops: an empty file fails for want of a career,
// while a single empty line is read as a name and the input runs out behind it.
TEST(DataCheck, CareerFilesWithoutCareers) {
    expectOnly(checkCareerText(""),
               stopsAt(0, 0, "the program stops on it with \"careers.dat holds no career; it needs at least one\"",
                       "no-career"),
               "empty");
    expectOnly(checkCareerText("\r\n"),
               stopsAt(1, 1, "\"Input past end of file\": the file holds only empty lines", "no-career"),
               "an empty line");
}

TEST(DataCheck, CareerLineFeedAlone) {
    Lines lines = cleanLines("careers.dat");
    std::string text = joined(lines);
    text.erase(text.find("\r\n"), 1);  // line 1 ends in LF alone
    FileCheck fc = checkCareerText(text);
    expectFindings(fc,
                   {{1, 8, "line feed alone, not in CR LF: the program reads the next line into the same item", "",
                     "line-ends"},
                    stopsAt(25, 9, "because the items moved one place at line 1", "career-cut-short")},
                   "line feed");
}

TEST(DataCheck, AMissingCommaIsCalledMissing) {
    // The second label begins in column 47, behind 46 characters. The text is 90 characters long,
    // so the stop stands in column 91. With one comma gone, the line holds seven of the eight
    // items a career needs.
    const std::string line =
        "Ferryman,Mechanical: 3,Combat: 2,Specialty: 8 Education: 1,General: 6,Language: 4,Spare: 6\r\n";
    expectFindings(checkCareerText(line),
                   {{1, 47, "the item 'Specialty: 8 Education: 1' holds two value labels: a comma is missing before "
                            "\"Education\", so the line holds 7 items",
                     "add a comma before \"Education\"", "missing-comma"},
                    stopsAt(1, 91, "the program stops here with \"Input past end of file\": the file ends inside "
                                   "career 1 (line 1)",
                            "career-cut-short")},
                   "the comma before Education");
    // A name and the first value without their comma.
    const std::string noFirstComma =
        "Ferryman Mechanical: 3,Combat: 2,Specialty: 8,Education: 1,General: 6,Language: 4,Spare: 6\r\n";
    expectFindings(checkCareerText(noFirstComma),
                   {{1, 10, "a comma is missing before \"Mechanical\"", "add a comma before \"Mechanical\"",
                     "missing-comma"},
                    stopsAt(1, 91, "\"Input past end of file\"", "career-cut-short")},
                   "the comma before Mechanical");
}

// The limit itself is allowed: ten careers pass without a finding. The empty line behind them then
// has to be reported for what it is and not as one career too many.
TEST(DataCheck, TenCareersAndAnEmptyLine) {
    Lines lines = cleanLines("careers.dat");  // 25 lines, four careers
    Lines ten;
    for (int i = 0; i < 2; ++i) ten.insert(ten.end(), lines.begin(), lines.end());
    // Two copies give eight careers on 50 lines. The ninth is the first career, and the tenth is
    // taken from behind the one-line career, which is left out, so the last line is 66.
    ten.insert(ten.end(), lines.begin(), lines.begin() + 8);
    ten.insert(ten.end(), lines.begin() + 9, lines.begin() + 17);  // ten careers on 66 lines
    FileCheck clean = checkCareerText(joined(ten));
    EXPECT_TRUE(clean.findings.empty()) << describe(clean);
    EXPECT_EQ(clean.records, 10);
    ten.push_back("");
    expectOnly(checkCareerText(joined(ten)),
               stopsAt(67, 1, "the program stops here with \"Input past end of file\": the empty line 67 after the "
                              "last career",
                       "empty-line-at-end"),
               "ten careers and an empty line");
}

TEST(DataCheck, NamesTooLongForTheScreens) {
    auto named = [](const std::string& name) {
        Lines lines = cleanLines("careers.dat");
        lines[0] = name;
        return checkCareerText(joined(lines));
    };
    // The longest name that fits. The heading starts in column 15 and has 17 characters before the
    // name, so the name begins in column 32, and 49 characters end in column 80.
    EXPECT_TRUE(named(std::string(49, 'n')).findings.empty());
    FileCheck sixty = named(std::string(60, 'n'));
    expectOnly(sixty,
               {1, 1, "career 1's name is 60 characters long: the heading \"Skill Points for \" and the name, from "
                      "column 15, leave room for 49",
                "at most 49 characters", "name-too-long"},
               "60 characters");
    EXPECT_EQ(sixty.findings[0].severity, Severity::warning);
    // The career list has room for 63 characters, so a name of 60 must not be reported for it.
    EXPECT_EQ(sixty.findings[0].problem.find("career list"), std::string::npos);
    // One character past the room in the list, so the finding now speaks of both places.
    expectOnly(named(std::string(64, 'n')), {1, 1, "and the career list, from column 18, for 63"}, "64 characters");

    // A repeatable skill: name, ": " and a detail share the 24 name columns.
    auto repeatable = [](const std::string& name) {
        Lines lines = cleanLines("skills.dat");
        // Fills the 24 name columns, 6 to 29, and pads with blanks so that nothing of the old name
        // shows through. The name must not be longer than 24, as the count of blanks is unsigned
        // and would wrap round.
        lines[13] = withColumns(lines[13], 6, name + std::string(24 - name.size(), ' '));  // G2, marked y
        return checkSkillText(joined(lines));
    };
    // With 21 letters and the two characters of ": ", one column is left for the detail. From 22
    // on there is none, so the warning begins there.
    EXPECT_TRUE(repeatable(std::string(21, 'r')).findings.empty());
    for (int length : {22, 23, 24}) {
        FileCheck fc = repeatable(std::string(static_cast<size_t>(length), 'r'));
        // Named so that the pointer in the expectation stays valid during the call.
        const std::string fills = "the repeatable skill's name fills " + std::to_string(length) + " of its 24 columns";
        expectOnly(fc, {14, 6, fills.c_str(), "at most 21 columns", "name-too-long"},
                   std::to_string(length) + " columns");
        // A long name is a warning and not a problem, so it does not raise the exit status.
        EXPECT_EQ(fc.findings[0].severity, Severity::warning);
    }
}

TEST(DataCheck, AdviceFitsTheCause) {
    using check::unreadableFix;
    // The folder is passed in, so the advice can be tested without an installed package.
    const CheckPlaces places{"/usr/share/doc/ashcomb/examples"};
    // Pairs a cause of failure with a part of the advice that it must bring.
    struct Case {
        FileCause cause;
        const char* fix;
    } cases[] = {
        {FileCause::fileNotFound,
         "run ashcomb --check in the folder that holds skills.dat and careers.dat, or copy the example data installed "
         "in /usr/share/doc/ashcomb/examples here: cp /usr/share/doc/ashcomb/examples/skills.dat ."},
        {FileCause::permissionDenied, "let your user read it: chmod a+r skills.dat as the file's owner"},
        {FileCause::deviceIoError, "check the disk"},
    };
    for (const Case& c : cases)
        EXPECT_NE(unreadableFix(c.cause, "skills.dat", places).find(c.fix), std::string::npos)
            << causeText(c.cause) << ": " << unreadableFix(c.cause, "skills.dat", places);
    // Without a known place, the place an install puts it.
    EXPECT_NE(unreadableFix(FileCause::fileNotFound, "careers.dat", {}).find(
                  "share/doc/ashcomb/examples under its install prefix"),
              std::string::npos);
}

// Guards the form of the rule list, which the report, the manual page and these tests all refer to
// by name.
TEST(DataCheck, EveryRuleHasANameAndASentence) {
    std::vector<RuleInfo> rules = checkRules();
    EXPECT_GE(rules.size(), 30u);
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_FALSE(rules[i].name.empty());
        // Allows lower-case letters, digits and hyphens alone, so a name can stand in brackets in
        // the report without any quoting.
        EXPECT_EQ(rules[i].name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos)
            << rules[i].name;
        EXPECT_EQ(rules[i].meaning.back(), '.') << rules[i].name;
        // Compares each name with those before it, which covers each pair once and keeps the names
        // unique.
        for (size_t k = 0; k < i; ++k) EXPECT_NE(rules[i].name, rules[k].name);
    }
}

// The manual page lists every rule under CHECKER RULES, its name and then
// the rule's own sentence.
TEST(DataCheck, TheManualPageExplainsEveryRule) {
    if (test::sourceDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    std::ifstream in(test::sourceDir() / "doc/ashcomb.6", std::ios::binary);
    std::string page(std::istreambuf_iterator<char>(in), {});
    size_t section = page.find("\n.SH CHECKER RULES\n");
    // Without this heading, the position below would be meaningless, so the test ends here.
    ASSERT_NE(section, std::string::npos);
    // The section reaches to the next heading. If it is the last one, the search gives npos, which
    // becomes 0 when 1 is added; the length then wraps to a huge number, and substr takes the rest
    // of the page.
    std::string rules = page.substr(section, page.find("\n.SH ", section + 1) + 1 - section);
    for (const RuleInfo& r : checkRules()) {
        std::string name;
        // The manual page writes a hyphen as \-, so the name is converted before the search:
        // name-column becomes name\-column.
        for (char c : r.name) name += c == '-' ? std::string("\\-") : std::string(1, c);
        // The match is exact down to the line breaks, so a sentence wrapped over two lines of the
        // page counts as missing.
        EXPECT_NE(rules.find(".TP\n.B " + name + "\n" + r.meaning + "\n"), std::string::npos)
            << r.name << ": " << r.meaning;
    }
}

// ---- reading, status and output -------------------------------------------------

TEST(DataCheck, AMissingFileCannotBeRead) {
    TempDir dir;
    // Only careers.dat is written; the check of skills.dat then fails to open its file while the
    // other is still read.
    dir.write("careers.dat", readFixture("careers.dat"));
    DataCheck check = checkDataFiles("skills.dat", "careers.dat");
    EXPECT_TRUE(check.skills.unreadable);
    ASSERT_EQ(check.skills.findings.size(), 1u);
    EXPECT_EQ(check.skills.findings[0].problem, "cannot be read: File not found");
    // A file that cannot be read counts as heavily as a stop.
    EXPECT_EQ(check.exitStatus(), 2);
}

// Builds the results by hand and needs no files, so it tests the rule for the exit status alone.
// The more serious of the two files decides, in whichever place it stands.
TEST(DataCheck, ExitStatus) {
    FileCheck clean{"a", false, 1, {}};
    // The finding gives no severity, and the default counts as a problem, since the expected
    // status is 1.
    FileCheck problem{"b", false, 1, {{"b", 1, 1, "p", "f", "column-5"}}};
    FileCheck warning{"b", false, 1, {{"b", 1, 1, "p", "f", "name-too-long", Severity::warning}}};
    FileCheck unreadable{"c", true, 0, {{"c", 0, 0, "cannot be read: File not found", "f", "cannot-read",
                                          Severity::stops}}};
    // The closing true sets a flag that the other results leave at its default.
    FileCheck refused{"d", false, 11, {{"d", 1, 1, "the program stops", "f", "too-many-careers", Severity::stops}},
                      true};
    EXPECT_EQ((DataCheck{clean, clean}.exitStatus()), 0);
    EXPECT_EQ((DataCheck{warning, clean}.exitStatus()), 0);
    EXPECT_EQ((DataCheck{clean, problem}.exitStatus()), 1);
    // A problem in one file does not hide that the other could not be read: 2 wins over 1.
    EXPECT_EQ((DataCheck{problem, unreadable}.exitStatus()), 2);
    EXPECT_EQ((DataCheck{clean, refused}.exitStatus()), 2);
}

TEST(DataCheck, OutputListsFindingsThenTheSummary) {
    TempDir dir;
    Lines lines = cleanLines("skills.dat");
    lines[5] = withColumns(lines[5], 5, "x");
    lines.pop_back();
    dir.write("skills.dat", joined(lines));
    dir.write("careers.dat", readFixture("careers.dat"));
    // The report is compared whole. A finding about the file as a whole comes first and is printed
    // without line and column; the fix follows indented, and one summary line for both files ends
    // the report.
    EXPECT_EQ(formatDataCheck(checkDataFiles("skills.dat", "careers.dat")),
              "skills.dat: no record has the code 'L': the L key of the skill screen only warns, and no character "
              "can take a language [language-record]\n"
              "    fix: add the language record: 'L' in column 1, blanks in columns 2-5, its name from column 6 and "
              "'y' in column 60\n"
              "skills.dat:6:5: column 5 holds 'x', not a blank: the record can never be chosen by its code [column-5]\n"
              "    fix: leave column 5 blank: the name begins in column 6\n"
              "skills.dat: 2 problems in 16 records; careers.dat: no problems in 4 careers.\n");
}

TEST(DataCheck, OutputOfAWarningAndAStop) {
    TempDir dir;
    dir.write("skills.dat", readFixture("skills.dat"));
    Lines careers = cleanLines("careers.dat");
    careers[0] = std::string(50, 'n');
    careers.push_back("");
    dir.write("careers.dat", joined(careers));
    DataCheck check = checkDataFiles("skills.dat", "careers.dat");
    EXPECT_EQ(formatDataCheck(check),
              "careers.dat:26:1: the program stops here with \"Input past end of file\": the empty line 26 after the "
              "last career is read as the name of one more career, which then runs out of input "
              "[empty-line-at-end]\n"
              "    fix: delete the empty lines after the last career\n"
              "careers.dat:1:1: warning: career 1's name is 50 characters long: the heading \"Skill Points for \" "
              "and the name, from column 15, leave room for 49 [name-too-long]\n"
              "    fix: shorten the name to at most 49 characters\n"
              "skills.dat: no problems in 17 records; careers.dat: 1 problem and 1 warning in 4 careers, and the "
              "program stops on it.\n");
    EXPECT_EQ(check.exitStatus(), 2);
    // Takes the empty line away again, so that the long name is the one slip left.
    careers.pop_back();
    dir.write("careers.dat", joined(careers));
    EXPECT_EQ(checkDataFiles("skills.dat", "careers.dat").exitStatus(), 0);  // a warning alone
}

// What the report quotes from outside, file names and items of the files,
// reaches the terminal with its control characters made visible.
TEST(DataCheck, OutputShowsControlCharactersVisibly) {
    // ESC [ 2 J would clear the terminal if it were printed as it is. The file name, the problem
    // and the fix each carry such a code. The literal with \x9b is split in two because the 2
    // behind it would otherwise be read as part of the hex escape.
    FileCheck skills{"in\x1b[2J/skills.dat", false, 1,
                     {{"in\x1b[2J/skills.dat", 2, 7, "the item '\x1b]0;owned\x07' names no attribute",
                       "write 'STR' for \x9b" "2J", "attribute"}}};
    // A carriage return in a name would let the rest of the line overwrite its beginning on the
    // screen.
    FileCheck careers{"careers\r.dat", false, 1, {}};
    // Each control byte comes out as \x and two hex digits, in the findings as well as in the
    // summary, while the text around it stays unchanged.
    EXPECT_EQ(formatDataCheck(DataCheck{skills, careers}),
              "in\\x1b[2J/skills.dat:2:7: the item '\\x1b]0;owned\\x07' names no attribute [attribute]\n"
              "    fix: write 'STR' for \\x9b2J\n"
              "in\\x1b[2J/skills.dat: 1 problem in 1 record; careers\\x0d.dat: no problems in 1 career.\n");
}

TEST(DataCheck, OutputOfACleanPairIsTheSummaryAlone) {
    TempDir dir;
    dir.write("skills.dat", readFixture("skills.dat"));
    dir.write("careers.dat", readFixture("careers.dat"));
    // With nothing to report, no heading or blank line comes before the summary.
    EXPECT_EQ(formatDataCheck(checkDataFiles("skills.dat", "careers.dat")),
              "skills.dat: no problems in 17 records; careers.dat: no problems in 4 careers.\n");
}

}  // namespace
}  // namespace ashcomb
