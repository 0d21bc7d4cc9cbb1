// A long session on the skill screen: 100,000 commands through the driver
// loop, with the stack depth and the resident memory watched as it runs.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>

#include "app/program.h"
#include "screens/prerequisite.h"
#include "skill_fixture.h"

namespace ashcomb {
namespace {

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;  // 4 KiB pages
}

// Keys from an endless cycle of commands; it notes how deep the stack is at
// every wait for a key, and the memory in use at two moments.
class EndlessHost : public Host {
public:
    explicit EndlessHost(long commands) : commands_(commands) {}
    void present(const Grid&, const CursorState&) override {}
    void playTone(double, double) override { ++tones; }
    std::string nextKey(bool wait) override {
        if (!wait) return "";
        // The frame address, not a local's: sanitizers may keep locals elsewhere.
        auto depth = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (served == 1000) lowest = highest = depth;
        if (served > 1000) {
            lowest = std::min(lowest, depth);
            highest = std::max(highest, depth);
        }
        static const std::vector<std::string> cycle = {
            "M", "1", "\r",                      // add Welding in slot 1
            ext(72), ext(77), ext(77), ext(75),  // onto it: raise twice, lower once
            ext(80),                             // back to the entry bar
            "L", "\r",                           // add a language (slot 1), no detail
            "v", "1", "x", "x", "0",             // list Mechanical, close, back
            "h", "x", "x",                       // both help pages
            "o", "n",                            // optional rule: no
            "\r", "n",                           // accept with points left? not yet
            ext(72), ext(75), ext(75),           // Welding: lower, remove
            ext(72), ext(75), ext(75), ext(75), ext(75),  // the language: 3, 2, 1 points, removed
            "S", "1", "5", "\r",                  // warning 5
        };
        const long length = static_cast<long>(cycle.size());
        if (served == commands_ / 10) memoryEarly = residentKilobytes();
        if (served >= commands_ && served % length == 0) {
            memoryLate = residentKilobytes();
            return served++, std::string(1, 27);  // Esc ends the session
        }
        if (served > commands_ + 2 * length) throw std::runtime_error("the session did not end");
        return cycle[static_cast<size_t>(served++ % length)];
    }

    static std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

    long served = 0;
    long tones = 0;
    std::uintptr_t lowest = 0, highest = 0;
    long memoryEarly = 0, memoryLate = 0;

private:
    long commands_;
};

TEST(LongRun, HundredThousandCommandsKeepStackAndMemoryFlat) {
    constexpr long kCommands = 100000;
    EndlessHost host(kCommands);
    Console console(host);
    Character ch = test::fixtureCharacter();
    SkillTable skills = test::fixtureTable();
    CareerTable careers;
    careers.careers.push_back(CareerRecord{"Tester", {0, 10, 10, 10, 10, 10, 10, 10}});
    Random random(1);
    NameLists names = fillNameLists();
    Game game{console, ch, skills, careers, random, names};

    EXPECT_EQ(runScreenFlow(game, State::skillScreen), 0);
    EXPECT_GE(host.served, kCommands);
    EXPECT_EQ(ch.slotCount, 0);  // every cycle ends where it began
    EXPECT_EQ(budgetTotal(ch), 70);

    // Every wait for a key happens at about the same depth: nothing nests.
    EXPECT_LT(host.highest - host.lowest, 16u * 1024) << "stack spread in bytes";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(host.memoryLate - host.memoryEarly, 512) << "resident memory grew (KiB)";
#endif
}

}  // namespace
}  // namespace ashcomb
