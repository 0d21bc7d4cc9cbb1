// Where a named file is: its folder, held open, and its name there, found
// the way the kernel walks a path, folder by folder and link after link. A
// symbolic link is followed only where the kernel's rule for shared folders
// (fs.protected_symlinks) lets it be followed, whether or not this kernel
// applies the rule: in a sticky folder that others may write (/tmp), where
// anyone may plant a link under a name someone else is about to type, a
// link is followed only when the user or the folder's owner owns it.
// Everything done with the file afterwards goes through the open folder,
// so a folder swapped for a link meanwhile is never followed.
#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

namespace ashcomb {

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& o) noexcept;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();
    int release() { return std::exchange(fd_, -1); }  // the caller closes it

private:
    int fd_ = -1;
};

struct FilePlace {
    Descriptor folder;    // open for naming files in it, not for reading
    std::string name;     // the file's name in the folder
    std::string path;     // for reports: the path walked to it, the links' texts in place of the links
    bool exists = false;  // something stands at the name
    struct stat st {};    // what stands there (a link is not followed)
};

// Whether a symbolic link at the end of the name is followed.
enum class LastLink { follow, stop };

// Where the name leads. Links among the folders are always followed, by
// the rule above, and a link at the end when asked: then what stands at
// the place is no link, and a dangling link leads to the file it would
// name. Throws FileFailure, with `where` for the report: "Permission
// denied" for a link the rule refuses, "Path not found" for a missing
// folder, "Path/File access error" for too many links or a name that ends
// in a folder ("." or a final '/').
FilePlace findFilePlace(const std::string& name, LastLink last, const std::string& where);

// The folder the name leads to, walked as above (links by the rule at
// every step, a link at the end too), each missing folder on the way made
// with `mode` (less the umask), and held open for reading its names: as
// found at that moment, whatever is renamed or swapped afterwards. A link
// at the end is followed only when `last` says so; when it does not,
// `endsInLink` is set and nothing is opened. Throws FileFailure as
// findFilePlace, and "Path not found" for a name that is not a folder.
Descriptor openFolderPlace(const std::string& name, LastLink last, mode_t mode, const std::string& where,
                           bool* endsInLink = nullptr);

// The same file (one of its names), or the same name in the same folder.
bool samePlace(const FilePlace& a, const FilePlace& b);

}  // namespace ashcomb
