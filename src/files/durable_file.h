// A file written whole or not at all, held the way a lock file is: hold()
// opens a new temporary file beside the named one, with a name no one can
// guess; write() adds bytes to it; commit() makes it the named file, on the
// disk, folder and all; rollback() removes it and leaves the named file as
// it was, and so does a DurableFile destroyed without a successful commit().
// A failure throws FileFailure (files/file_failure.h).
//
// The name is followed to its place as the kernel would follow it, links
// in shared folders refused where the kernel's rule refuses them
// (files/file_place.h); everything after is done in the folder found.
// How the named file is replaced is decided once, in hold(), from what
// stands at the name:
// - nothing: the finished temporary file is renamed to the name;
// - a folder: refused ("Path/File access error"), and so is a symbolic
//   link when links are refused, and a device or socket: a sheet has no
//   place there; a file that could not be overwritten is refused as
//   opening it would be (what could not be overwritten is not replaced
//   either);
// - a named pipe (FIFO): written straight, there is nothing to keep, if
//   someone reads it ("Device I/O error" at once when no one does, or when
//   the reader takes nothing for two seconds);
// - a regular file that a new one can stand in for (the new one has taken
//   its owner, group, mode and extended attributes such as ACLs, and no
//   other names share the old one): replaced by the rename;
// - any other regular file: rewritten in place once the whole text is safe
//   in the temporary file, which is then removed; should the rewriting
//   fail, or should the name no longer lead to the file examined (swapped
//   meanwhile), the temporary file stays and the failure names it
//   (FileFailure::keptIn).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_failure.h"
#include "files/file_place.h"

namespace ashcomb {

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};

// What is done with a symbolic link that stands at the name.
enum class AtALink {
    follow,  // the file it names is written, link after link, and created when it
             // does not exist; the link stays
    refuse,  // nothing is written ("Path/File access error")
};

struct DurableOptions {
    // The permission bits of a file that did not exist, less the umask; an
    // existing file keeps its own.
    mode_t newFileMode = 0666;
    AtALink atALink = AtALink::follow;
    // Files that are never written, nor created: a name that leads to one
    // of them (the same file, or the same name in the same folder) is
    // refused ("Bad file name").
    std::vector<std::string> neverWritten = {};
};

// Six letters and digits that no one can guess, for names of new files.
std::string randomLetters(int attempt);

class DurableFile {
public:
    // Holds the named file for replacing, as described above: a temporary
    // file .ashcomb-save-XXXXXX.tmp beside it (beside the file a link names).
    static DurableFile hold(const std::string& name, const DurableOptions& options = {});
    // Holds a new file: a temporary file .ashcomb-new-XXXXXX.tmp beside
    // names(1); commit() then gives it the first of names(1), names(2) ...
    // (all in the folder of names(1)) that no file has, never replacing a
    // file (names gives "" when there are no more to try: "Path/File access
    // error"), and syncs the folder; target() is then the name it got.
    static DurableFile holdUnderNewName(std::function<std::string(int)> names, const DurableOptions& options = {});
    // The same, for the file `leaf` in a folder already open (its
    // descriptor stays the caller's): nothing is looked up by the folder's
    // name, so the file goes into that very folder whatever is renamed or
    // swapped around it. `path` names it in the reports. A link at the
    // leaf is refused whatever the options say.
    static DurableFile holdIn(int folder, const std::string& leaf, const std::string& path,
                              const DurableOptions& options = {});
    // Creates the file, or empties an existing one, and writes it as it
    // goes, with no temporary file.
    static DurableFile openStraight(const std::string& name);

    DurableFile(DurableFile&&) noexcept = default;
    DurableFile& operator=(DurableFile&&) = delete;
    ~DurableFile() { rollback(); }

    void write(std::string_view bytes);
    // Writes out what is pending, syncs it and puts the file in its place;
    // on failure nothing of it is left, except a kept temporary file named
    // by the failure.
    void commit();
    // Closes and removes the temporary file (nothing after a commit).
    void rollback();

    // The name given, for the reports.
    const std::string& name() const { return name_; }
    // Where the file goes: the named file, or the file a link names.
    const std::string& target() const { return target_; }
    // The temporary file written until commit(); "" for a file written straight.
    const std::string& temporaryPath() const { return temporary_.path(); }

    // For the tests: called, when set, with target() just before the file
    // is opened to be rewritten in place, the moment at which someone else
    // could swap what stands at the name.
    static void (*beforeRewriteInPlace)(const std::string& target);

private:
    enum class Way { straight, replace, rewriteInPlace, underNewName, pipe };

    // A temporary file, in the held folder, that is removed unless it has
    // become the real file.
    class Temporary {
    public:
        Temporary() = default;
        Temporary(int folder, std::string name, std::string path)
            : folder_(folder), name_(std::move(name)), path_(std::move(path)) {}
        Temporary(Temporary&& o) noexcept
            : folder_(o.folder_), name_(std::exchange(o.name_, {})), path_(std::exchange(o.path_, {})) {}
        Temporary& operator=(Temporary&& o) noexcept;
        ~Temporary() { discard(); }
        const std::string& name() const { return name_; }  // in the folder
        const std::string& path() const { return path_; }  // for reports
        bool active() const { return !name_.empty(); }
        void discard();  // removes the file
        void release() {  // it has become the real file
            name_.clear();
            path_.clear();
        }

    private:
        int folder_ = -1;  // the DurableFile's
        std::string name_;
        std::string path_;
    };

    DurableFile() = default;
    static DurableFile holdPlace(const std::string& name, FilePlace place, const DurableOptions& options);
    static DurableFile throughTemporary(const std::string& name, FilePlace place, const char* kind, mode_t mode);
    static DurableFile intoPipe(const std::string& name, FilePlace place);
    void adopt(int fd, const std::string& where);
    std::string heldName() const;
    void renameIntoPlace();
    void rewriteInPlace(int text);
    void placeUnderNewName();
    void writeIntoPipe();
    int syncFolder() const;

    // Declared in this order: the file is closed, then the temporary file
    // removed, then the folder let go.
    Descriptor folder_;  // where the file goes
    Temporary temporary_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    Descriptor pipe_;       // the named pipe written straight
    std::string pending_;   // what is still to go into it
    std::string name_;
    std::string target_;
    std::string leaf_;      // the file's name in the folder
    dev_t device_ = 0;      // the file examined, to be rewritten in place
    ino_t inode_ = 0;
    Way way_ = Way::straight;
    std::function<std::string(int)> newNames_;  // see holdUnderNewName
};

}  // namespace ashcomb
