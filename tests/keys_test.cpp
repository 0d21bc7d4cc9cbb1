// readKey with its sounds, and the sweep, on the in-memory host.
#include "test_support.h"

#include "character/keys.h"

namespace ashcomb {
namespace {

using test::MemoryConsole;

// The tone that readKey plays for a key, compared by exact pitch and length.
const Tone kClick{10000, 0.1};

std::vector<Tone> enterRun() {
    std::vector<Tone> run;
    // The pitches climb in steps of 200, from 200 to 2000 hertz.
    for (int k = 1; k <= 10; ++k) run.push_back({200.0 * k, 0.1});
    return run;
}

TEST(ReadKey, EnterClicksThenPlaysTheRisingRun) {
    MemoryConsole m;
    m.host.key(13);
    EXPECT_EQ(readKey(m.console), (KeyEvent{13, 0}));
    // The click comes first and the ten rising tones follow. Comparing whole lists checks the
    // order and also that nothing else sounds.
    std::vector<Tone> expected{kClick};
    for (const Tone& t : enterRun()) expected.push_back(t);
    EXPECT_EQ(m.host.tones, expected);
}

TEST(ReadKey, KeysAndTheirPairs) {
    // The second number of an event is 1 for an extended key and 0 for an ordinary one. It is
    // needed because Up and H share the code 72, as Left and K share 75.
    struct Case { const char* what; std::string press; KeyEvent event; } cases[] = {
        {"Up", std::string(1, '\0') + 'H', {72, 1}},
        {"H", "H", {72, 0}},
        {"h", "h", {104, 0}},
        {"Esc", "\x1b", {27, 0}},
        {"Left", std::string(1, '\0') + 'K', {75, 1}},
        {"K", "K", {75, 0}},
        {"Right", std::string(1, '\0') + 'M', {77, 1}},
        {"Down", std::string(1, '\0') + 'P', {80, 1}},
        {"P", "P", {80, 0}},
        {"F1", std::string(1, '\0') + ';', {59, 1}},
        {"F12", std::string(1, '\0') + '\x86', {134, 1}},
        {"Backspace", "\b", {8, 0}},
        {"e acute", "\x82", {130, 0}},
    };
    for (const auto& c : cases) {
        // A new console for each row keeps the tones of one press out of the next comparison.
        MemoryConsole m;
        m.host.keys.push_back(c.press);
        EXPECT_EQ(readKey(m.console), c.event) << c.what;
        EXPECT_EQ(m.host.tones, std::vector<Tone>{kClick}) << c.what << ": the click only";
    }
    // Both numbers must match: 72 counts as Up only with 1, and as H only with 0.
    EXPECT_TRUE(isExtended(KeyEvent{72, 1}, key::up));
    EXPECT_FALSE(isExtended(KeyEvent{72, 0}, key::up));
    EXPECT_TRUE(isOrdinary(KeyEvent{72, 0}, 'H'));
    EXPECT_FALSE(isOrdinary(KeyEvent{72, 1}, 'H'));
}

TEST(ReadKey, TwoQueuedKeysComeInOrderEachWithItsClick) {
    MemoryConsole m;
    m.host.type("ab");
    EXPECT_EQ(readKey(m.console), (KeyEvent{'a', 0}));
    // The first read must take one press and leave the second queued.
    EXPECT_EQ(readKey(m.console), (KeyEvent{'b', 0}));
    EXPECT_EQ(m.host.tones, (std::vector<Tone>{kClick, kClick}));
}

TEST(ReadKey, ShowsTheScreenBeforeWaiting) {
    MemoryConsole m;
    m.console.printText("Ready");
    // The key is queued beforehand so that the read has something to return.
    m.host.key('x');
    readKey(m.console);
    EXPECT_EQ(test::trimmedRow(m.host.shown, 1), "Ready");
}

TEST(Sweep, HundredAndTwentyTonesCrossingInTheMiddle) {
    MemoryConsole m;
    playSweep(m.console);
    const auto& t = m.host.tones;
    // Two voices sound in turn for 60 steps, which makes 120 tones.
    ASSERT_EQ(t.size(), 120u);
    EXPECT_EQ(t[0], (Tone{50, 0.1}));
    EXPECT_EQ(t[1], (Tone{3050, 0.1}));
    // Step k has its rising tone at index 2(k - 1) and its falling tone just after. For k = 30
    // these are 58 and 59, with 1500 and 3100 - 1500 = 1600 hertz.
    EXPECT_EQ(t[58], (Tone{1500, 0.1}));  // k = 30
    EXPECT_EQ(t[59], (Tone{1600, 0.1}));
    EXPECT_EQ(t[60], (Tone{1550, 0.1}));  // k = 31: the voices meet
    EXPECT_EQ(t[61], (Tone{1550, 0.1}));
    EXPECT_EQ(t[118], (Tone{3000, 0.1}));
    EXPECT_EQ(t[119], (Tone{100, 0.1}));
    // The starting values lie outside the sweep, so the first tones replace them.
    double low = 1e9, high = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        int k = static_cast<int>(i / 2) + 1;
        // Even indexes hold the rising voice and odd ones the falling voice. The pitches are whole
        // numbers, which a double holds exactly, so plain equality works.
        EXPECT_EQ(t[i].hertz, i % 2 == 0 ? 50.0 * k : 3100.0 - 50.0 * k) << i;
        EXPECT_EQ(t[i].ticks, 0.1);
        low = std::min(low, t[i].hertz);
        high = std::max(high, t[i].hertz);
    }
    EXPECT_EQ(low, 50);
    // Both extremes fall in the first step, since the falling voice starts at 3050 and the rising
    // one ends at 3000.
    EXPECT_EQ(high, 3050);
}

}  // namespace
}  // namespace ashcomb
