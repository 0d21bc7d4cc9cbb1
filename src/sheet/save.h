// The name and file prompts and the character sheet.
#pragma once

#include <string>

#include "screens/game.h"

namespace ashcomb {

// Asks for the character's name (kept in g.characterName); leaves to the
// file name prompt.
State runSave(Game& g);

// Asks for a file name and writes the sheet; leaves to the exit screen. A
// sheet that cannot be written is reported on the screen and the prompt
// comes again below the report; the character is kept. A sheet written is
// handed to the host (Host::fileSaved).
State runFileNamePrompt(Game& g);

// Writes the sheet under fileName, typed in the console's code page and
// spelled on the file system in the user's encoding (console/file_name.h):
// to a temporary file beside it that then replaces it or, where a new file
// could not keep what the old one was (DurableFile::hold), is copied
// over it. A failure leaves any existing file of that name as it was and no
// partial file behind, except that a failed rewriting in place keeps the
// temporary file and names it. A name that leads to skills.dat or
// careers.dat of the current directory, however spelled, is refused ("Bad
// file name"). Returns the absolute path of the file written. Throws
// FileFailure.
std::string saveSheetFile(const Game& g, const std::string& fileName, const std::string& characterName);

// The second line of the failure report below the cause.
constexpr const char* kSaveFailedAdvice = "The character has not been saved. Try another file name.";
// Before the temporary file's name, on the row between them, when the named
// file may be spoilt.
constexpr const char* kSheetKeptIn = "The whole sheet is kept in ";

}  // namespace ashcomb
