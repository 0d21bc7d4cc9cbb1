// Keeps the character in progress after every key: a checkpoint each time
// the driver enters a state, the key presses the console hands out since,
// and the whole record handed to the store whenever the console is about to
// wait for a key and a key has come since the last one (so the screen is
// already shown and the write never delays it). Keeping begins with the
// first key; the record goes when the flow reaches the exit screen (Esc or a
// save), and stays on every other way out, so the character can be
// continued at the next start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "keeping/kept_record.h"
#include "keeping/kept_store.h"
#include "screens/game.h"

namespace ashcomb {

class Keeper {
public:
    // The character is kept in `store` as begun in `folder` on data files
    // of these identities; `clock` gives the time of day in seconds since the
    // epoch.
    Keeper(KeptStore& store, std::string folder, DataIdentity skillsFile, DataIdentity careersFile,
           std::function<std::int64_t()> clock);
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // Hears the console's key presses and waits from now on.
    void watch(Console& console);

    // Going on with a kept character: its record as it was kept.
    void goOnFrom(const KeptRecord& record);

    // The driver enters `state`: a new checkpoint, or, for the exit screen,
    // the end of keeping.
    void enter(const Game& g, State state);

private:
    void pressed(const std::string& press);
    void waiting();

    KeptStore& store_;
    std::function<std::int64_t()> clock_;
    Console* console_ = nullptr;
    KeptRecord record_;
    bool dirty_ = false;  // a key came since the record was last handed over
    bool done_ = false;
};

// Puts a record's checkpoint into a game and its console and queues its key
// presses for the console to replay.
void restoreKept(Game& g, const KeptRecord& record);

}  // namespace ashcomb
