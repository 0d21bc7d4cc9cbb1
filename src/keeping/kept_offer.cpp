#include "keeping/kept_offer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <span>
#include <vector>

#include "console/cp437.h"
#include "console/file_name.h"
#include "console/pc_keyboard.h"
#include "console/utf8.h"
#include "console/visible_text.h"

namespace ashcomb {

// What start-up finds in the store and what it says about it; nothing here
// waits for a key (the page's build leaves it out of Asyncify by this name).
namespace kept_notes {

// A kept record that reads back.
struct Found {
    std::string id;
    KeptRecord record;
    bool inUse = false;  // another program run keeps it now
};

// The character's name as the screens show it, in UTF-8: every code as its
// glyph, so nothing in it acts on the terminal.
std::string shownName(const std::string& cp437) {
    std::string out;
    for (char c : cp437) appendUtf8(out, cp437Glyph(static_cast<std::uint8_t>(c)));
    return out;
}

// "Ada, on the skill screen, last changed 2025-12-26 10:15"
std::string summary(const KeptRecord& r) {
    std::string name = r.characterName.empty() ? "no name yet" : shownName(r.characterName);
    return name + ", on " + screenName(r.state) + ", last changed " + shownTime(r.changed);
}

// The character as a button names it: "Ada" or "the character".
std::string whose(const KeptRecord& r) {
    return r.characterName.empty() ? "the character" : shownName(r.characterName);
}

// Which data files differ from those the record was built on.
std::string changedFiles(const KeptRecord& r, const KeptHere& here) {
    const bool skills = !(r.skillsFile == here.skillsFile), careers = !(r.careersFile == here.careersFile);
    if (skills && careers) return "skills.dat and careers.dat";
    if (skills) return "skills.dat";
    if (careers) return "careers.dat";
    return "";
}

// The records, newest first (the records stay where they are); sorted by
// insertion, which leaves the page's build 1 KB smaller than std::sort.
std::vector<const Found*> newestFirst(const std::vector<Found>& found) {
    std::vector<const Found*> order;
    for (const Found& f : found) {
        auto later = [&](const Found* o) {
            return o->record.changed < f.record.changed || (o->record.changed == f.record.changed && o->id < f.id);
        };
        size_t at = 0;
        while (at < order.size() && !later(order[at])) ++at;
        order.insert(order.begin() + static_cast<long>(at), &f);
    }
    return order;
}

// What the start asks or tells, and what the answers do. Made and answered
// out of line: chooseAtStart waits for a key, and whatever is inlined into
// it is instrumented by Asyncify in the page's build.
struct StartPlan {
    std::vector<std::string> lines;       // the notes, then the question, if any
    std::array<ReportAnswer, 3> answers;  // the keys that answer, for a host's buttons
    std::size_t answerCount = 0;
    std::vector<Found> offered;           // of this folder, on these data files
    std::vector<const Found*> order;      // offered, newest first
    std::vector<Found> changed;           // of this folder, on other data files
    const Found* changedNewest = nullptr;
    std::string nothing;                  // going straight on: why there is nothing
    bool straightOn = false;
    bool cannotKeep = false;              // the store cannot keep: play on or stop
};

constexpr const char* kPlayOnOrStop = "Esc: stop   any other key: play on without keeping the character";

[[gnu::noinline]] StartPlan planStart(KeptStore& store, const KeptHere& here, bool straightOn) {
    StartPlan plan;
    plan.straightOn = straightOn;
    std::vector<std::string>& notes = plan.lines;
    if (std::string problem = store.problem(); !problem.empty()) {
        notes.insert(notes.end(), {"Characters cannot be kept in this run:", "  " + problem + "."});
        plan.cannotKeep = true;
    }
    for (const KeptEntry& e : store.entries()) {
        if (e.inUse) continue;  // another program run keeps it: not ours to read or move
        if (!e.notKept.empty()) {
            notes.insert(notes.end(), {"A character of an earlier run could not be kept:", "  " + e.notKept + "."});
            store.discard(e.id);  // told once
            continue;
        }
        std::string why = e.refusal;
        std::optional<KeptRecord> record;
        if (why.empty()) {
            KeptReading reading = readKeptRecord(e.bytes);
            why = reading.problem;
            record = std::move(reading.record);
        }
        if (record && record->folder != here.folder) continue;
        if (record && !changedFiles(*record, here).empty()) {
            plan.changed.push_back({e.id, std::move(*record)});
            continue;
        }
        if (record) why = keptRecordProblem(*record, here.skills, here.careers);
        if (why.empty()) {
            plan.offered.push_back({e.id, std::move(*record)});
            continue;
        }
        const std::string aside = store.setAside(e.id);
        notes.insert(notes.end(), {aside.empty() ? "A kept character was dropped:"
                                                 : "A kept character was set aside as " + visibleText(aside) + ":",
                                   "  " + why + "."});
    }
    plan.order = newestFirst(plan.offered);
    if (!plan.changed.empty()) plan.changedNewest = newestFirst(plan.changed).front();

    if (straightOn) {
        if (const Found* c = plan.changedNewest)
            plan.nothing = "the character kept here (" + summary(c->record) + ") was built on another " +
                           changedFiles(c->record, here);
        else
            plan.nothing = "no character begun in " + visibleText(here.folder) + " is kept";
        if (plan.cannotKeep) notes.push_back(kPlayOnOrStop);
        else if (!notes.empty()) notes.push_back("Hit any key to continue");
    } else if (plan.cannotKeep) {
        notes.push_back(kPlayOnOrStop);
        plan.answers = {{{"Play on without keeping", "\r"}, {"Stop", "\x1b"}}};
        plan.answerCount = 2;
    } else if (!plan.order.empty()) {
        notes.insert(notes.end(), {"A character from an earlier run in this folder is kept:",
                                   "  " + summary(plan.order.front()->record)});
        const size_t others = plan.offered.size() - 1 + plan.changed.size();
        if (others > 0)
            notes.push_back("  (" + std::to_string(others) + (others == 1 ? " more is" : " more are") + " kept here" +
                            (here.listCommand.empty() ? "" : ": " + here.listCommand) + ")");
        notes.push_back("C or Enter: continue it   D: discard it   any other key: a new one (it stays)");
        const KeptRecord& newest = plan.order.front()->record;
        plan.answers = {{{"Continue " + whose(newest) + " on " + screenName(newest.state), "c"},
                         {"New character", "n"},
                         {"Discard " + whose(newest), "d"}}};
        plan.answerCount = 3;
    } else if (const Found* c = plan.changedNewest) {
        notes.insert(notes.end(), {"A character from an earlier run in this folder is kept but cannot go on:",
                                   "  " + summary(c->record) + ",",
                                   "  was built on another " + changedFiles(c->record, here) +
                                       "; it stays kept until that is back.",
                                   "D: discard it   any other key: a new character (it stays kept)"});
        plan.answers = {{{"New character", "n"}, {"Discard " + whose(c->record), "d"}}};
        plan.answerCount = 2;
    } else if (!notes.empty()) {
        notes.push_back("Hit any key to continue");
        plan.answers = {{{"OK", "\r"}}};
        plan.answerCount = 1;
    }
    return plan;
}

// Goes on with the newest offered character that no other run has taken.
std::optional<KeptRecord> takeNewest(KeptStore& store, const StartPlan& plan) {
    for (const Found* f : plan.order)
        if (store.take(f->id)) return f->record;
    return std::nullopt;
}

bool isKey(const std::string& press, char upper) {
    return press.size() == 1 && (press[0] == upper || press[0] == upper - 'A' + 'a');
}

bool isEnter(const std::string& press) {
    return press.size() == 1 && (press[0] == ascii::enter || press[0] == ascii::ctrlEnter);
}

// What the key that answered the plan does.
[[gnu::noinline]] StartChoice answerStart(KeptStore& store, const StartPlan& plan, const std::string& press) {
    StartChoice choice;
    if (plan.cannotKeep && press.size() == 1 && press[0] == ascii::esc) {
        choice.stop = true;
    } else if (plan.straightOn) {
        choice.record = takeNewest(store, plan);
        if (!choice.record) choice.nothing = plan.nothing;
    } else if (plan.cannotKeep) {
        // Played on, keeping nothing.
    } else if (!plan.order.empty()) {
        if (isKey(press, 'C') || isEnter(press)) choice.record = takeNewest(store, plan);
        else if (isKey(press, 'D')) store.discard(plan.order.front()->id);
    } else if (plan.changedNewest && isKey(press, 'D')) {
        store.discard(plan.changedNewest->id);
    }
    return choice;
}

}  // namespace kept_notes

using namespace kept_notes;

namespace {

// Shows the plan's lines before the full screen and returns the key that
// answers: in the host's own way when it has one, else on the grid.
std::string ask(Console& console, const StartPlan& plan) {
    const std::span<const ReportAnswer> answers(plan.answers.data(), plan.answerCount);
    if (std::optional<std::string> press = console.showReport(plan.lines, answers)) return *press;
    for (const std::string& line : plan.lines) console.printText(consoleName(line), PrintSeparator::lineEnd);
    return console.waitKey();
}

}  // namespace

std::string keptSummary(const KeptRecord& record) { return summary(record); }

std::string shownTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

StartChoice chooseAtStart(Console& console, KeptStore& store, const KeptHere& here, bool straightOn) {
    const StartPlan plan = planStart(store, here, straightOn);
    const std::string press = plan.lines.empty() ? std::string() : ask(console, plan);
    return answerStart(store, plan, press);
}

std::string keptList(KeptStore& store) {
    // A folder that cannot be written still lists what it holds.
    const std::string problem = store.problem();
    const std::string cannot = problem.empty() ? "" : "No character can be kept: " + problem + ".\n";
    std::vector<Found> found;
    std::string unread;
    std::vector<KeptEntry> entries = store.entries();
    for (KeptEntry& e : entries) {
        if (!e.notKept.empty()) {
            unread += "not kept by an earlier run: " + e.notKept + "\n";
            continue;
        }
        std::string why = e.refusal;
        if (why.empty()) {
            KeptReading reading = readKeptRecord(e.bytes);
            if (reading.record) {
                found.push_back({e.id, std::move(*reading.record), e.inUse});
                continue;
            }
            why = reading.problem;
        }
        unread += visibleText(store.where(e.id)) + ": does not read back: " + why + "\n";
    }
    std::string text;
    for (const Found* newest : newestFirst(found)) {
        const Found& f = *newest;
        text += shownTime(f.record.changed) + "  " +
                (f.record.characterName.empty() ? "no name yet" : shownName(f.record.characterName)) + ", on " +
                screenName(f.record.state) + ", begun in " + visibleText(f.record.folder) +
                (f.inUse ? " (open in another program)" : "") + "\n";
    }
    if (text.empty() && unread.empty()) return cannot.empty() ? "No character is kept.\n" : cannot;
    return cannot + text + unread;
}

}  // namespace ashcomb
