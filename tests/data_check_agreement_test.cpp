// The data checker and the program agree: on every mutation of the example
// data, the checker reports a stop exactly when the program's loader refuses
// the file, in the program's own words, and passes only what it takes.
#include <functional>

#include "checker/data_check.h"
#include "checker/loader_verdict.h"
#include "data/career_table.h"
#include "data/skill_table.h"
#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;

using test::readExample;

// Feeds the same bytes to the program's own loaders and to the data checker, and fails where their
// verdicts differ. Small helpers make damaged copies of the example files; expectPairAgreement
// writes a pair into a fresh folder, runs both loaders and then the checker there, and
// expectAgreement compares the outcome file by file. The table of mutations also records which
// file the loaders refuse, and the cuts after it test agreement alone. A last test covers files
// that cannot be opened. The findings are turned into text for the failure messages.
std::string describe(const FileCheck& fc) {
    std::string s;
    for (const Finding& f : fc.findings)
        s += "  " + std::to_string(f.line) + ":" + std::to_string(f.column) + " [" + f.rule + "] " + f.problem + "\n";
    return s;
}

// The checker's verdict on one file agrees with the loader's.
void expectAgreement(const FileCheck& fc, const LoaderVerdict& loader, const std::string& what) {
    // Counted besides fc.stops(), which only tells whether there is a stop: a refused file must
    // have exactly one, an accepted file none.
    int stops = 0;
    bool inTheProgramsWords = false;
    for (const Finding& f : fc.findings) {
        // Findings of other severities are passed over, so the checker may complain about a file
        // that the loader takes.
        if (f.severity != Severity::stops) continue;
        ++stops;
        EXPECT_EQ(f.file, fc.file) << what;
        // The loader's words stand in quotes within a longer problem, or, for a file that cannot
        // be read, after "cannot be read: " with nothing else. One finding that matches is enough.
        inTheProgramsWords = inTheProgramsWords || f.problem.find("\"" + loader.words + "\"") != std::string::npos ||
                             f.problem == "cannot be read: " + loader.words;
    }
    EXPECT_EQ(fc.stops(), loader.refuses) << what << "\n" << describe(fc);
    EXPECT_EQ(stops, loader.refuses ? 1 : 0) << what << "\n" << describe(fc);
    if (loader.refuses) {
        EXPECT_TRUE(inTheProgramsWords) << what << ": " << loader.words << "\n" << describe(fc);
    }
}

// Checks the pair in a fresh folder, as the program would read it there;
// returns the two loaders' verdicts.
std::pair<LoaderVerdict, LoaderVerdict> expectPairAgreement(const std::string& skills, const std::string& careers,
                                                            const std::string& what) {
    // Has to come before the loaders, which are given no path and read from the current folder,
    // and has to live until the checker is done.
    TempDir dir;
    dir.write("skills.dat", skills);
    dir.write("careers.dat", careers);
    LoaderVerdict s = loaderVerdict([] { loadSkillTable(); });
    LoaderVerdict c = loaderVerdict([] { loadUsableCareerTable(); });
    DataCheck check = checkDataFiles("skills.dat", "careers.dat");
    expectAgreement(check.skills, s, what + " (skills.dat)");
    expectAgreement(check.careers, c, what + " (careers.dat)");
    // Ties status 2 to a refusal in either file. Whether the status is 0 or 1 otherwise is not
    // tested here.
    EXPECT_EQ(check.exitStatus() == 2, s.refuses || c.refuses) << what;
    std::string report = formatDataCheck(check);
    // The formatted report is tested apart from the findings: it too must contain the words of
    // each loader that refused.
    for (const LoaderVerdict* v : {&s, &c}) {
        if (v->refuses) {
            EXPECT_NE(report.find(v->words), std::string::npos) << what << "\n" << report;
        }
    }
    return {s, c};
}

// Splits after CR LF only and keeps the line end with its line, so joining the parts gives the
// text back. "a\r\nb" gives "a\r\n" and "b"; a lone CR or LF does not split, and an empty text
// gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start + 2));
        start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// n counts from 0, so 3 takes out the fourth line. It must be below the number of lines, since
// erasing at the end is undefined.
std::string withoutLine(const std::string& text, size_t n) {
    std::vector<std::string> lines = linesOf(text);
    lines.erase(lines.begin() + static_cast<long>(n));
    std::string out;
    for (const std::string& l : lines) out += l;
    return out;
}

