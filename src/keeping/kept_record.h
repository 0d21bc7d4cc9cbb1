// The record of a character in progress, as it is kept between runs: a
// checkpoint of everything the flow depends on, taken as the driver enters a
// state, and the key presses read since. Going on with it restores the
// checkpoint and hands the presses to the screens again, so the same keys
// give the same screen and, at the end, the same sheet.
//
// The record is plain text, one item per line, from a version line to an end
// line that carries a hash of everything before it: a record cut short, of
// another version or of another program never reads back. A record that does
// read back is still outside input; keptRecordProblem checks it against the
// data files and the rules before anything of it is used.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character/character.h"
#include "console/console.h"
#include "data/career_table.h"
#include "data/data_identity.h"
#include "data/skill_table.h"
#include "screens/game.h"

namespace ashcomb {

constexpr int kKeptRecordVersion = 1;
// No record is larger: a larger one is neither written nor read.
constexpr std::size_t kMaxKeptRecordBytes = 64 * 1024;
// Why a larger one is not read, in the notes.
constexpr const char* kKeptRecordTooLarge = "it is larger than 64 KB";

struct KeptRecord {
    // What the start-up offer and the list tell of it.
    std::string folder;          // where it was begun, an absolute path
    std::int64_t begun = 0;      // seconds since the epoch
    std::int64_t changed = 0;
    DataIdentity skillsFile;     // what skills.dat and careers.dat were
    DataIdentity careersFile;
    // The checkpoint, at the entry of `state`.
    State state = State::roll;
    Character character;
    std::array<int, kCategories + 1> careerRow{};  // the chosen career's values, once chosen
    std::uint64_t random = 0;
    SkillScreenState skillScreen;
    std::string characterName;
    ConsoleState console;
    // The key presses read since the checkpoint, in their order.
    std::vector<std::string> presses;
};

std::string writeKeptRecord(const KeptRecord& record);

struct KeptReading {
    std::optional<KeptRecord> record;
    std::string problem;  // why it does not read back, when it does not
};

// Reads a whole record, strictly: every line in its place, every number in
// its form, nothing before or after.
KeptReading readKeptRecord(std::string_view bytes);

// The version a record's first line names (kKeptRecordVersion in this
// program's own records), or 0 when it is no record of this program's: a
// store shared with later versions leaves theirs alone.
int keptRecordVersion(std::string_view bytes);

// Why the record may not be continued on these data files, or "" when it
// may: values the data files or the rules do not allow. The identity of the
// data files and the folder are the caller's to compare.
std::string keptRecordProblem(const KeptRecord& record, const SkillTable& skills, const CareerTable& careers);

// The screen the character was left on, for people: "the skill screen".
std::string screenName(State state);

}  // namespace ashcomb
