// The rules on both data files, each beside its name: the file cannot be
// read, the program's loader stops on it, its line ends, a code 26 inside it,
// and the name too long that the skill and the career rules apply.
#include "checker/file_rules.h"

#include <sys/stat.h>

#include <algorithm>

#include "checker/wording.h"
#include "console/cp437.h"
#include "console/utf8.h"
#include "files/file_path.h"

namespace ashcomb::check {

namespace {

// Turns a scanned file and the loader's verdict into findings on a FileCheck. openFile fills the
// ScannedFile that the later checks read through their Reporter, so it has to succeed before them.
// A refusal becomes a finding through reportStop, or through reportCause when a rule here explains
// it, and both mark the file refused. HighCharacters works in two steps: scan gathers over many
// items, and report then adds at most one finding of each kind.
constexpr int kMaxLineEndReports = 5;  // then one finding for the rest

bool isFolder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder. When stat itself
    // fails the answer is false, and the caller falls back to its general advice.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// ---- a file that cannot be read --------------------------------------------------

const Rule cannotRead{"cannot-read",
                      "The file cannot be opened or read (it is missing, is a folder, or may not be read), so the "
                      "program stops at start-up with the cause shown."};

// The fix that fits the cause: what is in the file's place, or what to change.
std::string unreadableFix(FileCause cause, const std::string& path, const CheckPlaces& places) {
    // Only the last part of the path is used in the copy advice, because the command copies into
    // the current folder.
    const std::string name = leafName(path);
    switch (cause) {
        case FileCause::fileNotFound:
        case FileCause::pathNotFound: {
            const std::string examples = places.examples.empty() ? "/usr/share/doc/ashcomb/examples" : places.examples;
            // With no known place the text calls the default folder an example of where the data
            // may be, yet the cp command below still uses it, so the user gets a complete command
            // either way.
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
            // The cause alone does not tell a folder from something else that cannot be read, so
            // the path is looked at again to choose the advice.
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

bool openFile(const std::string& path, ScannedFile& f, FileCheck& out, const CheckPlaces& places) {
    const std::optional<FileCause> cause = scanFile(path, f);
    if (!cause) return true;
    // This flag alone makes FileCheck::stops() true, so the exit status becomes 2 even though the
    // loader's refused flag stays unset.
    out.unreadable = true;
    out.findings.push_back({path, 0, 0, std::string("cannot be read: ") + causeText(*cause),
                            unreadableFix(*cause, path, places), cannotRead.name, Severity::stops});
    return false;
}

void reportUnreadable(Reporter& rep, const LoaderVerdict& verdict) {
    // Sets unreadable and not refused: the content was never judged, the read broke off. stops()
    // is true for either flag.
    rep.out.unreadable = true;
    rep.atFile(cannotRead, "cannot be read: " + verdict.words,
               "the disk could not be read: copy the file again, or "
               "check the disk",
               Severity::stops);
}

// ---- the program's loader stops -----------------------------------------------------

const Rule programStops{"program-stops",
                        "The program's own loader stops on the file at start-up; the finding quotes the program's "
                        "words and stands where the loader stops."};

void reportStop(Reporter& rep, const LoaderVerdict& verdict, const StopReason& reason) {
    // An accepted file adds nothing, so the call needs no test of the verdict before it.
    if (!verdict.refuses) return;
    rep.out.refused = true;
    // The reader goes past the end only when every character is read.
    const ScannedFile& f = rep.f;
    // Input that ran out is placed at the end of the text: text from 0 to 120 gives 120. An empty
    // text, where textEnd equals textStart, has no useful place and gives -1, as does a verdict
    // without an offset.
    const long at = verdict.pastEnd() ? (f.textEnd > f.textStart ? f.textEnd : -1) : verdict.offset;
    std::string problem =
        std::string("the program stops ") + (at < 0 ? "on it" : "here") + " with \"" + verdict.words + "\"";
    if (!reason.why.empty()) problem += ": " + reason.why;
    // A reason may be partly filled: an empty fix falls back to general advice, an empty why
    // leaves out the explanation, and a null rule means programStops.
    std::string fix = !reason.fix.empty() ? reason.fix
                      : verdict.pastEnd() ? std::string("end the file after a whole record or career")
                                          : std::string("shorten the file to what the program takes");
    const Rule& rule = reason.rule ? *reason.rule : programStops;
    // The negative value must not reach atOffset, which clamps into the text and would put the
    // finding at its first byte instead of on the file as a whole.
    if (at < 0)
        rep.atFile(rule, std::move(problem), std::move(fix), Severity::stops);
    else
        rep.atOffset(rule, at, std::move(problem), std::move(fix), Severity::stops);
}

// ---- a finding the stop follows from ------------------------------------------------

void reportCause(Reporter& rep, const LoaderVerdict& verdict, const Rule& rule, int line, int col, std::string problem,
                 std::string fix) {
    // A refusal turns the same finding into the file's stop, so sortFindings puts it first. A
    // caller that then also ran reportStop would report the stop twice. The line is 0-based and
    // the column 1-based, as atLine takes them.
    Severity severity = Severity::problem;
    if (verdict.refuses) {
        rep.out.refused = true;
        severity = Severity::stops;
        problem += ", and the program stops on it with \"" + verdict.words + "\"";
    }
    rep.atLine(rule, line, col, std::move(problem), std::move(fix), severity);
}

// ---- the encoding --------------------------------------------------------------------

const Rule encoding{"encoding",
                    "The file is stored as UTF-16 or UTF-32 (two or four bytes to a character, as a Windows editor "
                    "saves \"Unicode\"), but the program reads one byte to a character, in code page 437."};

namespace {

// A null name means that no encoding was recognised; callers test it before they use how.
struct Encoding {
    const char* name = nullptr;  // as iconv names it
    std::string how;             // how it shows
};

// UTF-16 or UTF-32 by a byte-order mark, or UTF-16 by its NUL bytes: in
// the first 512 bytes, nearly every other byte NUL and the rest not.
Encoding encodingOf(const std::string& b) {
    // The length is passed along because some marks hold NUL bytes, at which a plain C string
    // would end.
    auto starts = [&](const char* mark, size_t n) { return b.size() >= n && b.compare(0, n, mark, n) == 0; };
    // The four-byte marks have to be tested first: FF FE 00 00 also begins with FF FE and would
    // otherwise be taken for UTF-16.
    if (starts("\xFF\xFE\0\0", 4)) return {"UTF-32", "it begins with the byte-order mark FF FE 00 00"};
    if (starts("\0\0\xFE\xFF", 4)) return {"UTF-32", "it begins with the byte-order mark 00 00 FE FF"};
    if (starts("\xFF\xFE", 2)) return {"UTF-16", "it begins with the byte-order mark FF FE"};
    if (starts("\xFE\xFF", 2)) return {"UTF-16", "it begins with the byte-order mark FE FF"};
    // Rounded down to an even count so that b[i + 1] stays inside the sample: 513 bytes give 512,
    // and 7 give 6. Fewer than two whole pairs are too little to judge by.
    const size_t n = std::min<size_t>(b.size(), 512) / 2 * 2;
    if (n < 4) return {};
    size_t evenNul = 0, oddNul = 0;
    for (size_t i = 0; i < n; i += 2) {
        evenNul += b[i] == '\0';
        oddNul += b[i + 1] == '\0';
    }
    const size_t pairs = n / 2;
    // With 256 pairs this asks for at least 231 NULs in the second bytes and at most 25 in the
    // first. Plain English text in UTF-16LE fits, as its high bytes are zero. A run of nothing but
    // NULs fits neither order, since both counts are high.
    if (oddNul * 10 >= pairs * 9 && evenNul * 10 <= pairs) return {"UTF-16LE", "a NUL byte follows every character"};
    if (evenNul * 10 >= pairs * 9 && oddNul * 10 <= pairs)
        return {"UTF-16BE", "a NUL byte comes before every character"};
    return {};
}

}  // namespace

bool checkEncoding(Reporter& rep, const LoaderVerdict& verdict) {
    const Encoding e = encodingOf(rep.f.bytes);
    if (!e.name) return false;
    // Cuts "UTF-16LE" to "UTF-16" for the reader. The conversion command keeps the full name,
    // because a file without a mark does not tell its byte order.
    const std::string family = std::string(e.name).substr(0, 6);
    reportCause(rep, verdict, encoding, 0, 1,
                "the file is stored as " + family + " (" + e.how +
                    "), but the program reads one byte to a character, in code page 437: it reads every NUL byte "
                    "as a character of its own",
                "convert the file to code page 437: " + convertCommand(e.name, rep.out.file));
    return true;
}

// ---- line ends and the end of the text ----------------------------------------------

const Rule lineEnds{"line-ends",
                    "A line ends in a line feed alone, a carriage return alone or two carriage returns instead of "
                    "CR LF, so the program joins lines or reads an extra empty item."};

namespace {

// Mends every line end, whatever it is, to CR LF; sed ships with every
// Debian system (unix2dos needs the package dos2unix).
std::string crlfFix(const std::string& path) {
    const std::string file = shellWord(path);
    // The pattern takes in whatever carriage returns already stand before the line feed, so a line
    // ending in CR LF stays as it is and running the command twice does no harm.
    return "end every line in CR LF: sed -i 's/\\r*$/\\r/' " + file + " (or unix2dos " + file +
           ", from the package dos2unix)";
}

}  // namespace

FileLineEnds checkLineEnds(Reporter& rep, const LoaderVerdict& verdict, bool skills) {
    const ScannedFile& f = rep.f;
    const std::string file = shellWord(rep.out.file);
    // A line with no ending at all is counted nowhere, so an unterminated last line does not keep
    // a file from being all LF or all CR.
    int lf = 0, cr = 0, other = 0;
    for (const Line& l : f.lines) {
        lf += l.ending == LineEnd::lf;
        cr += l.ending == LineEnd::cr;
        other += l.ending == LineEnd::crlf || l.ending == LineEnd::crcrlf;
    }
    // The column just after the first line's text, where its ending stands: 5 characters give
    // column 6. The scanned file must hold at least one line here.
    const int firstEnd = static_cast<int>(f.lines[0].end - f.lines[0].start) + 1;
    // One line feed is not enough to speak of the whole file; such a file goes through the
    // line-by-line loop below.
    if (lf >= 2 && cr == 0 && other == 0) {
        // Goes through reportCause because the joined lines can be what the loader refuses; the
        // finding then carries the stop as well.
        reportCause(rep, verdict, lineEnds, 0, firstEnd,
                    "all " + std::to_string(lf) +
                        " lines end in a line feed alone, not in CR LF: the program reads the whole file as " +
                        (skills ? "one record" : "one item"),
                    "end every line in CR LF: sed -i 's/$/\\r/' " + file + " (or unix2dos " + file +
                        ", from the package dos2unix)");
        return FileLineEnds::allLf;
    }
    if (cr >= 2 && lf == 0 && other == 0) {
        // Added without the verdict, so it stays a problem even when the loader refuses the file,
        // and the refusal needs a finding of its own.
        rep.atLine(lineEnds, 0, firstEnd,
                   "all " + std::to_string(cr) + " lines end in a carriage return alone, not in CR LF",
                   "end every line in CR LF: sed -i 's/\\r/\\r\\n/g' " + file + " (or mac2unix " + file +
                       " and then unix2dos " + file + ", from the package dos2unix)");
        return FileLineEnds::allCr;
    }
    // Eight bad lines give five findings and then one at the sixth line that says "this and 2 more
    // lines": more is 3 and counts the sixth line itself.
    int reported = 0, more = 0, firstMore = -1;
    const char* unit = skills ? "record" : "item";
    for (size_t i = 0; i < f.lines.size(); ++i) {
        const Line& l = f.lines[i];
        if (l.ending == LineEnd::crlf || l.ending == LineEnd::none) continue;
        if (reported == kMaxLineEndReports) {
            if (more++ == 0) firstMore = static_cast<int>(i);
            continue;
        }
        ++reported;
        // On the last line there is no next line to be joined, so the message leaves that
        // consequence out.
        bool last = i + 1 == f.lines.size();
        std::string problem;
        std::string fix = crlfFix(rep.out.file);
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
                // Replaces the general command set above, since here one surplus character is all
                // that has to go.
                fix = "end the line in a single CR LF: delete one carriage return";
                break;
            default:
                break;
        }
        rep.atLine(lineEnds, static_cast<int>(i), static_cast<int>(l.end - l.start) + 1, problem, fix);
    }
    if (more > 0)
        rep.atLine(lineEnds, firstMore, 0,
                   "this and " + std::to_string(more - 1) + " more lines end in something other than CR LF",
                   crlfFix(rep.out.file));
    // Also the answer for a file whose lines all end correctly; it says only that neither
    // whole-file case applied.
    return FileLineEnds::mixed;
}

const Rule endOfText{"end-of-text",
                     "A character code 26 (end of text) before the end of the file ends the file for the program; "
                     "whatever follows it is ignored."};

void checkEndOfText(Reporter& rep) {
    const ScannedFile& f = rep.f;
    // The text reaches the end of the bytes, so no code 26 cut it short.
    if (f.textEnd >= static_cast<long>(f.bytes.size())) return;
    // Looks past the code 26 for something that would really be lost. Blanks, tabs, line ends and
    // further codes 26 do not count, so a file closed by a code 26 and a CR LF gets no finding,
    // while one letter after it does.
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

// ---- characters above 127 -----------------------------------------------------------

const Rule multiByte{"multi-byte",
                     "Characters stored as several bytes (UTF-8): the program reads each byte as a character of "
                     "code page 437, so a name shows other characters, and in skills.dat every later column of the "
                     "record moves."};

const Rule latin1Letters{
    "latin-1",
    "Codes above 127 that look like Latin-1 letters: the program shows every code as its code page "
    "437 character, so a name saved as Latin-1 shows other characters (a warning)."};

namespace {

// A byte that Latin-1 makes a letter (À to ÿ but × and ÷), which code page
// 437 shows as a line, a block or a Greek letter.
bool latin1Letter(unsigned char u) { return u >= 0xC0 && u != 0xD7 && u != 0xF7; }

// The words around text[at], up to two blanks or the text's ends on either
// side: the name a character stands in, in a record of columns.
std::string wordsAround(const std::string& text, size_t at) {
    // In "12  Café au lait  3", with a one-byte é at index 7, the blanks before are found at 2 and
    // those after at 16, which leaves "Café au lait". Single blanks stay inside the name.
    size_t begin = text.rfind("  ", at);
    begin = begin == std::string::npos ? 0 : begin + 2;
    size_t end = text.find("  ", at);
    return trimmed(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

void note(HighCharacters::Kind& kind, const Item& item, size_t at, size_t length) {
    // Counts lines, not characters: a second hit on the same line is dropped. This compares with
    // the last line only, so items have to be scanned line by line, or a line is counted twice.
    if (kind.lastLine == item.line) return;
    kind.lastLine = item.line;
    // Later lines only raise the count; the place, the example and the name stay those of the
    // first hit.
    if (kind.lines++ > 0) return;
    kind.at = item.textStart + static_cast<long>(at);
    kind.example = item.text.substr(at, length);
    kind.name = wordsAround(item.text, at);
}

}  // namespace

void HighCharacters::scan(const Item& item, size_t from, size_t to) {
    const std::string& t = item.text;
    // Lets a caller pass a column range wider than a short record without reading past its end.
    to = std::min(to, t.size());
    for (size_t i = from; i < to;) {
        auto u = static_cast<unsigned char>(t[i]);
        if (u < 128) {
            ++i;
            continue;
        }
        const Utf8Char c = decodeUtf8(t, i);
        if (c.valid) {
            note(utf8, item, i, c.length);
            // Tested apart from note, which skips further hits on a line, so a character without a
            // code in the page is caught even when it comes second on its line.
            if (utf8.notInPage.empty() && cp437Code(c.ch) < 0) utf8.notInPage = t.substr(i, c.length);
        } else if (latin1Letter(u) && ((i > 0 && isLetter(t[i - 1])) || (i + 1 < t.size() && isLetter(t[i + 1])))) {
            note(latin1, item, i, 1);
        }
        // A valid sequence is passed over whole, so its second and later bytes are not looked at
        // again as Latin-1 letters.
        i += c.length;
    }
}

void HighCharacters::report(Reporter& rep, const char* unit) const {
    const std::string file = rep.out.file;
    if (utf8.lines > 0) {
        std::string problem = counted(utf8.lines, "line") + (utf8.lines == 1 ? " holds" : " hold") +
                              " characters stored as UTF-8, such as '" + utf8.example + "' in '" + utf8.name +
                              "': the program reads each of their bytes as a character of code page 437 and shows " +
                              quotedText(utf8.name);
        // scan does not set movesColumns; the caller has to set it before report, or the finding
        // stays a warning and the unit goes unused.
        if (movesColumns)
            problem += ", and counts each byte as a column, so the later columns of the " + std::string(unit) + " move";
        std::string fix = "save the file in code page 437, where '" + utf8.example + "' is one character: ";
        // Such a character has to be replaced by hand first, because the conversion has no code to
        // write for it.
        if (!utf8.notInPage.empty())
            fix = "replace '" + utf8.notInPage +
                  "', which code page 437 does not have, then save the file in code "
                  "page 437: ";
        // A text that starts after byte 0 has a byte-order mark before it. Code page 437 has no
        // code for that mark, so it is removed before the conversion, which runs only if the
        // removal succeeds.
        if (rep.f.textStart > 0) fix += "sed -i '1s/^\\xEF\\xBB\\xBF//' " + shellWord(file) + " && ";
        rep.atOffset(multiByte, utf8.at, problem, fix + convertCommand("UTF-8", file),
                     movesColumns ? Severity::problem : Severity::warning);
    }
    if (latin1.lines > 0) {
        // Without the unsigned type a code such as E9 could come out negative. It is shown as 233,
        // 'Θ' in code page 437 and 'é' in Latin-1; encodeUtf8 can take the byte as it is because
        // Latin-1 codes equal the Unicode ones.
        const auto u = static_cast<unsigned char>(latin1.example[0]);
        rep.atOffset(latin1Letters, latin1.at,
                     counted(latin1.lines, "line") + (latin1.lines == 1 ? " holds" : " hold") +
                         " codes that look like Latin-1 letters, such as the code " + std::to_string(u) + " in " +
                         quotedText(latin1.name) + ", which is '" + encodeUtf8(cp437Glyph(u)) +
                         "' in code page 437, the program's, and '" + encodeUtf8(u) + "' in Latin-1",
                     "if the file was saved as Latin-1, convert it: " + convertCommand("LATIN1", file),
                     Severity::warning);
    }
}

// Only what follows the character matters: "Zoë" with nothing but blanks after it gives false,
// while "Zoë   12" gives true, as the two-byte ë pushes 12 one column to the right.
bool utf8MovesColumns(const std::string& record) {
    for (size_t i = 0; i < record.size();) {
        const Utf8Char c = decodeUtf8(record, i);
        i += c.length;
        if (c.valid && c.length > 1 && record.find_first_not_of(' ', i) != std::string::npos) return true;
    }
    return false;
}

// ---- names too long ------------------------------------------------------------------

const Rule nameTooLong{"name-too-long",
                       "A name is longer than a screen leaves room for: a career name on the career list or after "
                       "the \"Skill Points for \" heading, or a repeatable skill's name that leaves no room for "
                       "the detail that tells its copies apart (a warning)."};

const std::vector<const Rule*>& fileRules() {
    // A static list, because checkRules takes the address of what is returned and reads it after
    // the call. A new rule on both files has to be added here too, or its findings appear under a
    // name that the list of rules does not explain.
    static const std::vector<const Rule*> rules{&cannotRead, &programStops, &encoding,      &lineEnds,
                                                &endOfText,  &multiByte,    &latin1Letters, &nameTooLong};
    return rules;
}

}  // namespace ashcomb::check