// Replaces every occurrence and goes on behind the inserted text, so a replacement that contains
// the searched text is not replaced again. The searched text must not be empty, or the loop would
// not end. When it is not found the text comes back unchanged, so a case built on a name such as
// "Ferryman" needs that name in the example data.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The example careers with the first one on one line, its items separated
// by commas.
std::string firstCareerOnOneLine(const std::string& careers) {
    std::vector<std::string> lines = linesOf(careers);
    std::string one;
    // Cuts the two characters of CR LF off each of the first eight lines and puts a comma between
    // the items, with one line end after the eighth. The text needs at least eight lines, each
    // ending in CR LF.
    for (size_t i = 0; i < 8; ++i) one += lines[i].substr(0, lines[i].size() - 2) + (i < 7 ? "," : "\r\n");
    std::string out = one;
    for (size_t i = 8; i < lines.size(); ++i) out += lines[i];
    return out;
}

// The text as a Windows editor saves "Unicode" (UTF-16, little-endian).
std::string utf16(const std::string& text, bool mark) {
    std::string out = mark ? "\xFF\xFE" : "";
    // Puts a zero byte after each character, which is right for ASCII text. The zero is added as a
    // char because the string literal "\0" would add nothing.
    for (char c : text) out += std::string(1, c) + '\0';
    return out;
}

