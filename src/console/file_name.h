// File names typed on the console and file names on the file system. A
// typed name is kept in the console's code page (437), like every typed
// text; the file system spells names in the user's encoding, the codeset of
// the LC_CTYPE locale (UTF-8 in practice).
#pragma once

#include <optional>
#include <string>

namespace ashcomb {

// The typed name as the file system spells it: every code as the character
// the console shows for it, in the locale's encoding. The C and POSIX
// locales declare no encoding beyond ASCII; there the name is spelled in
// UTF-8, as file names are today. Nothing when the name holds code 0 or a
// character that the locale's encoding cannot spell.
std::optional<std::string> fileSystemName(const std::string& typed);

// A name or path on the file system as the console shows it, for the
// reports: characters that code page 437 lacks, and bytes that are not
// text in the locale's encoding, show as '?'.
std::string consoleName(const std::string& path);

// The codeset of the LC_CTYPE locale, or nothing when names are spelled in
// UTF-8 (a UTF-8 locale, the C and POSIX locales, the browser).
std::optional<std::string> nonUtf8Codeset();

}  // namespace ashcomb
