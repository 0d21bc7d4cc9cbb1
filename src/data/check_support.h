// What the data checker's rules share: the file as lines and as the items
// the program's reader returns, the rule record, the reporter that places a
// finding at a line and column, and running the program's own loader.
#pragma once

#include <string>
#include <vector>

#include "console/text_file.h"
#include "data/career_table.h"
#include "data/data_check.h"

namespace ashcomb::check {

// A rule: its short stable name and one sentence on what it means. Each rule
// is defined beside the function that applies it.
struct Rule {
    const char* name;
    const char* meaning;
};

const std::vector<const Rule*>& fileRules();    // both files (check_support.cpp)
const std::vector<const Rule*>& skillRules();   // check_skills.cpp
const std::vector<const Rule*>& careerRules();  // check_careers.cpp

// A rule of both files: names longer than the screens leave room for.
extern const Rule nameTooLong;

constexpr char kEndOfText = 26;

// ---- the file as lines and items ---------------------------------------------

enum class LineEnd { crlf, lf, cr, crcrlf, none };

struct Line {
    long start = 0;  // first byte
    long end = 0;    // just past the content, before the line end
    long next = 0;   // first byte of the next line
    LineEnd ending = LineEnd::none;
};

// One item as the program's reader returned it, with where it lies.
struct Item {
    std::string text;
    long textStart = 0;  // first byte of the text (after the opening quote)
    long end = 0;        // just past what the reader consumed for it
    bool quoted = false;
    int line = 0;      // 0-based line of textStart
    int lastLine = 0;  // 0-based line of the last byte consumed
};

struct ScannedFile {
    std::string bytes;
    long textStart = 0;  // after a UTF-8 byte-order mark
    long textEnd = 0;    // at the end of the file, or at a code 26
    std::vector<Line> lines;
    std::vector<Item> items;

    int lineOf(long offset) const;
};

// The fix for a file that cannot be opened, fitting the cause.
std::string unreadableFix(FileCause cause, const std::string& path, const CheckPlaces& places);

// Reads the file's bytes and splits them into lines; false (with the finding
// added) when it cannot be read at all.
bool openFile(const std::string& path, ScannedFile& f, FileCheck& out, const CheckPlaces& places);

// Reads the items as the program's reader does, noting where each lies. The
// skill file stops after the item that reaches the end, the career file
// reads while the end has not been reached: the loaders' two loops.
void readItems(const std::string& path, ScannedFile& f, bool skillLoop);

// An item that a doubled carriage return adds after its line's own items.
bool isLineEndTail(const ScannedFile& f, const Item& item);
// Where an item begins on its line, its opening quote included.
inline long itemStart(const Item& item) { return item.textStart - (item.quoted ? 1 : 0); }

// ---- findings ----------------------------------------------------------------

struct Reporter {
    const ScannedFile& f;
    FileCheck& out;

    void atOffset(const Rule& rule, long offset, std::string problem, std::string fix,
                  Severity severity = Severity::problem);
    void atLine(const Rule& rule, int line, int col, std::string problem, std::string fix,
                Severity severity = Severity::problem);  // line 0-based
    void atFile(const Rule& rule, std::string problem, std::string fix, Severity severity = Severity::problem);
    // Column c of a record read from one line.
    void atColumn(const Rule& rule, const Item& item, int c, std::string problem, std::string fix,
                  Severity severity = Severity::problem) {
        atOffset(rule, item.textStart + c - 1, std::move(problem), std::move(fix), severity);
    }
};

// ---- the program's own loader --------------------------------------------------

// What the program's loader made of a file.
struct LoadOutcome {
    bool accepted = false;
    std::string words;  // the program's own words for the stop, such as "Input past end of file"
    bool pastEnd = false;
    bool unreadable = false;  // a read failed
    long offset = -1;         // where the loader stopped; -1 for the file as a whole
};

template <class Load>
LoadOutcome loadAsTheProgramDoes(Load load, const ScannedFile& f) {
    LoadOutcome o;
    try {
        load();
        o.accepted = true;
    } catch (const DataFileRefused& refused) {
        o.words = refused.what();
        o.offset = refused.offset;
    } catch (const FileFailure& failure) {
        o.words = causeText(failure.cause);
        o.pastEnd = failure.cause == FileCause::inputPastEnd;
        o.unreadable = !o.pastEnd;
        // The reader goes past the end only when every character is read.
        o.offset = o.pastEnd && f.textEnd > f.textStart ? f.textEnd : -1;
    }
    return o;
}

// A read that failed after the file was opened: the file cannot be read.
void reportUnreadable(Reporter& rep, const LoadOutcome& outcome);

// Why the program stops, as a rule that recognises the cause tells it.
struct StopReason {
    const Rule* rule = nullptr;
    std::string why;
    std::string fix;
};

// The finding of a stop, in the program's words at the line where its loader
// stopped; every refused file has exactly one. Marks the file refused.
void reportStop(Reporter& rep, const LoadOutcome& outcome, const StopReason& reason);

// The rules on the file as a whole.
void checkLineEnds(Reporter& rep, bool skills);
void checkEndOfText(Reporter& rep);

// Findings in line and column order.
void sortFindings(FileCheck& out);

// ---- wording -------------------------------------------------------------------

std::string shown(char c);
inline std::string quotedText(const std::string& s) { return "'" + s + "'"; }
std::string trimmed(const std::string& s);
std::string lowered(std::string s);
inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isLetter(char c) { return isLower(c) || isUpper(c); }
std::string ordinal(int n);

}  // namespace ashcomb::check
