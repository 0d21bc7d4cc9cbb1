// The attribute screen with its roll, marker, keys and partial redraws; the
// accept prompt, the Attribute Chart, the help text and free choice.
#include "app/program.h"
#include "character/keys.h"
#include "game_fixture.h"
#include "screens/screens.h"

namespace ashcomb {
namespace {

using test::expectColour;
using test::GameFixture;
using test::runScreen;
using test::samePicture;
using test::textAt;
using test::trimmedRow;

const std::string kLine = charText(196);
// The text is eleven columns wide, so it is compared with columns 1 to 11 of a row. Where a whole
// marked row is expected, the tests put it in front of attributeRow(...).substr(11), which drops
// the first eleven of the fourteen leading blanks and keeps the other three.
const std::string kMarker = blanks(9) + charText(196) + charText(26);

// Only queues the keys; nothing reacts until a later runScreen or flowWaits reads them. The order
// of the press, type and key calls in a test is therefore the order in which the screens receive
// the input.
void press(GameFixture& f, int scan, int times = 1) {
    for (int i = 0; i < times; ++i) f.host.extendedKey(scan);
}

// The attribute screen as a fresh full draw of the fixture's character.
Grid fullDrawOf(const Character& ch) {
    // Only the character is copied, and no key is queued, so the screen draws once and then waits.
    // Comparing this with a grid that was updated key by key shows whether the partial redraws
    // left stale text or colours behind.
    GameFixture fresh;
    fresh.character = ch;
    runScreen(fresh, runAttributeScreen);
    return fresh.grid();
}

// An attribute row as written from column 1, without its trailing blanks.
std::string attributeRow(const std::string& name, int current, int original) {
    // The padding is counted from the text so far, so the name may have any length up to fourteen.
    // The current rating starts in column 29 and the original in column 43. As numberText puts a
    // blank before a positive number, 41 has its first digits in columns 30 and 44.
    std::string s = blanks(14) + name;
    s += blanks(28 - static_cast<int>(s.size())) + numberText(current);
    s += blanks(42 - static_cast<int>(s.size())) + numberText(original);
    while (s.back() == ' ') s.pop_back();
    // The trailing blanks had to go because the result is compared with trimmedRow, which has none
    // either.
    return s;
}

// Whether the flow, started in `state`, ends up waiting for a key.
bool flowWaits(GameFixture& f, State state) {
    // The lambda reaches State::end only when runScreenFlow itself returns. An empty result
    // therefore means that the flow used up the queued keys and asked for another, which leaves
    // the grid showing the screen it stopped on.
    return !runScreen(f, [&](Game& g) { runScreenFlow(g, state); return State::end; }).has_value();
}

TEST(AttributeScreen, FullDrawRowByRowAndColourByColour) {
    GameFixture f;
    // The sum 262 is below 275, so this draw also covers the points left: 275 - 262 = 13, expected
    // in row 17.
    f.setRolls({41, 50, 63, 55, 53});  // 262
    ASSERT_FALSE(runScreen(f, runAttributeScreen));
    const Grid& g = f.grid();

    EXPECT_EQ(trimmedRow(g, 1), blanks(14) + "Ashcomb Character Generator v1.1");
    expectColour(g, 1, 15, 46, 14, 0);
    // The exact text of these two rows is left open. They must be blank up to column 14, start in
    // column 15 and have one colour to their end.
    for (int r : {2, 3}) {
        EXPECT_EQ(textAt(g, r, 1, 14), blanks(14)) << r;
        EXPECT_NE(g.at(r, 15).code, ' ') << r;
        expectColour(g, r, 15, static_cast<int>(trimmedRow(g, r).size()), 14, 0);
    }
    EXPECT_EQ(trimmedRow(g, 5), blanks(14) + "Basic Statistics");
    expectColour(g, 5, 15, 30, 10, 0);
    EXPECT_EQ(trimmedRow(g, 7), blanks(28) + "Current" + blanks(7) + "Original");
    EXPECT_EQ(trimmedRow(g, 8), blanks(14) + "Attribute" + blanks(5) + "Rating" + blanks(8) + "Rating");
    expectColour(g, 7, 29, 50, 10, 0);
    expectColour(g, 8, 15, 48, 10, 0);
    EXPECT_EQ(trimmedRow(g, 9), blanks(14) + runOf(196, 36));
    expectColour(g, 9, 15, 50, 10, 0);

    // The marker stands on row 10 because the fixture's character starts on the first attribute.
    // The other four rows must have nothing in columns 1 to 14, which the full comparison with
    // attributeRow covers.
    EXPECT_EQ(trimmedRow(g, 10), kMarker + attributeRow("STR", 41, 41).substr(11));
    EXPECT_EQ(trimmedRow(g, 11), attributeRow("REF", 50, 50));
    EXPECT_EQ(trimmedRow(g, 12), attributeRow("INT", 63, 63));
    EXPECT_EQ(trimmedRow(g, 13), attributeRow("WIL", 55, 55));
    EXPECT_EQ(trimmedRow(g, 14), attributeRow("CON", 53, 53));
    EXPECT_EQ(textAt(g, 10, 29, 32), " 41 ");  // first digit in column 30
    EXPECT_EQ(textAt(g, 10, 43, 46), " 41 ");
    expectColour(g, 10, 1, 11, 12, 0);
    for (int r = 10; r <= 14; ++r) expectColour(g, r, 15, 46, 10, 0);

    EXPECT_EQ(trimmedRow(g, 15), blanks(28) + runOf(196, 5));
    expectColour(g, 15, 29, 33, 10, 0);
    // The three blanks after the words belong to the expected text. They wipe the end of a longer
    // line when a number loses a digit in a partial redraw, so they are compared with textAt,
    // which keeps them.
    EXPECT_EQ(textAt(g, 16, 29, 47), " 262 Points Used   ");
    EXPECT_EQ(textAt(g, 17, 29, 46), " 13 Points Left   ");
    expectColour(g, 16, 29, 47, 10, 0);
    expectColour(g, 17, 29, 46, 10, 0);

    EXPECT_EQ(trimmedRow(g, 20), blanks(14) + charText(27) + charText(26) + " = -/+ Points" + blanks(4) +
                                     charText(18) + " = Move" + blanks(4) + "(C)hoose = N");
    EXPECT_EQ(g.at(20, 15).code, 27);
    EXPECT_EQ(g.at(20, 16).code, 26);
    EXPECT_EQ(g.at(20, 34).code, 18);
    EXPECT_EQ(textAt(g, 20, 46, 57), "(C)hoose = N");
    EXPECT_EQ(trimmedRow(g, 21), blanks(14) + "(H)elp    (R)oll again    (Esc) = Exit");
    EXPECT_EQ(trimmedRow(g, 22), blanks(14) + "(Enter) = Accept Current Ratings");
    for (int r = 20; r <= 22; ++r) expectColour(g, r, 15, static_cast<int>(trimmedRow(g, r).size()), 14, 0);

    for (int r : {4, 6, 18, 19, 23, 24}) EXPECT_EQ(trimmedRow(g, r), "") << r;
    // The colours left set after the draw matter as well as those on the grid: later output that
    // sets no colour of its own would use them.
    EXPECT_EQ(f.console.foreground(), 10);
    EXPECT_EQ(f.console.background(), 0);
}

TEST(AttributeScreen, RollFromASeedFillsBothColumns) {
    // Both fixtures have the same seed, but one rolls through the flow and the other by a direct
    // call of runRoll. Equal ratings show that the flow draws no other random numbers before the
    // roll.
    GameFixture f(4242), same(4242);
    ASSERT_TRUE(flowWaits(f, State::roll));
    EXPECT_EQ(runRoll(same.game), State::attributeScreen);
    int sum = 0;
    for (int a = 1; a <= 5; ++a) {
        EXPECT_GE(f.original(a), 20);
        EXPECT_LE(f.original(a), 79);
        EXPECT_EQ(f.current(a), f.original(a));
        EXPECT_EQ(same.original(a), f.original(a));
        // Both sides are cut at column 12, so the same comparison serves the row with the marker
        // and the four without it.
        EXPECT_EQ(trimmedRow(f.grid(), 9 + a).substr(11),
                  attributeRow(f.names.attributeNames[static_cast<size_t>(a)], f.original(a), f.original(a)).substr(11));
        sum += f.original(a);
    }
    EXPECT_EQ(f.character.pointsUsed, sum);
}

TEST(AttributeScreen, ReRollKeepsMarkerAndMode) {
    GameFixture f(99);
    // A second generator with the fixture's seed predicts the roll. It stays in step only as long
    // as the fixture, setRolls and the screen draw nothing from the game's generator before the
    // five ratings.
    Random expected(99);
    f.setRolls({20, 20, 20, 20, 20});
    f.character.cursorRow = 3;
    f.character.freeChoice = 'Y';
    // A current rating of 0 under a roll of 20 is possible in free choice. The re-roll has to
    // overwrite both columns, so this difference must be gone afterwards.
    f.character.currentRating[1] = 0;
    f.host.type("R");
    ASSERT_TRUE(flowWaits(f, State::attributeScreen));
    int sum = 0;
    for (int a = 1; a <= 5; ++a) {
        // The cast cuts off the fraction before 20 is added: a draw of 0.5 gives 30 + 20 = 50.
        // Draws from 0 up to, but not including, 1 thus give 20 to 79.
        int roll = static_cast<int>(expected.next() * 60) + 20;
        EXPECT_EQ(f.original(a), roll);
        EXPECT_EQ(f.current(a), roll);
        EXPECT_EQ(textAt(f.grid(), 9 + a, 29, 32), numberText(roll));
        sum += roll;
    }
    EXPECT_EQ(f.character.pointsUsed, sum);
    EXPECT_EQ(f.character.cursorRow, 3);
    EXPECT_EQ(f.character.freeChoice, 'Y');
    EXPECT_EQ(textAt(f.grid(), 12, 1, 11), kMarker);
    EXPECT_EQ(textAt(f.grid(), 10, 1, 11), blanks(11));
    EXPECT_EQ(f.grid().at(20, 57).code, 'Y');
    // In free choice there is no limit to count down to, so the row of the points left stays blank
    // over its whole width.
    EXPECT_EQ(textAt(f.grid(), 17, 29, 48), blanks(20));
}

TEST(AttributeScreen, TotalsOf275AndAboveLeaveNothingToAdd) {
    // The first set adds up to exactly 275 and the second to 290. The second shows that the points
    // left stop at 0 instead of going down to -15.
    for (auto rolls : {std::array<int, 5>{55, 55, 55, 55, 55}, std::array<int, 5>{70, 60, 60, 50, 50}}) {
        GameFixture f;
        f.setRolls(rolls);
        const int total = f.character.pointsUsed;
        ASSERT_FALSE(runScreen(f, runAttributeScreen));
        const Grid before = f.grid();
        EXPECT_EQ(textAt(before, 17, 29, 45), " 0 Points Left   ") << total;

        GameFixture g;
        g.setRolls(rolls);
        // Each attribute is tried once with Right, and each of these must be refused. The fifth
        // Down finds the marker on the last row already, so it ends on CON and the full draw used
        // for comparison has it there too.
        for (int r = 0; r < 5; ++r) {
            press(g, scan::right);
            press(g, scan::down);
        }
        ASSERT_FALSE(runScreen(g, runAttributeScreen));
        EXPECT_EQ(g.character.pointsUsed, total);
        EXPECT_TRUE(samePicture(g.grid(), fullDrawOf(g.character)));

        GameFixture h;
        h.setRolls(rolls);
        // With no points left to give away, Enter skips the accept prompt and goes straight to the
        // chart.
        h.host.key(key::enter);
        EXPECT_EQ(runScreen(h, runAttributeScreen), State::attributeChart) << total;
    }
}

TEST(AttributeScreen, Total250ShowsTwentyFiveLeftAndAsks) {
    GameFixture f;
    f.setRolls({50, 50, 50, 50, 50});
    f.host.key(key::enter);
    EXPECT_EQ(runScreen(f, runAttributeScreen), State::acceptPrompt);
    EXPECT_EQ(textAt(f.grid(), 17, 29, 46), " 25 Points Left   ");

    // The prompt runs on the same fixture, whose only key was used up by the attribute screen. It
    // therefore draws over the old picture and waits, and the blank rows checked below prove that
    // the old picture was cleared first.
    ASSERT_FALSE(runScreen(f, runAcceptPrompt));
    const Grid& g = f.grid();
    EXPECT_EQ(trimmedRow(g, 10), blanks(14) + "You still have 25 points that you can distribute.");
    EXPECT_EQ(trimmedRow(g, 11), blanks(14) + "Do you really want to accept the character without");
    EXPECT_EQ(trimmedRow(g, 12), blanks(14) + "first distributing these points?  (Y/N)");
    for (int r = 10; r <= 12; ++r) expectColour(g, r, 15, static_cast<int>(trimmedRow(g, r).size()), 11, 0);
    for (int r : {1, 9, 13, 17, 20}) EXPECT_EQ(trimmedRow(g, r), "") << r;
}

TEST(AttributeScreen, AcceptPromptAnswers) {
    // The second number of a key is 1 for an extended key and 0 for an ordinary one. An empty next
    // means that the prompt took all the keys without an answer and is still waiting.
    struct Case { std::vector<std::pair<int, int>> keys; std::optional<State> next; } cases[] = {
        {{{'Y', 0}}, State::attributeChart},
        {{{'y', 0}}, State::attributeChart},
        {{{'N', 0}}, State::attributeScreen},
        {{{'n', 0}}, State::attributeScreen},
        {{{'x', 0}, {key::esc, 0}, {key::enter, 0}, {scan::f1, 1}}, std::nullopt},  // still asking
        {{{'q', 0}, {'y', 0}}, State::attributeChart},
        {{{78, 1}}, State::attributeScreen},  // the code alone answers, extended or not
    };
    for (const auto& c : cases) {
        GameFixture f;
        f.setRolls({50, 50, 50, 50, 50});
        for (auto [code, ext] : c.keys) ext ? f.host.extendedKey(code) : f.host.key(code);
        EXPECT_EQ(runScreen(f, runAcceptPrompt), c.next) << c.keys.front().first;
        // The prompt only chooses the next screen. Whatever the answer, the 25 unspent points are
        // neither given out nor dropped from the total.
        EXPECT_EQ(f.character.pointsUsed, 250);
    }
}

TEST(AttributeScreen, AcceptPromptNoReturnsToTheFullScreenYesAcceptsUnspent) {
    GameFixture f;
    f.setRolls({50, 50, 50, 50, 50});
    f.host.key(key::enter);
    f.host.type("n");
    // After the refusal the flow goes back to the attribute screen, which has to be drawn in full
    // because the prompt replaced it. A partial redraw would leave the question on the screen.
    ASSERT_TRUE(flowWaits(f, State::attributeScreen));
    EXPECT_TRUE(samePicture(f.grid(), fullDrawOf(f.character)));

    GameFixture y;
    y.setRolls({50, 50, 50, 50, 50});
    y.host.key(key::enter);
    y.host.type("Y");
    ASSERT_TRUE(flowWaits(y, State::attributeScreen));
    EXPECT_EQ(trimmedRow(y.grid(), 6), blanks(14) + "Attribute Chart");
    EXPECT_EQ(y.character.pointsUsed, 250);
}

TEST(AttributeScreen, SixtyNineGoesToSeventyAndARolled74Stands) {
    GameFixture f;
    // The rolls add up to 263, so points are left throughout and only the limit of 70 can refuse a
    // raise. The first Right takes STR from 69 to 70 and the second is refused.
    f.setRolls({69, 74, 40, 40, 40});
    press(f, scan::right, 2);
    press(f, scan::down);
    // REF was rolled at 74, so Right is refused for being at or above 70, and Left because the
    // rating is at its roll. The limit stops raises but does not cut a higher roll down.
    press(f, scan::right);
    press(f, scan::left);
    ASSERT_FALSE(runScreen(f, runAttributeScreen));
    EXPECT_EQ(f.current(1), 70);
    EXPECT_EQ(f.current(2), 74);
    EXPECT_EQ(f.character.pointsUsed, 264);
    // No marker is expected here, since the Down key moved it to the REF row and had to wipe it
    // from this one.
    EXPECT_EQ(trimmedRow(f.grid(), 10), attributeRow("STR", 70, 69));
    EXPECT_EQ(textAt(f.grid(), 16, 29, 47), " 264 Points Used   ");
    EXPECT_EQ(textAt(f.grid(), 17, 29, 46), " 11 Points Left   ");
}

TEST(AttributeScreen, RaisedRatingLowersBackToTheRollAndNoFurther) {
    GameFixture f;
    f.setRolls({40, 40, 40, 40, 40});
    press(f, scan::right, 3);
    ASSERT_FALSE(runScreen(f, runAttributeScreen));
    EXPECT_EQ(f.current(1), 43);
    EXPECT_EQ(trimmedRow(f.grid(), 10), kMarker + attributeRow("STR", 43, 40).substr(11));

    GameFixture g;
    g.setRolls({40, 40, 40, 40, 40});
    press(g, scan::right, 3);
    // Three of the four presses take back the three points added, from 43 to 40. The fourth would
    // go below the roll and must change neither the rating nor the total of 200.
    press(g, scan::left, 4);
    ASSERT_FALSE(runScreen(g, runAttributeScreen));
    EXPECT_EQ(g.current(1), 40);
    EXPECT_EQ(g.character.pointsUsed, 200);
    EXPECT_EQ(textAt(g.grid(), 16, 29, 47), " 200 Points Used   ");
}

TEST(AttributeScreen, MarkerStopsAtStrAndCon) {
    GameFixture f;
    f.setRolls({40, 40, 40, 40, 40});
    press(f, scan::up);
    ASSERT_FALSE(runScreen(f, runAttributeScreen));
    EXPECT_EQ(f.character.cursorRow, 1);
    EXPECT_EQ(textAt(f.grid(), 10, 1, 11), kMarker);

    GameFixture g;
    g.setRolls({40, 40, 40, 40, 40});
    // Four presses reach CON and the other two must do nothing: the marker neither wraps to the
    // top nor moves on to the rows below the attributes.
    press(g, scan::down, 6);
    ASSERT_FALSE(runScreen(g, runAttributeScreen));
    EXPECT_EQ(g.character.cursorRow, 5);
    for (int r = 10; r <= 13; ++r) EXPECT_EQ(textAt(g.grid(), r, 1, 11), blanks(11)) << r;
    EXPECT_EQ(textAt(g.grid(), 14, 1, 11), kMarker);
    expectColour(g.grid(), 14, 1, 11, 12, 0);
}

TEST(AttributeScreen, PartialRedrawsShowWhatAFullDrawShows) {
    GameFixture f;
    f.setRolls({40, 45, 50, 55, 60});
    // STR goes from 40 to 42 and INT from 50 to 51, which makes 250 + 3 = 253. The marker ends on
    // REF, so rows with and without a change of number or marker are all compared.
    press(f, scan::right, 2);
    press(f, scan::down, 2);
    press(f, scan::right);
    press(f, scan::up);
    press(f, scan::left);  // at its roll: refused
    ASSERT_FALSE(runScreen(f, runAttributeScreen));
    EXPECT_EQ(f.character.pointsUsed, 253);
    EXPECT_TRUE(samePicture(f.grid(), fullDrawOf(f.character)));

    // A number that gets shorter leaves nothing of the longer one behind.
    GameFixture w;
    w.setRolls({20, 45, 50, 55, 60});
    w.character.freeChoice = 'Y';
    // Free choice lifts the limit of 70, so 80 presses take STR from 20 to 100. The Left after
    // them gives 99, which is one digit shorter, and the total stays at three digits.
    press(w, scan::right, 80);
    press(w, scan::left);
    ASSERT_FALSE(runScreen(w, runAttributeScreen));
    EXPECT_EQ(w.current(1), 99);
    EXPECT_EQ(trimmedRow(w.grid(), 10), kMarker + attributeRow("STR", 99, 20).substr(11));
    EXPECT_TRUE(samePicture(w.grid(), fullDrawOf(w.character)));
}

TEST(AttributeScreen, KeysThatShareACodeWithAnotherKeyAreIgnored) {
    GameFixture quiet;
    quiet.setRolls({40, 40, 40, 40, 40});
    // Row 2 has a neighbour on both sides. A key wrongly taken as Up or Down would move the marker
    // and show, whereas on row 1 a false Up would go unnoticed.
    quiet.character.cursorRow = 2;
    ASSERT_FALSE(runScreen(quiet, runAttributeScreen));

    GameFixture f;
    f.setRolls({40, 40, 40, 40, 40});
    f.character.cursorRow = 2;
    // K, M and P have the codes 75, 77 and 80, which mean an arrow only when they arrive as
    // extended keys. The screen must look at the extended flag and not at the code alone.
    f.host.type("KMPx5");                                 // the codes of Left, Right, Down as letters
    for (int s : {scan::f1, 35, 67, 82, 104, 46, 28}) press(f, s);  // scan codes equal to h, C, R, ...
    const Character before = f.character;
    ASSERT_FALSE(runScreen(f, runAttributeScreen));
    EXPECT_EQ(f.grid(), quiet.grid());
    EXPECT_EQ(f.character.currentRating, before.currentRating);
    EXPECT_EQ(f.character.cursorRow, 2);
    EXPECT_EQ(f.host.tones.size(), 12u);  // one click for each key, nothing else
}

TEST(AttributeScreen, KeysThatLeaveTheScreen) {
    // Enter has three outcomes: the prompt when points are left in normal mode, the chart when the
    // total is 275, and the chart in free choice even though the total is only 200.
    struct Case { int code; char mode; int total; State next; } cases[] = {
        {'H', 'N', 200, State::attributeHelp}, {'h', 'N', 200, State::attributeHelp},
        {key::esc, 'N', 200, State::exitScreen}, {'C', 'N', 200, State::freeChoicePrompt},
        {'c', 'Y', 200, State::freeChoicePrompt}, {key::enter, 'N', 200, State::acceptPrompt},
        {key::enter, 'Y', 200, State::attributeChart}, {key::enter, 'N', 275, State::attributeChart},
        {'r', 'N', 200, State::roll}, {'R', 'Y', 200, State::roll},
    };
    for (const auto& c : cases) {
        GameFixture f;
        // The fifth rating makes up the total: 200 gives 40, and 275 gives 115. The latter is
        // higher than a roll can be, but only the sum matters for where Enter leads.
        f.setRolls({40, 40, 40, 40, c.total - 160});
        f.character.freeChoice = c.mode;
        f.host.key(c.code);
        EXPECT_EQ(runScreen(f, runAttributeScreen), c.next) << c.code << " " << c.mode;
    }
}

TEST(AttributeChart, DerivedRatingsHalvesAndQuarters) {
    GameFixture f;
    f.setRolls({41, 50, 63, 45, 44});
    ASSERT_FALSE(runScreen(f, runAttributeChart));
    // The first derived rating averages STR and REF: (41 + 50) / 2 = 45.5, which goes up to 46.
    // The second is 57, the rounded-up average of 50 and 63, which is 56.5.
    EXPECT_EQ(f.current(6), 46);
    EXPECT_EQ(f.current(7), 57);
    const Grid& g = f.grid();
    for (int r : {1, 2, 3, 4, 5, 7, 18, 19}) EXPECT_EQ(trimmedRow(g, r), "") << r;
    EXPECT_EQ(trimmedRow(g, 6), blanks(14) + "Attribute Chart");
    expectColour(g, 6, 15, 29, 11, 0);
    EXPECT_EQ(trimmedRow(g, 8), blanks(14) + "Attribute" + blanks(5) + "Rating" + blanks(8) + charText(171) +
                                    blanks(13) + charText(172));
    expectColour(g, 8, 15, 57, 10, 0);
    for (int r : {9, 15}) {
        EXPECT_EQ(trimmedRow(g, r), blanks(14) + runOf(196, 45)) << r;
        expectColour(g, r, 15, 59, 11, 0);
    }
    // The name is padded to 14 columns, so the rating starts in column 29 like on the attribute
    // screen. The quarter is written without the blank that numberText would put after it, because
    // trimmedRow has cut that off.
    auto chartRow = [](const std::string& name, int v, int half, int quarter) {
        return blanks(14) + name + blanks(14 - static_cast<int>(name.size())) + numberText(v) + blanks(10) +
               numberText(half) + blanks(10) + " " + std::to_string(quarter);
    };
    // Halves and quarters are rounded up, not to the nearest: 41 / 2 = 20.5 gives 21, and 41 / 4 =
    // 10.25 gives 11. The other rows include quarters of .5 and .75 and a half without a fraction.
    EXPECT_EQ(trimmedRow(g, 10), chartRow("STR", 41, 21, 11));
    EXPECT_EQ(textAt(g, 10, 43, 46), " 21 ");
    EXPECT_EQ(textAt(g, 10, 57, 60), " 11 ");
    EXPECT_EQ(trimmedRow(g, 11), chartRow("REF", 50, 25, 13));
    EXPECT_EQ(trimmedRow(g, 12), chartRow("INT", 63, 32, 16));
    EXPECT_EQ(trimmedRow(g, 13), chartRow("WIL", 45, 23, 12));
    EXPECT_EQ(trimmedRow(g, 14), chartRow("CON", 44, 22, 11));
    EXPECT_EQ(trimmedRow(g, 16), chartRow("MOV", 46, 23, 12));
    EXPECT_EQ(trimmedRow(g, 17), chartRow("DEX", 57, 29, 15));
    for (int r : {10, 11, 12, 13, 14, 16, 17}) expectColour(g, r, 15, 60, 10, 0);
    EXPECT_EQ(trimmedRow(g, 20), blanks(14) + "Hit any key to continue");
    expectColour(g, 20, 15, 37, 14, 0);
}

TEST(AttributeChart, EveryKeyGoesOnToTheCareerScreen) {
    // Esc is in the list because it leaves the program from the attribute screen, but here it is a
    // key like the others and goes on to the careers.
    for (int k : {key::esc, key::enter, int('x')}) {
        GameFixture f;
        f.setRolls({41, 50, 63, 45, 44});
        f.host.key(k);
        EXPECT_EQ(runScreen(f, runAttributeChart), State::careerScreen) << k;
    }
    GameFixture f;
    f.setRolls({41, 50, 63, 45, 44});
    press(f, scan::up);
    EXPECT_EQ(runScreen(f, runAttributeChart), State::careerScreen);
}

TEST(AttributeHelp, TextAndReturnToTheSameScreen) {
    GameFixture f;
    f.setRolls({41, 50, 63, 45, 44});
    f.character.cursorRow = 4;
    f.host.type("h");
    // The flow is started on the attribute screen, so this also checks that h leads to the help.
    // With no second key the help text stays on the grid.
    ASSERT_TRUE(flowWaits(f, State::attributeScreen));
    const char* lines[] = {
        "This program helps you generate stats and skills for Ashcomb",
        "characters. In the stat section, which you",
        "are in now, the computer starts off by rolling your five",
        "basic stats, each with a range of 20 to 79. If the scores",
        "total 275 or above, you're done. Just hit 'Enter' to",
        "accept the rolls, 'r' to re-roll them, or 'Esc' to exit",
        "the program. If your total is less than 275, then you can",
        "add points to your stats until you reach the 275 point",
        "total. There are two rules you may want to know.",
        "",
        "1. You can't reduce a stat below the original roll.",
        "2. You can't raise a stat above 70.",
        "",
        "If you would prefer to just choose your stats without",
        "paying attention to any restrictions, you can do so by",
        "hitting 'C' for 'Choose' at the stat-screen.",
        "",
        "",
        "Hit any key to continue",
        "",
    };
    // Rows count from 1 and the array from 0. The empty strings stand for rows that must be blank,
    // so remains of the attribute screen under the text would be caught.
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(trimmedRow(f.grid(), r), lines[r - 1]) << r;
    expectColour(f.grid(), 1, 1, 60, 14, 0);
    expectColour(f.grid(), 19, 1, 23, 14, 0);

    GameFixture back;
    back.setRolls({41, 50, 63, 45, 44});
    back.character.cursorRow = 4;
    back.host.type("H");
    back.host.key(key::esc);  // any key, Esc too, only returns
    ASSERT_TRUE(flowWaits(back, State::attributeScreen));
    // Reading the help must not start the character afresh: the marker is still on the fourth
    // attribute, in row 9 + 4 = 13, and the total is still that of the rolls.
    EXPECT_EQ(back.character.cursorRow, 4);
    EXPECT_EQ(back.character.pointsUsed, 243);
    EXPECT_TRUE(samePicture(back.grid(), fullDrawOf(back.character)));
    EXPECT_EQ(textAt(back.grid(), 13, 1, 11), kMarker);
}

TEST(FreeChoicePrompt, Text) {
    GameFixture f;
    f.setRolls({41, 50, 63, 45, 44});
    ASSERT_FALSE(runScreen(f, runFreeChoicePrompt));
    const char* lines[] = {
        "As you know from the help section, there are two",
        "restrictions on stat shuffling.",
        "",
        "1. You can't reduce a stat below the original roll.",
        "2. You can't raise a stat above 70.",
        "",
        "By now you should also realize that there is a third,",
        "implicit restriction. You only have a certain number of",
        "points that you can play with (275 less the total of your",
        "five primary stats). For characters who total 275 or",
        "greater on their initial rolls, there are no left over",
        "points to play with.",
        "",
        "Do you want to ignore these restrictions and just choose",
        "your stats as you see fit without any inference from the",
        "rules?  (Y/N)",
        "",
    };
    for (int r = 1; r <= 17; ++r) EXPECT_EQ(trimmedRow(f.grid(), r), lines[r - 1]) << r;
    expectColour(f.grid(), 16, 1, 13, 14, 0);
}

TEST(FreeChoicePrompt, AnswersAndTheSilentReset) {
    using A = std::array<int, 5>;
    // Each case gives the ratings and the mode before the key, then the mode expected after it.
    // With reset set, the current ratings must be back at the rolls; otherwise they stay as they
    // were.
    struct Case {
        const char* what;
        A rolls, current;
        char before;
        int code, extended;
        char after;
        bool reset;
    } cases[] = {
        {"REF raised above 70 and its roll", {45, 60, 50, 50, 50}, {45, 75, 50, 50, 50}, 'Y', 'N', 0, 'N', true},
        {"WIL below its roll", {45, 60, 50, 50, 50}, {45, 60, 50, 30, 50}, 'Y', 'n', 0, 'N', true},
        {"280 from rolls of 250", {50, 50, 50, 50, 50}, {56, 56, 56, 56, 56}, 'Y', 'N', 0, 'N', true},
        {"rolls of 290 untouched", {70, 60, 60, 50, 50}, {70, 60, 60, 50, 50}, 'Y', 'N', 0, 'N', false},
        {"a rolled 74 above 70", {74, 40, 40, 40, 40}, {74, 40, 40, 40, 45}, 'Y', 'N', 0, 'N', false},
        {"Y keeps anything", {45, 60, 50, 50, 50}, {0, 99, 50, 50, 50}, 'N', 'y', 0, 'Y', false},
        {"Esc leaves free choice on", {45, 60, 50, 50, 50}, {0, 99, 50, 50, 50}, 'Y', key::esc, 0, 'Y', false},
        {"an extended key too", {45, 60, 50, 50, 50}, {0, 99, 50, 50, 50}, 'Y', 'N', 1, 'Y', false},
        {"restricted ratings always pass", {45, 60, 50, 50, 50}, {55, 70, 50, 50, 50}, 'N', 'x', 0, 'N', false},
    };
    // The first three cases each break one rule alone. A REF of 75 breaks the limit of 70 while
    // the total is 270, a WIL of 30 is below its roll, and five times 56 is 280 with each rating
    // allowed by itself. Rolls of 290 break nothing as long as they are unchanged.
    for (const auto& c : cases) {
        GameFixture f;
        f.setRolls(c.rolls);
        int sum = 0;
        // The assignment inside the sum stores the rating and adds it in one step. The character's
        // ratings start at index 1, the case's array at 0.
        for (int a = 1; a <= 5; ++a) sum += (f.character.currentRating[static_cast<size_t>(a)] = c.current[static_cast<size_t>(a - 1)]);
        f.character.pointsUsed = sum;
        f.character.freeChoice = c.before;
        // An extended key with the code of N does not count as an answer here and leaves the mode
        // on. The accept prompt differs, as it takes that code from either kind of key.
        c.extended ? f.host.extendedKey(c.code) : f.host.key(c.code);
        EXPECT_EQ(runScreen(f, runFreeChoicePrompt), State::attributeScreen) << c.what;
        EXPECT_EQ(f.character.freeChoice, c.after) << c.what;
        const A& expected = c.reset ? c.rolls : c.current;
        int expectedSum = 0;
        for (int a = 1; a <= 5; ++a) {
            EXPECT_EQ(f.current(a), expected[static_cast<size_t>(a - 1)]) << c.what << " " << a;
            expectedSum += expected[static_cast<size_t>(a - 1)];
        }
        // The total has to follow the ratings. A reset that restored the ratings but kept the old
        // sum would show the wrong number of points used and left.
        EXPECT_EQ(f.character.pointsUsed, expectedSum) << c.what;
    }
}

TEST(FreeChoice, RatingsGoFromZeroToBeyondSeventy) {
    GameFixture f;
    f.setRolls({45, 40, 40, 40, 40});
    // The c opens the prompt and the y answers it, so the arrow keys queued next are read by the
    // attribute screen in free choice.
    f.host.type("cy");
    // 45 presses bring STR down to 0, and the last two must be refused. The total falls from 205
    // to 160, the sum of the other four ratings.
    press(f, scan::left, 47);
    ASSERT_TRUE(flowWaits(f, State::attributeScreen));
    EXPECT_EQ(f.character.freeChoice, 'Y');
    EXPECT_EQ(f.current(1), 0);
    EXPECT_EQ(f.character.pointsUsed, 160);
    EXPECT_EQ(trimmedRow(f.grid(), 10), kMarker + attributeRow("STR", 0, 45).substr(11));
    EXPECT_EQ(textAt(f.grid(), 17, 29, 48), blanks(20));
    EXPECT_EQ(textAt(f.grid(), 20, 46, 57), "(C)hoose = Y");

    GameFixture g;
    g.setRolls({45, 40, 40, 40, 40});
    g.host.type("C");
    g.host.type("Y");
    // STR rises from 45 to 146, so free choice ends neither at 70 nor at 99. The total of 205 +
    // 101 = 306 passes 275 without a refusal.
    press(g, scan::right, 101);
    ASSERT_TRUE(flowWaits(g, State::attributeScreen));
    EXPECT_EQ(g.current(1), 146);
    EXPECT_EQ(textAt(g.grid(), 16, 29, 47), " 306 Points Used   ");
    EXPECT_EQ(textAt(g.grid(), 17, 29, 48), blanks(20));
}

TEST(FreeChoice, SwitchedOffThenOnRedrawsTheRolls) {
    GameFixture f;
    f.setRolls({45, 60, 50, 50, 50});
    f.host.type("cy");
    press(f, scan::down);
    // REF goes from 60 to 75, above both 70 and its roll, so the n that follows takes the ratings
    // back to the rolls. Their sum is 255, which leaves 20 points.
    press(f, scan::right, 15);
    f.host.type("cn");
    ASSERT_TRUE(flowWaits(f, State::attributeScreen));
    EXPECT_EQ(f.current(2), 60);
    EXPECT_EQ(f.character.cursorRow, 2);
    EXPECT_TRUE(samePicture(f.grid(), fullDrawOf(f.character)));
    EXPECT_EQ(textAt(f.grid(), 17, 29, 46), " 20 Points Left   ");
}

TEST(FreeChoice, EscOnThePromptOnlyReturns) {
    GameFixture f;
    f.setRolls({45, 60, 50, 50, 50});
    f.host.type("c");
    f.host.key(key::esc);
    // On the attribute screen Esc would end in the exit screen. Here the prompt has to use it up,
    // so that the flow is waiting on the attribute screen again.
    ASSERT_TRUE(flowWaits(f, State::attributeScreen));
    EXPECT_EQ(f.character.freeChoice, 'N');
    EXPECT_EQ(trimmedRow(f.grid(), 1), blanks(14) + "Ashcomb Character Generator v1.1");
}

}  // namespace
}  // namespace ashcomb
