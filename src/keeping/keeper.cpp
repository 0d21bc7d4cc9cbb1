/*
 * Collects a session into one record in memory and hands its text to the store. enter() overwrites
 * the snapshot and empties the press list, pressed() adds to that list and marks the record dirty,
 * and waiting() writes the record out and clears the mark. A stored record is thus a checkpoint
 * plus the presses that came after it, and restoreKept() sets the first before it queues the
 * second.
 */
#include "keeping/keeper.h"

#include <utility>

namespace ashcomb {

Keeper::Keeper(KeptStore& store, std::string folder, DataIdentity skillsFile, DataIdentity careersFile,
               std::function<std::int64_t()> clock)
    : store_(store), clock_(std::move(clock)) {
    record_.folder = std::move(folder);
    record_.skillsFile = skillsFile;
    record_.careersFile = careersFile;
    record_.begun = record_.changed = clock_();
}

Keeper::~Keeper() {
    // Both callbacks capture this, so they are taken out before the object goes; the console must
    // therefore outlive the Keeper.
    if (console_) console_->watch(nullptr, nullptr);
}

void Keeper::watch(Console& console) {
    console_ = &console;
    console.watch([this](const std::string& press) { pressed(press); }, [this] { waiting(); });
}

void Keeper::goOnFrom(const KeptRecord& record) {
    record_.begun = record.begun;
    record_.changed = record.changed;
}

void Keeper::enter(const Game& g, State state) {
    if (done_) return;
    if (state == State::exitScreen || state == State::end) {
        store_.drop();
        done_ = true;
        return;
    }
    const Character& ch = g.character;
    record_.state = state;
    record_.character = ch;
    // Zeros stand for no career, so the row of an earlier checkpoint does not linger when the
    // index is outside 1 to careerCount().
    record_.careerRow = {};
    if (ch.careerIndex >= 1 && ch.careerIndex <= g.careers.careerCount())
        record_.careerRow = g.careers.career(ch.careerIndex).careerPoints;
    record_.random = g.random.state();
    record_.skillScreen = g.skillScreen;
    record_.characterName = g.characterName;
    record_.console = g.console.state();
    // The snapshot already holds the effect of the earlier presses; replayed on top of it they
    // would count twice.
    record_.presses.clear();
}

void Keeper::pressed(const std::string& press) {
    if (done_) return;
    record_.presses.push_back(press);
    // A replayed press is the kept record's own: nothing new to keep.
    if (!console_->replaying()) dirty_ = true;
}

void Keeper::waiting() {
    if (done_ || !dirty_) return;
    dirty_ = false;
    record_.changed = clock_();
    std::string bytes = writeKeptRecord(record_);
    // A record that would be too large to read back is not written: the one
    // before stays, and the next state's checkpoint starts small again.
    if (bytes.size() <= kMaxKeptRecordBytes) store_.keep(bytes);
}

void restoreKept(Game& g, const KeptRecord& r) {
    g.character = r.character;
    if (r.character.careerIndex >= 1 && r.character.careerIndex <= g.careers.careerCount())
        g.careers.career(r.character.careerIndex).careerPoints = r.careerRow;
    g.random = Random(r.random);
    g.skillScreen = r.skillScreen;
    g.characterName = r.characterName;
    g.console.restore(r.console);
    g.console.replay(r.presses);
}

}  // namespace ashcomb