TEST(DataCheckAgreement, MutationsOfTheExampleData) {
    if (test::examplesDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    const std::string skills = readExample("skills.dat");
    const std::string careers = readExample("careers.dat");
    ASSERT_FALSE(skills.empty());
    // An empty file must stop the test here: careerCount would be 0, and the loop that builds the
    // twelve careers would never end.
    ASSERT_FALSE(careers.empty());
    // Counts eight lines to a career, as the example file has them.
    const int careerCount = static_cast<int>(linesOf(careers).size()) / 8;

    std::string twelveCareers;
    // Repeats the whole file until there are at least twelve careers. With 5 in the file, three
    // copies give 15, and the step below cuts them to 12 careers, or 96 lines.
    for (int n = 0; n * careerCount < 12; ++n) twelveCareers += careers;
    twelveCareers = [&] {
        std::vector<std::string> lines = linesOf(twelveCareers);
        std::string out;
        for (size_t i = 0; i < 12 * 8; ++i) out += lines[i];
        return out;
    }();
    std::string tenCareers;
    {
        std::vector<std::string> lines = linesOf(twelveCareers);
        // The first 80 lines. Ten careers are expected to load and twelve to be refused.
        for (size_t i = 0; i < 10 * 8; ++i) tenCareers += lines[i];
    }
    std::string records301;
    for (int n = 0; static_cast<int>(linesOf(records301).size()) < 301; ++n) records301 += skills;
    {
        std::vector<std::string> lines = linesOf(records301);
        records301.clear();
        // Cut to exactly 301 lines, the last with its CR LF. The case of 300 records relies on
        // that: its rfind starts before this final line end, finds the one before it, and keeps
        // the text up to there.
        for (size_t i = 0; i < 301; ++i) records301 += lines[i];
    }
    const std::string oneLine = firstCareerOnOneLine(careers);

    struct Case {
        std::string what;
        // Both files are given whole, even when only one is changed. The UTF-8 case replaces
        // "Carpentry" together with the blank after it, because the changed letter takes two
        // bytes: ten bytes before and ten after, so the columns behind it do not move.
        std::string skills, careers;
        // Agreement alone would still hold if loader and checker changed together, so the expected
        // refusals are written down. The cases with code 26 at a half and a third of the file
        // depend on the length of the example data, and editing it can change their outcome.
        bool skillsRefused, careersRefused;  // what the loaders do, for the record
    } cases[] = {
        {"the example data", skills, careers, false, false},
        {"a removed skill line", withoutLine(skills, 3), careers, false, false},
        {"a removed career line", skills, withoutLine(careers, 4), false, true},
        {"a removed last career line", skills, withoutLine(careers, linesOf(careers).size() - 1), false, true},
        {"an added comma in a skill line", replaced(skills, "Carpentry", "Carp,entry"), careers, false, false},
        {"an added comma in a career name", skills, replaced(careers, "Ferryman", "Ferry,man"), false, true},
        {"a career on one line", skills, oneLine, false, false},
        {"a removed comma in a one-line career", skills, replaced(oneLine, ",Education", " Education"), false, true},
        {"an added comma in a one-line career", skills, replaced(oneLine, "Ferryman,", "Ferry,man,"), false, true},
        {"LF line ends", replaced(skills, "\r\n", "\n"), replaced(careers, "\r\n", "\n"), false, true},
        {"CR line ends", replaced(skills, "\r\n", "\r"), replaced(careers, "\r\n", "\r"), false, false},
        {"an empty line at the end", skills + "\r\n", careers + "\r\n", false, true},
        {"twelve careers", skills, twelveCareers, false, true},
        {"ten careers", skills, tenCareers, false, false},
        {"ten careers and an empty line", skills, tenCareers + "\r\n", false, true},
        {"301 records", records301, careers, true, false},
        {"300 records and an empty line",
         records301.substr(0, records301.rfind("\r\n", records301.size() - 3) + 2) + "\r\n", careers, true, false},
        {"code 26 in the middle", skills.substr(0, skills.size() / 2) + "\x1A" + skills.substr(skills.size() / 2),
         careers.substr(0, careers.size() / 2) + "\x1A" + careers.substr(careers.size() / 2), false, false},
        {"code 26 inside a career", skills,
         careers.substr(0, careers.size() / 3) + "\x1A" + careers.substr(careers.size() / 3), false, true},
        {"code 26 at the start", "\x1A" + skills, "\x1A" + careers, true, true},
        {"empty files", "", "", true, true},
        // as today's editors save them
        {"UTF-16 with a byte-order mark", utf16(skills, true), utf16(careers, true), false, true},
        {"UTF-16 without a byte-order mark", utf16(skills, false), utf16(careers, false), false, true},
        {"UTF-8 letters after a byte-order mark", "\xEF\xBB\xBF" + replaced(skills, "Carpentry ", "C\xC3\xA4rpentry"),
         "\xEF\xBB\xBF" + replaced(careers, "Ferryman", "F\xC3\xA4hrmann"), false, false},
        {"Latin-1 letters", replaced(skills, "Joinery", "Join\xE9ry"), replaced(careers, "Ferryman", "F\xE4hrmann"),
         false, false},
        {"a tab after a code", replaced(skills, "M2   Carpentry", "M2\tCarpentry"), careers, false, false},
        {"a blank too many after a code", replaced(skills, "M2   Carpentry", "M2    Carpentry"), careers, false, false},
        {"a mistyped code", replaced(skills, "M2   Carpentry", "m2   Carpentry"), careers, false, false},
        {"LF line ends and a slipped digit", replaced(skills, "\r\n", "\n"),
         replaced(replaced(careers, "Mechanical: 3\r", "Mechanical: 13\r"), "\r\n", "\n"), false, true},
    };
    for (const Case& c : cases) {
        auto [s, k] = expectPairAgreement(c.skills, c.careers, c.what);
        EXPECT_EQ(s.refuses, c.skillsRefused) << c.what << ": " << s.words;
        EXPECT_EQ(k.refuses, c.careersRefused) << c.what << ": " << k.words;
    }
    // A cut at a byte, all through both files.
    for (size_t at = 0; at <= careers.size(); at += 7)
        expectPairAgreement(skills, careers.substr(0, at), "careers.dat cut at byte " + std::to_string(at));
    // The cuts start with an empty file and go in steps, so not every byte is tried. The returned
    // verdicts are dropped, since only the agreement matters here. Each step writes both files and
    // runs both loaders, so a smaller step makes the test slower.
    for (size_t at = 0; at <= skills.size(); at += 61)
        expectPairAgreement(skills.substr(0, at), careers, "skills.dat cut at byte " + std::to_string(at));
}

// A file the program cannot open is a stop too, with advice that fits the
// cause.
TEST(DataCheckAgreement, FilesThatCannotBeRead) {
    TempDir dir;
    // A folder under the file's name exists but cannot be read as a file, which gives other words
    // than the missing careers.dat.
    std::filesystem::create_directory(dir.path() / "skills.dat");
    LoaderVerdict s = loaderVerdict([] { loadSkillTable(); });
    LoaderVerdict c = loaderVerdict([] { loadUsableCareerTable(); });
    DataCheck check =
        checkDataFiles("skills.dat", "careers.dat", CheckPlaces{"/opt/ashcomb/share/doc/ashcomb/examples"});
    expectAgreement(check.skills, s, "a folder named skills.dat");
    expectAgreement(check.careers, c, "no careers.dat");
    EXPECT_EQ(check.exitStatus(), 2);
    // Must hold before findings[0] is used below. It also shows that a file that cannot be read
    // gets this one finding and no others.
    ASSERT_EQ(check.skills.findings.size(), 1u);
    EXPECT_EQ(check.skills.findings[0].problem, "cannot be read: Path/File access error");
    EXPECT_NE(check.skills.findings[0].fix.find("skills.dat is a folder: rename or move it"), std::string::npos)
        << check.skills.findings[0].fix;
    ASSERT_EQ(check.careers.findings.size(), 1u);
    EXPECT_EQ(check.careers.findings[0].problem, "cannot be read: File not found");
    // The folder passed in CheckPlaces has to come back in the advice, both in the sentence and in
    // the command to copy the file.
    EXPECT_NE(check.careers.findings[0].fix.find("example data installed in /opt/ashcomb/share/doc/ashcomb/examples "
                                                 "here: cp /opt/ashcomb/share/doc/ashcomb/examples/careers.dat ."),
              std::string::npos)
        << check.careers.findings[0].fix;
    EXPECT_EQ(check.careers.findings[0].rule, "cannot-read");
}

}  // namespace
}  // namespace ashcomb
