// The data checker's rules on both files: a file that cannot be read, the
// stop of the program's own loader, line ends, a code 26 inside the file and
// names too long for the screens.
#pragma once

#include <string>

#include "checker/data_check.h"
#include "checker/findings.h"
#include "checker/loader_verdict.h"
#include "checker/rules.h"
#include "checker/scanned_file.h"

namespace ashcomb::check {

// Names longer than the screens leave room for; the skill and the career
// rules apply it, each to its own names.
extern const Rule nameTooLong;
// Characters stored as UTF-8, reported once for the file.
extern const Rule multiByte;

// The fix for a file that cannot be opened, fitting the cause.
std::string unreadableFix(FileCause cause, const std::string& path, const CheckPlaces& places);

// Scans the file; false (with the finding added) when it cannot be read at
// all.
bool openFile(const std::string& path, ScannedFile& f, FileCheck& out, const CheckPlaces& places);

// A read that failed after the file was opened: the file cannot be read.
void reportUnreadable(Reporter& rep, const LoaderVerdict& verdict);

// Why the program stops, as a rule that recognises the cause tells it.
struct StopReason {
    const Rule* rule = nullptr;
    std::string why;
    std::string fix;
};

// The finding of a stop, in the program's words at the line where its loader
// stopped; every refused file has exactly one. Marks the file refused.
void reportStop(Reporter& rep, const LoaderVerdict& verdict, const StopReason& reason);

// A finding that the loader's stop follows from, when it refuses the file:
// the file's one stop, in the program's words, under this finding's rule.
// Otherwise a problem. Marks the file refused.
void reportCause(Reporter& rep, const LoaderVerdict& verdict, const Rule& rule, int line, int col, std::string problem,
                 std::string fix);

// A file stored as UTF-16 or UTF-32: one finding naming the encoding and its
// conversion; true when found, and nothing else is then to be said.
bool checkEncoding(Reporter& rep, const LoaderVerdict& verdict);

// How the file's lines end as a whole.
enum class FileLineEnds { mixed, allLf, allCr };
// The rules on line ends: a file whose lines all end alike in something
// other than CR LF gets one finding (for a line feed alone everything else
// follows from it); otherwise each line that ends otherwise.
FileLineEnds checkLineEnds(Reporter& rep, const LoaderVerdict& verdict, bool skills);
void checkEndOfText(Reporter& rep);

// Characters above 127 in the names: UTF-8 sequences, and bytes that look
// like Latin-1 letters, each kind reported once for the file with the count
// of its lines.
struct HighCharacters {
    struct Kind {
        int lines = 0;
        int lastLine = -1;
        long at = -1;           // offset of the first
        std::string example;    // its bytes
        std::string name;       // the name it stands in
        std::string notInPage;  // a UTF-8 character code page 437 has not, if any
    };
    Kind utf8, latin1;
    bool movesColumns = false;  // a UTF-8 character moves a skill record's later columns

    // Notes the characters of item.text[from, to).
    void scan(const Item& item, size_t from, size_t to);
    // The two findings; UTF-8 a problem when it moves columns, else a warning.
    void report(Reporter& rep, const char* unit) const;
};

// Whether a UTF-8 character of the record lies before other text of it, so
// that its extra bytes move that text's columns.
bool utf8MovesColumns(const std::string& record);

}  // namespace ashcomb::check
