/*
 * Loads a data file into two matching views, its raw lines and the items the program's reader
 * returns, and turns what rules find into placed findings. openFile has to run first, because it
 * fills the bytes, the text bounds and the line table; readItems then places each item by that
 * table, and the Reporter looks its positions up there too. Positions are byte offsets from the
 * physical start of the file, and line numbers are 0-based until a finding is pushed, which adds
 * one. The outcome of a load goes to reportUnreadable or reportStop, and sortFindings orders
 * whatever has been gathered by the time it is called.
 */
#include "data/check_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace ashcomb::check {

namespace {

constexpr int kMaxLineEndReports = 5;  // then one finding for the rest

// Appends to bytes, so the caller passes an empty string. Binary mode keeps carriage returns and
// code 26 as they are on disk. fread returns 0 both at the end and on an error, so ferror has to
// tell the two apart before the file is closed; after a failure bytes may hold a part of the file.
bool readBytes(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Covers only the text from textStart to textEnd. "A\r\nB" at offset 0 gives the lines {start 0,
// end 1, next 3, crlf} and {3, 4, 4, none}; a text that closes with a line end gets no extra empty
// line unless a code 26 follows.
void splitLines(ScannedFile& f) {
    const std::string& b = f.bytes;
    long n = f.textEnd;
    long i = f.textStart;
    while (i < n) {
        Line line;
        line.start = i;
        while (i < n && b[static_cast<size_t>(i)] != '\r' && b[static_cast<size_t>(i)] != '\n') ++i;
        line.end = i;
        // Looking ahead stops at textEnd: a carriage return that is the last text byte sees '\0'
        // after it and is classed as cr, whatever follows a code 26.
        auto at = [&](long k) { return k < n ? b[static_cast<size_t>(k)] : '\0'; };
        if (i >= n) {
            line.ending = LineEnd::none;
        } else if (at(i) == '\n') {
            line.ending = LineEnd::lf;
            i += 1;
        } else if (at(i + 1) == '\n') {
            line.ending = LineEnd::crlf;
            i += 2;
        } else if (at(i + 1) == '\r' && at(i + 2) == '\n') {
            // Two carriage returns form one line end only with a line feed behind them. Without it
            // each is a cr end of its own, and the second closes an empty line.
            line.ending = LineEnd::crcrlf;
            i += 3;
        } else {
            line.ending = LineEnd::cr;
            i += 1;
        }
        line.next = i;
        f.lines.push_back(line);
    }
    // The line that holds a code 26 after the last line end, or the only
    // line of a file without text.
    if (f.lines.empty() || (f.textEnd < static_cast<long>(b.size()) && f.lines.back().next == f.textEnd))
        f.lines.push_back(Line{f.textEnd, f.textEnd, f.textEnd, LineEnd::none});
}

// Where the reader's item text begins: blanks, tabs and line feeds before it
// are skipped, and an opening double quote is not part of it.
void placeItem(const ScannedFile& f, long begin, Item& item) {
    long k = begin;
    while (k < f.textEnd) {
        char c = f.bytes[static_cast<size_t>(k)];
        if (c != ' ' && c != '\t' && c != '\n') break;
        ++k;
    }
    item.quoted = k < f.textEnd && f.bytes[static_cast<size_t>(k)] == '"';
    item.textStart = item.quoted ? k + 1 : k;
    // An item that begins at the very end of the text is put on the line of the last text byte.
    // The inner max covers a text of no bytes, where textEnd - 1 would lie before textStart.
    item.line = f.lineOf(std::min(item.textStart, std::max(f.textEnd - 1, f.textStart)));
    // end is one past the consumed bytes, so end - 1 is the last of them; the max keeps it from
    // falling before the item's own start.
    long last = std::max(item.textStart, item.end - 1);
    item.lastLine = f.lineOf(std::min(last, std::max(f.textEnd - 1, f.textStart)));
}

// stat follows symbolic links, so a link to a folder counts as one. A path that stat cannot look
// up gives false.
bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// upper_bound finds the first line that starts after offset, so the line before it holds the
// offset. With line starts 0, 3 and 6, offset 4 gives index 1. The bytes of a line end belong to
// the line they close, and an offset before the first line gives 0.
int ScannedFile::lineOf(long offset) const {
    auto it =
        std::upper_bound(lines.begin(), lines.end(), offset, [](long off, const Line& l) { return off < l.start; });
    return it == lines.begin() ? 0 : static_cast<int>(it - lines.begin()) - 1;
}

// ---- a file that cannot be read --------------------------------------------------

const Rule cannotRead{"cannot-read",
                      "The file cannot be opened or read (it is missing, is a folder, or may not be read), so the "
                      "program stops at start-up with the cause shown."};

// The fix that fits the cause: what is in the file's place, or what to change.
std::string unreadableFix(FileCause cause, const std::string& path, const CheckPlaces& places) {
    const std::string name = baseName(path);
    switch (cause) {
        case FileCause::fileNotFound:
        case FileCause::pathNotFound: {
            // With no example folder given, the path is worded as an example of an install place
            // ("such as"); with one given, it is stated as the place itself.
            const std::string examples = places.examples.empty() ? "/usr/share/doc/ashcomb/examples" : places.examples;
            std::string where = places.examples.empty()
                                    ? "the example data installed with the program (in share/doc/ashcomb/examples "
                                      "under its install prefix, such as " +
                                          examples + ")"
                                    : "the example data installed in " + examples;
            return "run ashcomb --check in the folder that holds skills.dat and careers.dat, or copy " + where +
                   " here: cp " + examples + "/" + name + " .";
        }
        case FileCause::permissionDenied:
            return "let your user read it: chmod a+r " + path +
                   " as the file's owner (or with sudo), and make sure you may open this folder";
        case FileCause::pathFileAccessError:
            // This cause does not say what stands at the path, so the path is looked at again to
            // choose between moving a folder away and replacing some other kind of file.
            if (isFolder(path))
                return path + " is a folder: rename or move it (for example mv " + path + " " + path +
                       ".folder), then put the data file " + name + " in its place";
            return "make " + path + " a plain file that you may read";
        case FileCause::badFileName:
            return "name the file " + name;
        default:
            return "the disk could not be read: copy the file again, or check the disk";
    }
}

// Expects a fresh ScannedFile, since bytes and lines are appended to. The cause starts as
// deviceIoError because readBytes only answers true or false; a FileFailure from the reader
// replaces it with the exact cause.
bool openFile(const std::string& path, ScannedFile& f, FileCheck& out, const CheckPlaces& places) {
    FileCause cause = FileCause::deviceIoError;
    bool opened = false;
    try {
        // The program's own reader opens the file first, so a failure is named with the cause the
        // program itself would meet.
        TextReader probe = TextReader::openForReading(path);
        probe.close();
        opened = readBytes(path, f.bytes);
    } catch (const FileFailure& failure) {
        cause = failure.cause;
    }
    if (!opened) {
        out.unreadable = true;
        out.findings.push_back({path, 0, 0, std::string("cannot be read: ") + causeText(cause),
                                unreadableFix(cause, path, places), cannotRead.name, Severity::stops});
        return false;
    }
    const std::string& b = f.bytes;
    // The three bytes of the mark are stepped over, not removed, so offsets still count from the
    // first byte of the file. The same holds for what follows a code 26: it stays in bytes, where
    // checkEndOfText looks at it.
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) f.textStart = 3;
    size_t eot = b.find(kEndOfText, static_cast<size_t>(f.textStart));
    f.textEnd = eot == std::string::npos ? static_cast<long>(b.size()) : static_cast<long>(eot);
    splitLines(f);
    return true;
}

// Needs the line table from openFile. Failures of the reader are not caught here and reach the
// caller.
void readItems(const std::string& path, ScannedFile& f, bool skillLoop) {
    TextReader reader = TextReader::openForReading(path);
    auto readOne = [&] {
        Item item;
        long begin = reader.offset();
        item.text = reader.readItem();
        // The end offset has to be set before placeItem, which derives lastLine from it.
        item.end = reader.offset();
        placeItem(f, begin, item);
        f.items.push_back(std::move(item));
    };
    // The first loop reads an item before it tests for the end, even in an empty file; the second
    // reads nothing from an empty file and leaves items empty.
    if (skillLoop) {
        do readOne();
        while (!reader.atEnd());
    } else {
        while (!reader.atEnd()) readOne();
    }
    reader.close();
}

// Relies on the line number set by placeItem. In "AB\r\r\n" at offset 0 the content ends at 2: the
// item AB starts at 0 and is no tail, while an item that starts at 2 or later is one.
bool isLineEndTail(const ScannedFile& f, const Item& item) {
    const Line& l = f.lines[static_cast<size_t>(item.line)];
    return l.ending == LineEnd::crcrlf && item.textStart >= l.end;
}

// ---- findings ----------------------------------------------------------------------

void Reporter::atOffset(const Rule& rule, long offset, std::string problem, std::string fix, Severity severity) {
    // clamp needs its lower bound not to exceed its upper one, which the max ensures.
    offset = std::clamp(offset, f.textStart, std::max(f.textStart, f.textEnd));
    int line = f.lineOf(offset);
    const Line& l = f.lines[static_cast<size_t>(line)];
    // An offset inside the line end is drawn back to just past the content. For a line with start
    // 10 and end 14, offset 15 gives column 5, not 6.
    int col = static_cast<int>(std::min(offset, l.end) - l.start) + 1;
    out.findings.push_back({out.file, line + 1, col, std::move(problem), std::move(fix), rule.name, severity});
}

void Reporter::atLine(const Rule& rule, int line, int col, std::string problem, std::string fix, Severity severity) {
    out.findings.push_back({out.file, line + 1, col, std::move(problem), std::move(fix), rule.name, severity});
}

void Reporter::atFile(const Rule& rule, std::string problem, std::string fix, Severity severity) {
    out.findings.push_back({out.file, 0, 0, std::move(problem), std::move(fix), rule.name, severity});
}

void reportUnreadable(Reporter& rep, const LoadOutcome& outcome) {
    rep.out.unreadable = true;
    rep.atFile(cannotRead, "cannot be read: " + outcome.words,
               "the disk could not be read: copy the file again, or "
               "check the disk",
               Severity::stops);
}

const Rule programStops{"program-stops",
                        "The program's own loader stops on the file at start-up; the finding quotes the program's "
                        "words and stands where the loader stops."};

// Does nothing for an accepted file. A reason may be empty in each of its parts: the rule then
// falls back to programStops, the cause is left out, and the fix depends on whether the loader ran
// past the end or refused the file. A negative offset means no position, so both the wording ("on
// it") and the reporting call change together.
void reportStop(Reporter& rep, const LoadOutcome& outcome, const StopReason& reason) {
    if (outcome.accepted) return;
    rep.out.refused = true;
    std::string problem =
        std::string("the program stops ") + (outcome.offset < 0 ? "on it" : "here") + " with \"" + outcome.words + "\"";
    if (!reason.why.empty()) problem += ": " + reason.why;
    std::string fix = !reason.fix.empty() ? reason.fix
                      : outcome.pastEnd   ? std::string("end the file after a whole record or career")
                                          : std::string("shorten the file to what the program takes");
    const Rule& rule = reason.rule ? *reason.rule : programStops;
    if (outcome.offset < 0)
        rep.atFile(rule, std::move(problem), std::move(fix), Severity::stops);
    else
        rep.atOffset(rule, outcome.offset, std::move(problem), std::move(fix), Severity::stops);
}

// The sort is stable, so findings at the same line and column keep the order in which the rules
// added them.
void sortFindings(FileCheck& out) {
    std::stable_sort(out.findings.begin(), out.findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

// ---- the rules on the file as a whole ----------------------------------------------

const Rule lineEnds{"line-ends",
                    "A line ends in a line feed alone, a carriage return alone or two carriage returns instead of "
                    "CR LF, so the program joins lines or reads an extra empty item."};

// Lines that end in anything but CR LF (the last line may have no end): the
// first few one by one, then one finding for the rest.
void checkLineEnds(Reporter& rep, bool skills) {
    const ScannedFile& f = rep.f;
    int reported = 0, more = 0, firstMore = -1;
    const char* unit = skills ? "record" : "item";
    for (size_t i = 0; i < f.lines.size(); ++i) {
        const Line& l = f.lines[i];
        if (l.ending == LineEnd::crlf || l.ending == LineEnd::none) continue;
        // With eight faulty lines, five get their own finding; the sixth becomes firstMore, and
        // the closing finding there says "this and 2 more lines".
        if (reported == kMaxLineEndReports) {
            if (more++ == 0) firstMore = static_cast<int>(i);
            continue;
        }
        ++reported;
        // A line feed on the last line joins nothing to it, so that wording leaves out the effect
        // on the next line.
        bool last = i + 1 == f.lines.size();
        std::string problem;
        std::string fix = "save the file with CR LF line ends (for example with unix2dos)";
        switch (l.ending) {
            case LineEnd::lf:
                problem = last ? std::string("the line ends in a line feed alone, not in CR LF")
                               : std::string(
                                     "the line ends in a line feed alone, not in CR LF: the program reads "
                                     "the next line into the same ") +
                                     unit + (skills ? "" : ", and every later item moves one place");
                break;
            case LineEnd::cr:
                problem = "the line ends in a carriage return alone, not in CR LF";
                break;
            case LineEnd::crcrlf:
                problem = std::string(
                              "the line ends in two carriage returns before its line feed: the program "
                              "reads an empty ") +
                          unit + " after it";
                fix = "save the file with single CR LF line ends";
                break;
            default:
                break;
        }
        rep.atLine(lineEnds, static_cast<int>(i), static_cast<int>(l.end - l.start) + 1, problem, fix);
    }
    if (more > 0)
        rep.atLine(lineEnds, firstMore, 0,
                   "this and " + std::to_string(more - 1) + " more lines end in something other than CR LF",
                   "save the file with CR LF line ends (for example with unix2dos)");
}

const Rule endOfText{"end-of-text",
                     "A character code 26 (end of text) before the end of the file ends the file for the program; "
                     "whatever follows it is ignored."};

void checkEndOfText(Reporter& rep) {
    const ScannedFile& f = rep.f;
    if (f.textEnd >= static_cast<long>(f.bytes.size())) return;
    // Blanks, line ends and further code 26 characters after the first one lose nothing, so they
    // give no finding; one other byte is enough for it, and the search stops there.
    for (size_t k = static_cast<size_t>(f.textEnd) + 1; k < f.bytes.size(); ++k) {
        char c = f.bytes[k];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != kEndOfText) {
            rep.atOffset(endOfText, f.textEnd,
                         "the character code 26 (end of text) here ends the file for the program: "
                         "everything after it is ignored",
                         "delete the code 26 character");
            return;
        }
    }
}

// The header declares this rule extern, which gives the constant external linkage, so rules
// defined elsewhere can refer to it.
const Rule nameTooLong{"name-too-long",
                       "A name is longer than a screen leaves room for: a career name on the career list or after "
                       "the \"Skill Points for \" heading, or a repeatable skill's name that leaves no room for "
                       "the detail that tells its copies apart (a warning)."};

// Holds pointers to constants that live as long as the program.
const std::vector<const Rule*>& fileRules() {
    static const std::vector<const Rule*> rules{&cannotRead, &programStops, &lineEnds, &endOfText, &nameTooLong};
    return rules;
}

// ---- wording -------------------------------------------------------------------------

std::string shown(char c) {
    if (c == ' ') return "a blank";
    if (c == '\t') return "a tab";
    // Plain char may be signed; the cast makes a byte such as 0xE9 print as 233 instead of a
    // negative number.
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) return "the character code " + std::to_string(u);
    return std::string("'") + c + "'";
}

// Strips blanks and tabs only; a line feed inside or at the edge of the text stays.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Changes the letters A to Z only and does not depend on the locale; the other bytes, those of
// UTF-8 characters included, stay as they are.
std::string lowered(std::string s) {
    for (char& c : s)
        if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string ordinal(int n) {
    static const char* const names[] = {"", "first", "second", "third", "fourth", "fifth", "sixth", "seventh"};
    return n >= 1 && n <= 7 ? names[n] : std::to_string(n) + "th";
}

}  // namespace ashcomb::check
