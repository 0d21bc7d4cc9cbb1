// The ways a host ends a run from inside a wait (console/host.h) as the
// program takes them: a restart passes through runProgram untouched, with
// no rescue file, and the character stays kept for the next start (the cut
// off run's rescue is rescue_test's).
#include <filesystem>

#include "app/program.h"
#include "keeping/kept_record.h"
#include "support/memory_store.h"
#include "test_support.h"

namespace ashcomb {
namespace {

// Restarts the run the way the page does once the script is used up: the
// next key wait throws RunRestarted.
struct RestartingHost : MemoryHost {
    std::string nextKey(bool wait) override {
        if (keys.empty() && wait) throw RunRestarted{};
        return MemoryHost::nextKey(wait);
    }
};

TEST(WaysOut, ARestartPassesThroughWithoutRescueAndTheCharacterStaysKept) {
    test::TempDir dir;
    if (!test::copyExamples(dir)) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    MemoryStore store;
    RestartingHost host;
    host.key(13);
    host.type("yx1x");  // accepted, the chart, the first career and its points: the skill screen
    RunOutcome outcome;
    {
        Console console(host);
        EXPECT_THROW(runProgram(console, 1000, &outcome, KeepingOptions{&store}), RunRestarted);
    }
    EXPECT_TRUE(outcome.rescueFile.empty());
    EXPECT_TRUE(outcome.rescueFailure.empty());
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2) << "only the data files: no rescue sheet";
    EXPECT_EQ(store.drops, 0);
    ASSERT_EQ(store.records.size(), 1u);
    KeptReading reading = readKeptRecord(store.records.begin()->second);
    ASSERT_TRUE(reading.record);
    EXPECT_EQ(reading.record->state, State::skillScreen);

    // the next run goes on with it
    MemoryHost next;
    Console console(next);
    EXPECT_THROW(runProgram(console, 1000, nullptr, KeepingOptions{&store, true}), ScriptEnded);
    EXPECT_EQ(store.taken, std::vector<std::string>{store.records.begin()->first});
}

}  // namespace
}  // namespace ashcomb
