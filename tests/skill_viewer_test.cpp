// The skill list viewer: the menu, the pages of fifteen records, the raw
// columns with the half mark, and the prompts.
#include "sheet_fixture.h"

namespace ashcomb {
namespace {

using test::SheetGame;
using test::RecordFields;
using test::rowText;
using test::textAt;
using test::trimmedRow;

// Menu text starts in column 15, behind these blanks.
const std::string kIndent(14, ' ');
const Tone kClick{10000, 0.1};

struct Viewer : SheetGame {
    // Adds `count` records of the category letter, named "<letter> skill <n>".
    void addRecords(char letter, int count) {
        // Numbering restarts at 1 on each call, so a second call with the same letter would
        // produce duplicate codes.
        for (int i = 1; i <= count; ++i)
            addRecord({.code = std::string(1, letter) + std::to_string(i),
                       .name = std::string(1, letter) + " skill " + std::to_string(i)});
    }
    // Runs the viewer on the keys; true when it returned to the skill screen.
    bool view(const std::string& keys) {
        // The keys join the host's queue behind those a test has put there itself, so view("")
        // runs on just the latter.
        host().type(keys);
        State next{};
        // A false result means that the keys ran out while the viewer was still waiting. The grid
        // then shows the screen at that moment, which is how most tests here look at a page or
        // prompt. The next state has a meaning only after a real end.
        bool ended = test::runsToEnd(runSkillViewer, *this, next);
        if (ended) {
            EXPECT_EQ(next, State::skillScreen);
        }
        return ended;
    }
};

// Row 13 is left out on purpose, because an empty category puts its prompt there while the menu is
// still on screen.
void expectMenu(const Grid& g) {
    EXPECT_EQ(trimmedRow(g, 5), kIndent + "0. Return to Previous Screen");
    EXPECT_EQ(trimmedRow(g, 6), kIndent + "1. Mechanical");
    EXPECT_EQ(trimmedRow(g, 7), kIndent + "2. Combat");
    EXPECT_EQ(trimmedRow(g, 8), kIndent + "3. Specialty");
    EXPECT_EQ(trimmedRow(g, 9), kIndent + "4. Education");
    EXPECT_EQ(trimmedRow(g, 10), kIndent + "5. General");
    EXPECT_EQ(trimmedRow(g, 11), "");
    EXPECT_EQ(trimmedRow(g, 12), kIndent + "Enter a skill category:");
    for (int r : {1, 2, 3, 4, 24}) EXPECT_EQ(trimmedRow(g, r), "") << r;
    test::expectColour(g, 5, 15, 42, 11, 0);
    test::expectColour(g, 10, 15, 24, 11, 0);
    test::expectColour(g, 12, 15, 38, 14, 0);
}

void expectPageHeading(const Grid& g) {
    EXPECT_EQ(trimmedRow(g, 1), "#    Skill                    Att       Cost      Prereq");
    EXPECT_EQ(rowText(g, 2), runOf(196, 59) + std::string(21, ' '));
    test::expectColour(g, 1, 1, 56, 11, 0);
    test::expectColour(g, 2, 1, 59, 10, 0);
}

TEST(SkillViewer, MenuIgnoresOtherKeysWithoutASound) {
    Viewer v;
    v.addRecords('M', 2);
    EXPECT_FALSE(v.view(""));
    expectMenu(v.grid());
    EXPECT_EQ(trimmedRow(v.grid(), 13), "");
    EXPECT_EQ(v.host().cursor.row, 12);
    // The prompt's 23 characters and one blank fill columns 15 to 38, and the cursor waits behind
    // them.
    EXPECT_EQ(v.host().cursor.col, 39);
    Grid menu = v.grid();

    // The ignored keys must leave the menu as it was, cell for cell. The empty key queue proves
    // that they were read and dropped, not left waiting.
    Viewer w;
    w.addRecords('M', 2);
    w.host().type("6789aMv");
    w.host().key(13);
    w.host().key(27);
    w.host().extendedKey(scan::up);
    w.host().extendedKey(scan::f1);
    EXPECT_FALSE(w.view(""));
    EXPECT_EQ(w.grid(), menu);
    EXPECT_TRUE(w.host().tones.empty());
    EXPECT_TRUE(w.host().keys.empty());
}

TEST(SkillViewer, ZeroReturnsToTheSkillScreen) {
    Viewer v;
    v.addRecords('M', 2);
    EXPECT_TRUE(v.view("x0"));
    EXPECT_TRUE(v.host().tones.empty());
}

// The digits follow the order of the letters, so "3" lists S. Every category has one record here,
// and the blank row 4 shows that those of the others are filtered out.
TEST(SkillViewer, EachDigitListsItsCategory) {
    const char letters[] = "MCSEG";
    for (int i = 0; i < 5; ++i) {
        Viewer v;
        for (char l : std::string(letters)) v.addRecords(l, 1);
        EXPECT_FALSE(v.view(std::string(1, static_cast<char>('1' + i))));
        EXPECT_EQ(textAt(v.grid(), 3, 1, 2), std::string(1, letters[i]) + "1") << i;
        EXPECT_EQ(trimmedRow(v.grid(), 4), "");
    }
}

TEST(SkillViewer, AnExtendedKeyCountsByItsScanCode) {
    Viewer v;
    v.addRecords('C', 1);
    v.host().extendedKey('2');  // a 0, ignored, then the scan code 50: "2"
    EXPECT_FALSE(v.view(""));
    EXPECT_EQ(textAt(v.grid(), 3, 1, 2), "C1");
}

// A full page must not lead to an empty second one. Record i is on row i + 2, so the fifteenth is
// on row 17, and the prompt follows after a blank row.
TEST(SkillViewer, ExactlyFifteenRecordsIsOnePage) {
    Viewer v;
    v.addRecords('M', 15);
    EXPECT_FALSE(v.view("1"));
    const Grid& g = v.grid();
    expectPageHeading(g);
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(textAt(g, i + 2, 1, 30), test::padded("M" + std::to_string(i), 5) +
                                                test::padded("M skill " + std::to_string(i), 25))
            << i;
    test::expectColour(g, 3, 1, 59, 11, 0);
    EXPECT_EQ(trimmedRow(g, 18), "");
    EXPECT_EQ(trimmedRow(g, 19), "Hit any key to continue");
    test::expectColour(g, 19, 1, 23, 14, 0);
    EXPECT_EQ(trimmedRow(g, 20), "");
    EXPECT_EQ(trimmedRow(g, 21), "");

    // The key that ends a full page finds no further record, so a second prompt appears on row 21
    // below the same page. A list of exactly fifteen therefore takes two keys to leave, each with
    // its click.
    Viewer w;
    w.addRecords('M', 15);
    EXPECT_FALSE(w.view("1x"));
    EXPECT_EQ(trimmedRow(w.grid(), 17), "M15  M skill 15               REF       2/1/2");
    EXPECT_EQ(trimmedRow(w.grid(), 19), "Hit any key to continue");
    EXPECT_EQ(trimmedRow(w.grid(), 20), "");
    EXPECT_EQ(trimmedRow(w.grid(), 21), "Hit any key to continue");
    EXPECT_EQ(w.host().tones, std::vector<Tone>{kClick});

    Viewer back;  // the second key brings the menu back, on a black screen
    back.addRecords('M', 15);
    EXPECT_FALSE(back.view("1xx"));
    expectMenu(back.grid());
    test::expectColour(back.grid(), 1, 1, 80, 14, 0);
    EXPECT_EQ(back.host().tones, (std::vector<Tone>{kClick, kClick}));
}

// The first key clears the full page and record 16 starts again on row 3 under a new heading. The
// prompt follows the last record instead of keeping to row 19.
TEST(SkillViewer, SixteenRecordsMakeASecondPageOfOne) {
    Viewer v;
    v.addRecords('S', 16);
    EXPECT_FALSE(v.view("3x"));
    const Grid& g = v.grid();
    expectPageHeading(g);
    EXPECT_EQ(textAt(g, 3, 1, 15), "S16  S skill 16");
    EXPECT_EQ(trimmedRow(g, 4), "");
    EXPECT_EQ(trimmedRow(g, 5), "Hit any key to continue");
    for (int r = 6; r <= 24; ++r) EXPECT_EQ(trimmedRow(g, r), "") << r;
    test::expectColour(g, 10, 1, 80, 14, 0);  // cleared in the prompt's colours

    Viewer w;
    w.addRecords('S', 16);
    // The first "x" turns the page and the second ends the list. A page that is not full has a
    // single prompt, so "0" already reaches the menu.
    EXPECT_TRUE(w.view("3xx0"));
}

// With nothing to list, the screen is not cleared and the prompt appears right below the menu.
TEST(SkillViewer, EmptyCategory) {
    Viewer v;
    v.addRecords('M', 3);
    EXPECT_FALSE(v.view("5"));
    const Grid& g = v.grid();
    expectMenu(g);  // no page is drawn
    EXPECT_EQ(trimmedRow(g, 13), "Hit any key to continue");
    test::expectColour(g, 13, 1, 23, 14, 0);
    EXPECT_EQ(v.host().cursor.row, 14);
    EXPECT_EQ(v.host().cursor.col, 1);

    Viewer w;
    w.addRecords('M', 3);
    // The blank answers the prompt, and "0" is then read by the menu.
    EXPECT_TRUE(w.view("5 0"));
}

// The attribute fields start in columns 31 and 36. A leading "h" takes the first column of its
// field and is shown as character 171, so "hCON" puts the mark in column 36 and CON behind it,
// while a plain "STR" starts in column 31 itself.
TEST(SkillViewer, RawColumnsWithTheHalfMark) {
    Viewer v;
    v.addRecord({.code = "M1", .name = "Carpentry", .first = "hREF", .second = "INT", .costs = "2/1/2 ab",
                 .prereq1 = "M9", .prereq2 = "M8", .repeatable = 'y', .step = 'e'});
    v.addRecord({.code = "M2", .name = "Masonry", .first = "STR", .second = "hCON", .costs = "1/1/10"});
    // Records may end anywhere, even inside the name, and the missing columns are shown as blanks.
    v.addRawRecord("M3   Short");                                   // ends in column 10
    v.addRawRecord("M4   Plumbing                 h");              // ends on its half mark
    v.addRawRecord("m5   Lower case               REF  INT  1/1/1");  // never listed
    v.addRawRecord("L    Language                 INT       4/2/2             y");
    // An empty record has no category letter to compare, yet the list must pass over it and go on
    // to M6.
    v.addRawRecord("");
    v.addRecord({.code = "M6", .name = "Welding"});
    EXPECT_FALSE(v.view("1"));
    const Grid& g = v.grid();
    std::string half = charText(171);
    EXPECT_EQ(trimmedRow(g, 3), "M1   Carpentry                " + half + "REF INT  2/1/2 ab  M9   M8");
    EXPECT_EQ(rowText(g, 3).size(), 80u);
    EXPECT_EQ(textAt(g, 3, 60, 61), "  ");  // columns 60 and 61 are not shown
    EXPECT_EQ(trimmedRow(g, 4), "M2   Masonry                  STR  " + half + "CON 1/1/10");
    EXPECT_EQ(g.at(4, 36).code, 171);
    EXPECT_EQ(trimmedRow(g, 5), "M3   Short");
    EXPECT_EQ(trimmedRow(g, 6), "M4   Plumbing                 " + half);
    EXPECT_EQ(g.at(6, 31).code, 171);
    // Skipped records leave no gap: M6 comes directly below M4.
    EXPECT_EQ(textAt(g, 7, 1, 10), "M6   Weldi");
    EXPECT_EQ(trimmedRow(g, 8), "");
    EXPECT_EQ(trimmedRow(g, 9), "Hit any key to continue");
}

// The menu clears the screen in whatever colours the console had on entry. Background 12 is shown
// as 4, and foreground 16 is shown as 0 with blinking, so both values give black on red and differ
// in the blink alone. The menu's own rows set their colours and cover just the columns they write.
TEST(SkillViewer, FromAHighlightedSlotTheMenuIsRedAroundBlackText) {
    for (int fg : {0, 16}) {
        Viewer v;
        v.addRecords('M', 1);
        v.m.console.setColor(fg, 12);
        EXPECT_FALSE(v.view(""));
        const Grid& g = v.grid();
        test::expectColour(g, 1, 1, 80, 0, 4, fg == 16);
        test::expectColour(g, 5, 1, 42, 11, 0);  // the blanks before column 15 too
        test::expectColour(g, 5, 43, 80, 0, 4, fg == 16);
        test::expectColour(g, 11, 1, 80, 0, 4, fg == 16);
        test::expectColour(g, 12, 1, 38, 14, 0);
        test::expectColour(g, 24, 1, 80, 0, 4, fg == 16);

        // A page sets its colours before it clears, so nothing of the red remains, neither below
        // the list nor to the right of the heading, which ends in column 56.
        Viewer w;  // the page after the menu is black
        w.addRecords('M', 1);
        w.m.console.setColor(fg, 12);
        EXPECT_FALSE(w.view("1"));
        test::expectColour(w.grid(), 24, 1, 80, 14, 0);
        test::expectColour(w.grid(), 1, 57, 80, 14, 0);
    }
}

}  // namespace
}  // namespace ashcomb
