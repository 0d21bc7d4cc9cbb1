// The data checker on the example files as today's editors save them: each
// case gives its one right finding first, with the count of findings, their
// rules and the exit status. Then every named rule, each expected by name
// on a file that breaks it, so that a finding filed under another rule
// fails.
#include <algorithm>
#include <set>

#include "checker/data_check.h"
#include "checker/file_rules.h"
#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;

using test::readExample;

// Returns a copy of the text with from exchanged for to, at the first match alone when all is
// false. A pattern that does not occur records a failure but does not end the test: the text comes
// back unchanged, and the failure names the pattern, so a changed example file shows up here
// before the later expectations go wrong.
std::string replaced(std::string text, const std::string& from, const std::string& to, bool all = true) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The search resumes behind the inserted text, not inside it. Replacing "Millwright" with
    // "\r\nMillwright" would otherwise find its own result again and loop forever.
    for (; at != std::string::npos; at = all ? text.find(from, at + to.size()) : std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The text as a Windows editor saves "Unicode": UTF-16, little-endian, each
// code page 437 byte as its character (the examples are ASCII).
std::string utf16(const std::string& text, bool mark) {
    // The mark goes out low byte first, FF FE, in the same order as the byte pairs below. Without
    // it, the NUL bytes are the only sign of the encoding, which the table tries for careers.dat.
    std::string out = mark ? "\xFF\xFE" : "";
    for (char c : text) {
        out += c;
        // The high byte of the pair is zero for an ASCII character, so "M1" becomes 4D 00 31 00.
        out += '\0';
    }
    return out;
}

std::string utf32(const std::string& text) {
    // The explicit length keeps the two NUL bytes of the mark. Built from the bare literal, the
    // string would end after FF FE, which is the mark of UTF-16.
    std::string out = std::string("\xFF\xFE\0\0", 4);
    // One byte of the character and three zero bytes make a little-endian unit of four, which is
    // right for ASCII text alone.
    for (char c : text) out += std::string(1, c) + std::string(3, '\0');
    return out;
}

// Lists the findings of one file for a failure message, in the order the checker gives them, which
// matters because the tests look at the first one. No findings give an empty string.
std::string describe(const FileCheck& fc) {
    std::string s;
    for (const Finding& f : fc.findings)
        s += "  " + std::to_string(f.line) + ":" + std::to_string(f.column) + " [" + f.rule + "] " + f.problem +
             "\n      fix: " + f.fix + "\n";
    return s;
}

// Writes both texts to a fresh temporary folder and checks them there. The files go by their bare
// names, so the expected texts in the tables can say skills.dat and careers.dat without a folder.
DataCheck checkPair(const std::string& skills, const std::string& careers) {
    TempDir dir;
    dir.write("skills.dat", skills);
    dir.write("careers.dat", careers);
    return checkDataFiles("skills.dat", "careers.dat");
}

// One edited pair of files and what the checker must say about the file that inCareers selects.
// The other file must come out without findings, so a case has to leave it as the example has it.
struct EditorCase {
    const char* what;
    std::string skills, careers;
    bool inCareers;               // the file the case is about; the other is clean
    // Both stay 0 in a case that expects no finding; they are not compared then.
    int line, column;             // of the first finding
    const char* problem;          // the first finding's problem, exactly
    // Searched for inside the fix, not compared whole, so a long command can be given by its
    // telling part.
    const char* fix;              // a part of its fix
    size_t findings;              // in that file
    // A set, so repeats collapse: four findings under two rules are written as two names, and the
    // count above tells how many there are.
    std::set<std::string> rules;  // of all its findings
    // Of the pair as a whole: 0 when there is no finding or only warnings, 1 for a problem, 2 when
    // the program stops on a file.
    int exitStatus;
};

// Runs each edited pair through the checker and holds the findings to the table: the set of rules,
// the count and the exit status first, then the place and wording of the first finding.
TEST(DataCheckEditors, TheExamplesAsEditorsSaveThem) {
    if (test::examplesDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    const std::string S = readExample("skills.dat");
    const std::string C = readExample("careers.dat");
    // Whole copies are appended, so no record is cut. The count of 33285 expected below is 628 x
    // 53 + 1: in 629 copies of the 53-line file, the records of 628 copies repeat a code, and the
    // stop at record 301 adds one.
    std::string big;
    while (big.size() < 2 * 1024 * 1024) big += S;
    const EditorCase cases[] = {
        {"skills.dat in UTF-16 with a byte-order mark",
         utf16(S, true),
         C,
         false,
         1,
         1,
         "the file is stored as UTF-16 (it begins with the byte-order mark FF FE), but the program reads one byte "
         "to a character, in code page 437: it reads every NUL byte as a character of its own",
         "convert the file to code page 437: iconv -f UTF-16 -t CP437 skills.dat > skills.dat.cp437 && mv "
         "skills.dat.cp437 skills.dat",
         1,
         {"encoding"},
         1},
        {"careers.dat in UTF-16 with a byte-order mark",
         S,
         utf16(C, true),
         true,
         1,
         1,
         "the file is stored as UTF-16 (it begins with the byte-order mark FF FE), but the program reads one byte "
         "to a character, in code page 437: it reads every NUL byte as a character of its own, and the program "
         "stops on it with \"Input past end of file\"",
         "iconv -f UTF-16 -t CP437 careers.dat",
         1,
         {"encoding"},
         2},
        {"careers.dat in UTF-16 without a byte-order mark",
         S,
         utf16(C, false),
         true,
         1,
         1,
         "the file is stored as UTF-16 (a NUL byte follows every character), but the program reads one byte to a "
         "character, in code page 437: it reads every NUL byte as a character of its own, and the program stops on "
         "it with \"Input past end of file\"",
         "iconv -f UTF-16LE -t CP437 careers.dat",
         1,
         {"encoding"},
         2},
        {"skills.dat in UTF-32",
         utf32(S),
         C,
         false,
         1,
         1,
         "the file is stored as UTF-32 (it begins with the byte-order mark FF FE 00 00), but the program reads one "
         "byte to a character, in code page 437: it reads every NUL byte as a character of its own",
         "iconv -f UTF-32 -t CP437 skills.dat",
         1,
         {"encoding"},
         1},
        {"a UTF-8 accent in a career name",
         S,
         replaced(C, "Ferryman", "F\xC3\xA4hrmann"),
         true,
         1,
         2,
         "1 line holds characters stored as UTF-8, such as '\xC3\xA4' in 'F\xC3\xA4hrmann': the program reads each "
         "of their bytes as a character of code page 437 and shows 'F\xE2\x94\x9C\xC3\xB1hrmann'",
         "save the file in code page 437, where '\xC3\xA4' is one character: iconv -f UTF-8 -t CP437 careers.dat > "
         "careers.dat.cp437 && mv careers.dat.cp437 careers.dat",
         1,
         {"multi-byte"},
         0},
        {"UTF-8 accents in two career names, with a byte-order mark",
         S,
         "\xEF\xBB\xBF" + replaced(replaced(C, "Ferryman", "F\xC3\xA4hrmann"), "Archivist", "Archiv\xC3\xA1r"),
         true,
         1,
         2,
         "2 lines hold characters stored as UTF-8, such as '\xC3\xA4' in 'F\xC3\xA4hrmann': the program reads each "
         "of their bytes as a character of code page 437 and shows 'F\xE2\x94\x9C\xC3\xB1hrmann'",
         "sed -i '1s/^\\xEF\\xBB\\xBF//' careers.dat && iconv -f UTF-8 -t CP437 careers.dat",
         1,
         {"multi-byte"},
         0},
        {"a UTF-8 accent in a skill name",
         replaced(S, "Carpentry ", "C\xC3\xA4rpentry"),
         C,
         false,
         2,
         7,
         "1 line holds characters stored as UTF-8, such as '\xC3\xA4' in 'C\xC3\xA4rpentry': the program reads each "
         "of their bytes as a character of code page 437 and shows 'C\xE2\x94\x9C\xC3\xB1rpentry', and counts each "
         "byte as a column, so the later columns of the record move",
         "iconv -f UTF-8 -t CP437 skills.dat",
         1,
         {"multi-byte"},
         1},
        {"a Latin-1 accent in a skill name",
         replaced(S, "Joinery", "Join\xE9ry"),
         C,
         false,
         3,
         10,
         "1 line holds codes that look like Latin-1 letters, such as the code 233 in 'Join\xCE\x98ry', which is "
         "'\xCE\x98' in code page 437, the program's, and '\xC3\xA9' in Latin-1",
         "if the file was saved as Latin-1, convert it: iconv -f LATIN1 -t CP437 skills.dat",
         1,
         {"latin-1"},
         0},
        {"a code page 437 accent in a skill name",
         replaced(S, "Joinery", "Join\x82ry"),
         C,
         false,
         0,
         0,
         "",
         "",
         0,
         {},
         0},
        {"skills.dat with LF line ends",
         replaced(S, "\r\n", "\n"),
         C,
         false,
         1,
         62,
         "all 53 lines end in a line feed alone, not in CR LF: the program reads the whole file as one record",
         "end every line in CR LF: sed -i 's/$/\\r/' skills.dat (or unix2dos skills.dat, from the package dos2unix)",
         1,
         {"line-ends"},
         1},
        {"careers.dat with LF line ends",
         S,
         replaced(C, "\r\n", "\n"),
         true,
         1,
         9,
         "all 48 lines end in a line feed alone, not in CR LF: the program reads the whole file as one item, and "
         "the program stops on it with \"Input past end of file\"",
         "sed -i 's/$/\\r/' careers.dat",
         1,
         {"line-ends"},
         2},
        {"careers.dat with CR line ends",
         S,
         replaced(C, "\r\n", "\r"),
         true,
         1,
         9,
         "all 48 lines end in a carriage return alone, not in CR LF",
         "end every line in CR LF: sed -i 's/\\r/\\r\\n/g' careers.dat",
         1,
         {"line-ends"},
         1},
        {"a tab after a code",
         replaced(S, "M2   Carpentry", "M2\tCarpentry"),
         C,
         false,
         2,
         3,
         "a tab in column 3 counts as one column, whatever the editor shows: the text after it stands 2 columns "
         "left of where it belongs, and every later column moves",
         "replace the tab with 3 blanks, so that the name begins in column 6",
         4,
         {"tab", "prerequisite"},
         1},
        {"an extra blank after a code",
         replaced(S, "M2   Carpentry", "M2    Carpentry"),
         C,
         false,
         2,
         7,
         "the name begins in column 7, not 6: a blank too many after the code moves every later column one place "
         "right",
         "delete 1 blank after the code, so that the name begins in column 6",
         1,
         {"name-column"},
         1},
        {"a mistyped code",
         replaced(S, "M2   Carpentry", "m2   Carpentry"),
         C,
         false,
         2,
         1,
         "'m' in column 1 is a lower-case category letter: the record is never listed and its code never found",
         "write the category letter in upper case: 'M'",
         4,
         {"category-letter", "prerequisite"},
         1},
        {"a slipped digit",
         S,
         replaced(C, "Mechanical: 3\r", "Mechanical: 13\r", false),
         true,
         1,
         1,
         "career 1's points total 40, where 4 of the file's 5 careers total 30",
         "check career 1's seven values (lines 2-8) for a slipped digit",
         1,
         {"career-total"},
         0},
        {"a missing item",
         S,
         replaced(C, "Specialty: 8\r\n", "", false),
         true,
         47,
         9,
         "the program stops here with \"Input past end of file\": the file ends inside career 6 (line 41), after "
         "its Language points, because the items moved one place at line 4",
         "see line 4",
         2,
         {"career-cut-short", "item-shift"},
         2},
        {"a 2 MB skills.dat",
         big,
         C,
         false,
         301,
         1,
         "the program stops here with \"skills.dat holds more than 300 skill records; the program takes at most "
         "300\": this is record 301",
         "keep at most 300 records",
         33285,
         {"too-many-records", "duplicate-code"},
         2},
    };
    for (const EditorCase& c : cases) {
        const DataCheck check = checkPair(c.skills, c.careers);
        const FileCheck& fc = c.inCareers ? check.careers : check.skills;
        // The untouched file is looked at as well, so that a slip in one file cannot raise a
        // finding in the other unnoticed.
        const FileCheck& other = c.inCareers ? check.skills : check.careers;
        EXPECT_TRUE(other.findings.empty()) << c.what << "\n" << describe(other);
        EXPECT_EQ(check.exitStatus(), c.exitStatus) << c.what;
        std::set<std::string> rules;
        // Gathers the rules over the whole list, so a stray finding under an unexpected rule fails
        // the case even when the first finding is right.
        for (const Finding& f : fc.findings) rules.insert(f.rule);
        EXPECT_EQ(rules, c.rules) << c.what << "\n" << describe(fc);
        EXPECT_EQ(fc.findings.size(), c.findings) << c.what << "\n" << describe(fc);
        // A case without rules is complete here: the count above has already held its findings to
        // 0, and there is no first finding to compare.
        if (c.rules.empty()) continue;
        // Guards the index below. A failure here leaves the whole test, so the cases after this
        // one do not run.
        ASSERT_FALSE(fc.findings.empty()) << c.what;
        const Finding& first = fc.findings[0];
        EXPECT_EQ(first.line, c.line) << c.what << "\n" << describe(fc);
        EXPECT_EQ(first.column, c.column) << c.what << "\n" << describe(fc);
        // Compared whole, unlike the fix, so a change to the wording of a message has to be made
        // in the table too.
        EXPECT_EQ(first.problem, c.problem) << c.what << "\n" << describe(fc);
        EXPECT_NE(first.fix.find(c.fix), std::string::npos) << c.what << "\n" << describe(fc);
        // Where the program stops, the stop is the first finding, whatever the cap on the printed findings.
        if (fc.stops()) {
            EXPECT_EQ(first.severity, Severity::stops) << c.what;
            // Position 0 means that the report opens with the stop, as in "careers.dat:47", ahead
            // of findings on earlier lines.
            EXPECT_EQ(formatDataCheck(check).find(fc.file + ":" + std::to_string(first.line)), 0u) << c.what;
        }
    }
}

// The prerequisites that name a mistyped code point to its record; one that
// is itself mistyped is told the code its record has.
TEST(DataCheckEditors, PrerequisitesPointToTheRecordsCode) {
    if (test::examplesDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    const std::string S = readExample("skills.dat");
    // The slip is in the code of the record itself, so the three records that ask for M2 no longer
    // find it.
    const FileCheck mistyped =
        checkPair(replaced(S, "M2   Carpentry", "m2   Carpentry"), readExample("careers.dat")).skills;
    // The loop below reads findings 1 to 3, so a shorter list has to end the test here.
    ASSERT_EQ(mistyped.findings.size(), 4u) << describe(mistyped);
    // Finding 0 is about the mistyped record itself; the three after it come from the
    // prerequisites. Their text quotes the field with its padding, 'M2  ', since it spans the four
    // columns 51-54.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(mistyped.findings[i].problem,
                  "the prerequisite 'M2  ' in columns 51-54 matches no record's code, because the code of line 2's "
                  "record, meant as 'M2', is mistyped");
        EXPECT_EQ(mistyped.findings[i].fix, "see line 2: mend that record's code to 'M2'");
    }
    // The record up to column 52, where its prerequisite ends: M2 stands in columns 51-52. It must
    // match the example character for character, or the replacement below finds nothing.
    const std::string joinery = "M3   Joinery                  REF  INT  2/2/4     M2";
    // The reverse case: the code M2 stands as it should and one prerequisite is written m2.
    // Cutting the last two characters and adding "m2" keeps the length, so no later column moves.
    const FileCheck wrongCase =
        checkPair(replaced(S, joinery, joinery.substr(0, joinery.size() - 2) + "m2"), readExample("careers.dat"))
            .skills;
    // One finding only: the record with the code is in order, so the prerequisite alone is
    // reported, with the line where the right code stands.
    ASSERT_EQ(wrongCase.findings.size(), 1u) << describe(wrongCase);
    EXPECT_EQ(wrongCase.findings[0].fix, "codes are case-sensitive: write 'M2' (line 2)");
}

// ---- every named rule ----------------------------------------------------------

struct RuleCase {
    const char* rule;
    std::string skills, careers;  // the file the case is about (the other is the example's)
    bool inCareers;
    int line;  // the finding's line (0 for the file as a whole)
};

// Ties each rule name to a file that breaks it and to the line of the finding, then compares the
// names used with the checker's own list. Other lines may hold findings of their own, as the table
// does not limit their number.
TEST(DataCheckEditors, EveryRuleIsExpectedByName) {
    if (test::examplesDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    const std::string S = readExample("skills.dat");
    const std::string C = readExample("careers.dat");
    // The first record of skills.dat, 61 characters long: code from column 1, name from 6,
    // attributes at 31 and 36, costs in 41-45, marks in 60 and 61. The cases below count on these
    // positions.
    const std::string rope = "M1   Rope and Rigging         STR  REF  1/1/2              --";
    auto ropeAs = [&](const std::string& line) { return replaced(S, rope, line, false); };
    // Overwrites the record from a 1-based column with text of the same length, so the columns
    // behind it stay in place. setRope(51, "C99") fills the blank columns 51-53 with a
    // prerequisite that no record carries.
    auto setRope = [&](int column, const std::string& text) {
        std::string line = rope;
        line.replace(static_cast<size_t>(column - 1), text.size(), text);
        return ropeAs(line);
    };
    std::string tooMany = S;
    while (tooMany.size() < 7 * S.size()) tooMany += S;
    std::string elevenCareers;
    for (int i = 0; i < 2; ++i) elevenCareers += C;
    const std::string oneLine =
        "Ferryman,Mechanical: 3,Combat: 2,Specialty: 8,Education: 1,General: 6,"
        "Language: 4,Spare: 6\r\n";
    const RuleCase cases[] = {
        {"encoding", utf16(S, true), "", false, 1},
        {"line-ends", replaced(S, rope + "\r\n", rope + "\n"), "", false, 1},
        {"end-of-text", S + "\x1A" + rope + "\r\n", "", false, 54},
        {"multi-byte", "", replaced(C, "Ferryman", "F\xC3\xA4hrmann"), true, 1},
        {"latin-1", "", replaced(C, "Ferryman", "F\xE4hrmann"), true, 1},
        {"name-too-long", "", replaced(C, "Ferryman", std::string(60, 'n')), true, 1},
        {"split-line", setRope(10, ","), "", false, 1},
        {"empty-record", replaced(S, rope + "\r\n", rope + "\r\n\r\n"), "", false, 2},
        {"unclosed-quote", ropeAs("\"" + rope), "", false, 1},
        {"indented", ropeAs("  " + rope), "", false, 1},
        {"tab", setRope(20, "\t"), "", false, 1},
        {"name-column", replaced(S, "M1   Rope", "M1    Rope"), "", false, 1},
        {"category-letter", setRope(1, "X"), "", false, 1},
        {"code", setRope(2, "A"), "", false, 1},
        {"column-5", setRope(5, "x"), "", false, 1},
        {"short-record", ropeAs(rope.substr(0, 45)), "", false, 1},
        {"attribute", setRope(31, "XYZ"), "", false, 1},
        {"costs", setRope(41, "x"), "", false, 1},
        {"prerequisite", setRope(51, "C99"), "", false, 1},
        {"mark-case", setRope(61, "E"), "", false, 1},
        {"duplicate-code", S + rope + "\r\n", "", false, 1},
        {"language-record", replaced(S, "L    Language                 INT       4/2/4              y-\r\n", ""), "",
         false, 0},
        {"no-record", std::string(), "", false, 0},
        {"too-many-records", tooMany, "", false, 301},
        {"missing-comma", "", replaced(oneLine, ",Education", " Education") + C, true, 1},
        {"extra-comma", "", replaced(oneLine, "Ferryman,", "Ferry,man,") + C, true, 1},
        {"split-item", "", replaced(C, "Ferryman", "Ferry,man"), true, 1},
        {"empty-line", "", replaced(C, "Millwright", "\r\nMillwright"), true, 9},
        {"item-shift", "", replaced(C, "Specialty: 8\r\n", ""), true, 4},
        {"other-name", "", replaced(C, "Other", "other"), true, 41},
        {"no-colon", "", replaced(C, "Combat: 2", "Combat 2"), true, 3},
        {"no-number", "", replaced(C, "Combat: 2", "Combat:"), true, 3},
        {"value-range", "", replaced(C, "Combat: 2", "Combat: 2.5"), true, 3},
        {"label-order", "", replaced(C, "Combat: 2\r\nSpecialty: 8", "Specialty: 8\r\nCombat: 2"), true, 3},
        {"career-total", "", replaced(C, "Mechanical: 3\r", "Mechanical: 13\r"), true, 1},
        {"no-career", "", "\r\n", true, 1},
        {"empty-line-at-end", "", C + "\r\n", true, 49},
        {"career-cut-short", "", C.substr(0, C.size() - 10), true, 47},
        {"too-many-careers", "", elevenCareers, true, 81},
    };
    std::set<std::string> expected;
    for (const RuleCase& c : cases) {
        expected.insert(c.rule);
        // The text that the case does not concern comes from the example, so its empty string in
        // the table is not written to disk.
        const DataCheck check = checkPair(c.inCareers ? S : c.skills, c.inCareers ? c.careers : C);
        const FileCheck& fc = c.inCareers ? check.careers : check.skills;
        // The first finding on the line is the rule's.
        auto onLine =
            std::find_if(fc.findings.begin(), fc.findings.end(), [&](const Finding& f) { return f.line == c.line; });
        // Must hold before the iterator is used below; the message lists what was found instead.
        ASSERT_NE(onLine, fc.findings.end()) << c.rule << " on line " << c.line << "\n" << describe(fc);
        EXPECT_EQ(onLine->rule, c.rule) << "on line " << c.line << "\n" << describe(fc);
    }
    // A file that cannot be read, and the program's stop without a rule that
    // tells its cause.
    {
        // The folder is new and holds no skills.dat yet, so the check meets a missing file.
        TempDir dir;
        const FileCheck missing = checkSkillFile("skills.dat");
        ASSERT_EQ(missing.findings.size(), 1u);
        EXPECT_EQ(missing.findings[0].rule, "cannot-read");
        // These two rules have no row in the table, so their names are added by hand; the
        // comparison at the end would miss them otherwise.
        expected.insert("cannot-read");

        dir.write("careers.dat", C);
        check::ScannedFile f;
        // An empty result means that the scan succeeded; a value would tell why the file could not
        // be read.
        ASSERT_FALSE(check::scanFile("careers.dat", f).has_value());
        FileCheck out;
        out.file = "careers.dat";
        // The reporter works on f and out, and what it reports is read back from out below.
        check::Reporter rep{f, out};
        // The verdict is made up by hand, since the file is the unchanged example: the stop has no
        // slip in the file to explain it, so it has to fall under the general rule.
        check::reportStop(rep, LoaderVerdict{true, "Input past end of file", FileCause::inputPastEnd}, {});
        ASSERT_EQ(out.findings.size(), 1u);
        EXPECT_EQ(out.findings[0].rule, "program-stops");
        EXPECT_EQ(out.findings[0].severity, Severity::stops);
        expected.insert("program-stops");
    }
    std::set<std::string> all;
    for (const RuleInfo& r : checkRules()) all.insert(r.name);
    // Equality works both ways: a rule added to the checker without a case fails here, and so does
    // a case whose rule has been renamed or dropped.
    EXPECT_EQ(expected, all) << "every rule needs a case here, and every case a rule";
}

}  // namespace
}  // namespace ashcomb
