// Paths on the file system: the folder a path names a file in, the name
// within it, and the absolute path of a name.
#pragma once

#include <string>

namespace ashcomb {

// The folder part of a path ("/" for a file in the root folder); false when
// the name has no folder part (a file in the current directory).
bool directoryOf(const std::string& name, std::string& dir);

// The folder a file is in, with the separator, for names beside it; "" for
// the current directory.
std::string folderPrefix(const std::string& path);

// The name after the last '/' (the whole name when there is none).
std::string leafName(const std::string& path);

// The absolute path of a file that exists (links followed), or of the name
// in the current directory.
std::string absolutePath(const std::string& name);

}  // namespace ashcomb
