// The typical run on the example data, from start-up to the sheet on disk and
// the exit screen, on the in-memory console.
#include <filesystem>

#include "app/program.h"
#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;
using test::trimmedRow;


std::vector<std::string> sheetLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t crlf; (crlf = text.find("\r\n", start)) != std::string::npos; start = crlf + 2)
        lines.push_back(text.substr(start, crlf - start));
    EXPECT_EQ(start, text.size()) << "the sheet ends in CR LF";
    return lines;
}

TEST(TypicalRun, FromStartUpToTheSheetAndTheExitScreen) {
    TempDir dir;
    if (!test::copyExamples(dir)) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";

    // The rolls of this start; the user raises the ratings below 70 to 275.
    const long seconds = 12 * 3600 + 34 * 60 + 56;
    Random rolls(static_cast<std::uint64_t>(seedFromTimeOfDay(seconds)));
    int rating[6] = {}, total = 0;
    for (int i = 1; i <= 5; ++i) total += rating[i] = static_cast<int>(rolls.next() * 60) + 20;

    test::MemoryConsole m;
    for (int i = 1; i <= 5 && total < 275; ++i) {
        while (rating[i] < 70 && total < 275) {
            m.host.extendedKey(scan::right);
            ++rating[i];
            ++total;
        }
        m.host.extendedKey(scan::down);
    }
    m.host.key(13);                        // accept the ratings
    if (total < 275) m.host.type("y");     // (only if they could not reach 275)
    m.host.type("x");                      // the Attribute Chart
    m.host.type("2");                      // Millwright
    m.host.type("x");                      // its points
    m.host.type("M2\r");                   // Carpentry at level 0
    m.host.extendedKey(scan::up);          // onto its slot
    m.host.extendedKey(scan::right);
    m.host.extendedKey(scan::right);       // levels 1 and 2
    m.host.key(13);                        // accept the character
    m.host.type("Y");                      // with points unspent
    m.host.type("Ada Quill\r");
    m.host.type("ada.txt\r");

    EXPECT_EQ(runProgram(m.console, seconds), 0);

    EXPECT_EQ(trimmedRow(m.grid(), 2), "For Assistance and/or Snide Remarks:");
    std::vector<std::string> lines = sheetLines(dir.read("ada.txt"));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[1], "Character: Ada Quill");
    EXPECT_EQ(lines[2], "Occupation Type: Millwright");
    EXPECT_EQ(lines[19], "Skill Chart");
    EXPECT_EQ(lines[23].substr(0, 39), "M2   Carpentry                 2     4 ");
    EXPECT_EQ(lines[24], "");
}

}  // namespace
}  // namespace ashcomb
