// The terminal's store of kept characters: a folder of the user's own,
// $XDG_STATE_HOME/ashcomb/ (~/.local/state/ashcomb/ when that is unset or
// not an absolute path), mode 0700, with one file per character in
// progress, NAME.kept (mode 0600; NAME is when it was begun and six random
// letters), and beside it NAME.lock, which the program run that keeps the
// character holds locked (flock; the kernel lets go of it when the run ends
// in any way, SIGKILL included), so a second run never takes or writes it.
//
// Every record is written whole: a temporary file, synced, renamed over the
// last one, and the folder synced, so a power cut leaves the last record or
// the one before it. The writing is done by a thread of its own, which always
// writes the newest record it was handed, so a slow disk never holds a key;
// a record that cannot be written is tried again, and when it still fails
// the lock file keeps a note of which character was not kept and why, for
// the next start to tell.
//
// The folder and the files are outside input. The folder is found the way
// a save's path is (files/file_place.h: a link another user planted in a
// shared folder is not followed, at any step), refused when it is a link,
// another user's or writable by others, and then held open: every record,
// temporary file, rename, lock and sync goes through that descriptor, so a
// folder swapped in under its name later is never used. Its files are
// opened without following links, and one that another user owns or can
// write is refused.
#pragma once

#include <memory>
#include <string>

#include "keeping/kept_store.h"

namespace ashcomb {

// $XDG_STATE_HOME/ashcomb, else $HOME/.local/state/ashcomb (the user's home
// from the password database when HOME is unset).
std::string defaultKeptFolder();

class KeptFolder final : public KeptStore {
public:
    // Makes the folder when it is missing (and the folders above it, 0700)
    // and opens it; problem() then says why it is refused, or why nothing
    // could be written in it (no room for a record, a read-only folder).
    explicit KeptFolder(const std::string& path = defaultKeptFolder());
    // Waits for the last record handed over to be on the disk, two seconds
    // at most (a disk that stalls longer keeps the one before).
    ~KeptFolder() override;
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    std::string problem() const override;
    std::vector<KeptEntry> entries() override;
    std::string where(const std::string& id) const override;
    bool take(const std::string& id) override;
    void keep(const std::string& record) override;
    void drop() override;
    std::string setAside(const std::string& id) override;
    void discard(const std::string& id) override;

    // Waits for the last record handed over to be on the disk, two seconds
    // at most; nothing is kept after it.
    void finish();

    // Why the last record could not be written and of which character
    // ("Disk full (Ada, on the skill screen, last changed ...)"), or "" (told
    // once the terminal is given back).
    std::string writeFailure() const;

private:
    struct Shared;  // what the writing thread shares with the program
    bool lockEntry(const std::string& id, bool create, int& fd);

    std::string path_;
    std::string problem_;     // the folder is refused: nothing in it is read or written
    std::string unwritable_;  // or it cannot be written: what it holds is read
    std::shared_ptr<Shared> shared_;
    std::string own_;  // the entry of this run's character
    int lockFd_ = -1;
    bool finished_ = false;
};

}  // namespace ashcomb
