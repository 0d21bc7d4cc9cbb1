// Text from outside the program on the terminal: the names of folders and
// files, and items of the data files, are anyone's bytes. Written as they
// are, a control character in them could move the cursor, clear the screen
// or set the window's title.
#pragma once

#include <string>
#include <string_view>

namespace ashcomb {

// The text with every control character (codes below 32, 127, and U+0080
// to U+009F) and every byte that is no character in the locale's encoding
// written as \xNN, byte by byte; the rest as it is. The C locale is read
// as UTF-8, as names are spelled there (console/file_name.h).
std::string visibleText(std::string_view text);

}  // namespace ashcomb
