#include "files/file_failure.h"

#include <cerrno>
#include <sys/stat.h>

#include "files/file_path.h"

namespace ashcomb {

const char* causeText(FileCause cause) {
    switch (cause) {
        case FileCause::fileNotFound: return "File not found";
        case FileCause::badFileName: return "Bad file name";
        case FileCause::pathNotFound: return "Path not found";
        case FileCause::permissionDenied: return "Permission denied";
        case FileCause::pathFileAccessError: return "Path/File access error";
        case FileCause::diskFull: return "Disk full";
        case FileCause::inputPastEnd: return "Input past end of file";
        case FileCause::deviceIoError: return "Device I/O error";
    }
    return "Device I/O error";
}

FileCause causeFromErrno(int err) {
    switch (err) {
        case ENOENT: return FileCause::fileNotFound;
        case ENOTDIR: return FileCause::pathNotFound;
        case EACCES:
        case EPERM: return FileCause::permissionDenied;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ: return FileCause::badFileName;
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case ELOOP: return FileCause::pathFileAccessError;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileCause::diskFull;
        default: return FileCause::deviceIoError;
    }
}

FileCause openCause(const std::string& name, int err) {
    if (name.empty()) return FileCause::badFileName;
    if (err == ENOENT) {
        std::string dir;
        struct stat st {};
        if (directoryOf(name, dir) && stat(dir.c_str(), &st) != 0) return FileCause::pathNotFound;
        return FileCause::fileNotFound;
    }
    return causeFromErrno(err);
}

}  // namespace ashcomb
