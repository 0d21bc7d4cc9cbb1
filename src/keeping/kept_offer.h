// What start-up does with the characters kept from earlier runs: the newest
// one begun in this folder on the same data files is offered, inline before
// the full screen (as a start-up report is shown), to be continued, left
// for later or discarded; records that do not read back or break the rules
// are set aside (or dropped, by a store with no place to set them aside),
// and one built on other data files is named with the file that changed and
// stays. Also the list of every kept character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "keeping/kept_record.h"
#include "keeping/kept_store.h"

namespace ashcomb {

// The folder the program runs in and the data files it has loaded; and
// the command that lists every kept character, for the offer to name ("":
// the host has none).
struct KeptHere {
    std::string folder;
    DataIdentity skillsFile;
    DataIdentity careersFile;
    const SkillTable& skills;
    const CareerTable& careers;
    std::string listCommand = "ashcomb --list-kept";
};

struct StartChoice {
    std::optional<KeptRecord> record;  // the character to go on with (the store has it taken)
    std::string nothing;               // going straight on: why there is no character to go on with
    bool stop = false;                 // nothing can be kept, and the player chose to stop
};

// Asks, when there is something to ask or tell, and returns the choice.
// When the store cannot keep, that is told with its cause and the player
// chooses to play without keeping (any key) or to stop (Esc).
// straightOn: the newest kept character of this folder is taken without a
// question (ashcomb --continue); when there is none, `nothing` says why.
StartChoice chooseAtStart(Console& console, KeptStore& store, const KeptHere& here, bool straightOn);

// Every kept character, one per line: when it was last changed, its name,
// its screen, the folder it was begun in, and whether another program run
// has it open; records that do not read back are named with the reason.
std::string keptList(KeptStore& store);

// A character as the notes name it: "Ada, on the skill screen, last
// changed 2025-12-26 10:15".
std::string keptSummary(const KeptRecord& record);

// A time as the notes show it: "2025-12-26 10:15", local time.
std::string shownTime(std::int64_t secondsSinceEpoch);

}  // namespace ashcomb
