// An in-memory host for tests: it keeps the last grid shown, takes key
// presses from a scripted queue, records every tone instead of sounding it
// and notes the sheets the save says it wrote.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/pc_keyboard.h"  // the scan codes the tests name

namespace ashcomb {

struct Tone {
    double hertz;
    double ticks;
    bool operator==(const Tone&) const = default;
};

// Thrown when the program waits for a key and the script has none left, so a
// test can stop a run at the moment the user would see the screen.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("no scripted key left") {}
};

class MemoryHost : public Host {
public:
    void present(const Grid& grid, const CursorState& cursor) override;
    std::string nextKey(bool wait) override;
    void playTone(double hertz, double ticks) override { tones.push_back({hertz, ticks}); }
    void fileSaved(const std::string& path) override { saved.push_back(path); }
    // The lines go on the grid, as on a host without a place of its own;
    // the answers offered with them are noted.
    std::optional<std::string> showReport(const std::vector<std::string>&,
                                          std::span<const ReportAnswer> offered) override {
        answersOffered.emplace_back(offered.begin(), offered.end());
        return std::nullopt;
    }

    // Queues key presses: every character of `text` as an ordinary key.
    void type(const std::string& text);
    void key(int code) { keys.push_back(std::string(1, static_cast<char>(code))); }
    void extendedKey(int scan) { keys.push_back(std::string(1, '\0') + static_cast<char>(scan)); }

    std::deque<std::string> keys;
    std::vector<Tone> tones;
    std::vector<std::string> saved;  // paths, in the order the save told them
    std::vector<std::vector<ReportAnswer>> answersOffered;  // with each report or question
    Grid shown;
    CursorState cursor;
    long presents = 0;
};

// A host that writes the lines before the full screen in its own way (a
// terminal: on its normal screen, where the cursor stands), as a list of
// reports; each is answered by the next of `answers` (an empty press when
// there is none), and never by the scripted keys.
struct LineReportHost : MemoryHost {
    std::optional<std::string> showReport(const std::vector<std::string>& lines,
                                          std::span<const ReportAnswer> offered) override {
        reports.push_back(lines);
        answersOffered.emplace_back(offered.begin(), offered.end());
        if (answers.empty()) return std::string();
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::vector<std::string>> reports;
    std::deque<std::string> answers;
};

}  // namespace ashcomb
