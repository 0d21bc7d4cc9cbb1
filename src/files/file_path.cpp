#include "files/file_path.h"

#include <cstdlib>
#include <unistd.h>

namespace ashcomb {

bool directoryOf(const std::string& name, std::string& dir) {
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return false;
    dir = slash == 0 ? "/" : name.substr(0, slash);
    return true;
}

std::string folderPrefix(const std::string& path) {
    std::string dir;
    return directoryOf(path, dir) ? (dir == "/" ? "/" : dir + "/") : "";
}

std::string leafName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolutePath(const std::string& name) {
    if (char* real = realpath(name.c_str(), nullptr)) {
        std::string path = real;
        std::free(real);
        return path;
    }
    if (!name.empty() && name[0] == '/') return name;
    char* here = getcwd(nullptr, 0);
    if (!here) return name;
    std::string path = here;
    std::free(here);
    return (path == "/" ? path : path + "/") + name;
}

}  // namespace ashcomb
