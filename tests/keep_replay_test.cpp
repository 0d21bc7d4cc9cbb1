// A character killed at any key and continued at the next start: whole runs
// under random keys on the example data, cut off at a random key as SIGKILL
// would (the last record the store was handed is all that is left), then
// started again in the same folder going straight on with the kept
// character, and given the rest of the keys. The screen after continuing is
// the one left, and the end (screen, tones, sheet bytes) is the
// uninterrupted run's. Every record handed over on the way is one that
// reads back and may be continued.
#include <filesystem>
#include <map>

#include "keeping/keeper.h"
#include "app/program.h"
#include "random_keys.h"
#include "support/memory_store.h"
#include "test_support.h"

namespace ashcomb {
namespace {

namespace fs = std::filesystem;

constexpr long kRandomKeysPerRun = 400;
constexpr long kMaxKeysPerRun = 1200;

struct Killed {};

// Keys from a list, each through a wait (polls find none), as a person
// types; at `stopAt` keys served the next wait ends the run (Killed). With
// a generator and no list left, it draws random keys, then keys that
// leave, and adds them to the list.
class ScriptHost : public Host {
public:
    ScriptHost(std::vector<std::string>& keys, size_t from, size_t stopAt, std::mt19937_64* generator = nullptr)
        : keys_(keys), next_(from), stopAt_(stopAt), generator_(generator) {}

    void present(const Grid& grid, const CursorState&) override {
        if (presents++ == 0) firstShown = grid;
        shown = grid;
    }
    void playTone(double hertz, double ticks) override { tones.push_back({hertz, ticks}); }
    std::string nextKey(bool wait) override {
        if (!wait) return "";
        if (next_ == stopAt_) throw Killed{};
        if (next_ == keys_.size()) {
            if (!generator_ || next_ >= static_cast<size_t>(kMaxKeysPerRun)) throw std::runtime_error("the run did not end");
            keys_.push_back(next_ < static_cast<size_t>(kRandomKeysPerRun) ? test::randomKey(*generator_)
                                                                           : test::leavingKey(*generator_));
        }
        return keys_[next_++];
    }

    Grid firstShown, shown;
    long presents = 0;
    std::vector<Tone> tones;

private:
    std::vector<std::string>& keys_;
    size_t next_, stopAt_;
    std::mt19937_64* generator_;
};

std::map<std::string, std::string> sheets(const fs::path& dir) {
    std::map<std::string, std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name == "skills.dat" || name == "careers.dat") continue;
        std::ifstream in(e.path(), std::ios::binary);
        found[name] = std::string(std::istreambuf_iterator<char>(in), {});
        fs::remove(e.path());
    }
    return found;
}

TEST(KeepReplay, AKilledRunContinuesToTheSameScreenAndTheSameSheet) {
    test::TempDir dir;
    if (!test::copyExamples(dir)) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    const SkillTable skills = loadSkillTable();
    const CareerTable careers = loadUsableCareerTable();

    constexpr int kRuns = 60, kKillsPerRun = 4;
    std::mt19937_64 seeds(20261226);
    int continued = 0, handed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const std::uint64_t seed = seeds();
        const long seconds = static_cast<long>(seed % 86400);
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));

        // The uninterrupted run, which also draws the keys.
        std::vector<std::string> keys;
        std::mt19937_64 generator(seed);
        ScriptHost whole(keys, 0, SIZE_MAX, &generator);
        {
            Console console(whole);
            ASSERT_EQ(runProgram(console, seconds), 0);
        }
        const std::map<std::string, std::string> sheet = sheets(dir.path());

        for (int kill = 0; kill < kKillsPerRun; ++kill) {
            const size_t k = 1 + generator() % (keys.size() - 1);
            SCOPED_TRACE("killed after key " + std::to_string(k) + " of " + std::to_string(keys.size()));
            MemoryStore store;
            ScriptHost first(keys, 0, k);
            {
                Console console(first);
                EXPECT_THROW(runProgram(console, seconds, nullptr, KeepingOptions{&store}), Killed);
            }
            for (const std::string& record : store.handed) {
                KeptReading reading = readKeptRecord(record);
                ASSERT_TRUE(reading.record) << reading.problem;
                ASSERT_EQ(keptRecordProblem(*reading.record, skills, careers), "") << record;
            }
            handed += static_cast<int>(store.handed.size());
            if (store.current().empty()) {
                // Killed before the first key could be kept, or after the save.
                continue;
            }
            ++continued;
            store.own.clear();
            ScriptHost second(keys, k, SIZE_MAX);
            {
                Console console(second);
                RunOutcome outcome;
                ASSERT_EQ(runProgram(console, seconds, &outcome, KeepingOptions{&store, true}), 0) << outcome.note;
            }
            ASSERT_EQ(store.taken.size(), 1u);
            EXPECT_TRUE(second.firstShown == first.shown) << "the screen after continuing is not the one left";
            EXPECT_TRUE(second.shown == whole.shown) << "the end is not the uninterrupted run's";
            std::vector<Tone> tones = first.tones;
            tones.insert(tones.end(), second.tones.begin(), second.tones.end());
            EXPECT_TRUE(tones == whole.tones) << "the tones";
            EXPECT_EQ(sheets(dir.path()), sheet);
            EXPECT_TRUE(store.records.empty()) << "the record stays after the end";
            if (testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(continued, kRuns * kKillsPerRun / 2);
    RecordProperty("continued", continued);
    RecordProperty("recordsHanded", handed);
}

}  // namespace
}  // namespace ashcomb
