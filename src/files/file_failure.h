// Why a file could not be read or written, in the console's words. A
// failure throws FileFailure, which the save reports on its screen and the
// driver turns into the fatal report (app/fatal.h).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace ashcomb {

enum class FileCause {
    fileNotFound,
    badFileName,
    pathNotFound,
    permissionDenied,
    pathFileAccessError,
    diskFull,
    inputPastEnd,
    deviceIoError,
};

// The cause in the words the report shows, such as "File not found".
const char* causeText(FileCause cause);
// The cause for an errno value from opening, reading or writing a file.
FileCause causeFromErrno(int err);
// The cause for an errno value from opening the named file: a missing file
// in a missing folder is a path not found, an empty name a bad file name.
FileCause openCause(const std::string& name, int err);

struct FileFailure : std::runtime_error {
    FileFailure(FileCause c, std::string where)
        : std::runtime_error(where), cause(c), where(std::move(where)) {}
    FileCause cause;
    std::string where;  // which file, doing what
    // When a file was being rewritten in place and may now be spoilt: the
    // temporary file beside it that still holds everything written.
    std::string keptIn;
};

}  // namespace ashcomb
