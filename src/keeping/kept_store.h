// Where the records of characters in progress are kept (keeping/kept_record.h):
// a folder of the user's own on the terminal (terminal/kept_folder.h), the
// browser's storage in the page (web/web_kept_store.h), memory in the tests. Each record is an
// entry with a name of the store's choosing; the store holds the records of
// every program run, and each run writes only its own.
#pragma once

#include <string>
#include <vector>

namespace ashcomb {

struct KeptEntry {
    std::string id;       // the store's name for it
    std::string bytes;    // the record as it is stored, when it could be read
    std::string refusal;  // why it was not read (a link, another user's file, too large), else ""
    bool inUse = false;   // another program run keeps its character there now
    // A character an earlier run could not keep: which one and why ("Ada,
    // on the skill screen, last changed ... (Disk full)"); no record then.
    std::string notKept;
};

class KeptStore {
public:
    virtual ~KeptStore() = default;

    // Why no character can be kept at all (the folder is refused), or "".
    virtual std::string problem() const = 0;

    // Every record kept, in no particular order.
    virtual std::vector<KeptEntry> entries() = 0;

    // Where an entry is, for the notes (a path on the terminal).
    virtual std::string where(const std::string& id) const = 0;

    // This run goes on with the entry's character and keeps it there from
    // now on; false when another program run has it.
    virtual bool take(const std::string& id) = 0;

    // The newest record of this run's character, in place of the one before;
    // the first makes a new entry unless take() gave one. Never waits for a
    // slow disk: a store may write it after returning.
    virtual void keep(const std::string& record) = 0;

    // This run's character is done (saved, or given up by Esc): its record
    // goes.
    virtual void drop() = 0;

    // Moves an entry out of the way so that it is not read again; returns
    // where it went, or "" from a store with no such place, which removes it.
    virtual std::string setAside(const std::string& id) = 0;

    // Removes an entry for good.
    virtual void discard(const std::string& id) = 0;
};

}  // namespace ashcomb
