/*
 * Checks the skill file and the career file and describes each problem with its place and a fix.
 * Both go through the same steps: openFile loads the bytes and splits the lines, the program's own
 * loader gives a verdict, readItems reads the items again with their positions, and the rules then
 * compare items with lines. That order matters, because items are placed by the line table and
 * findings by offsets into the same bytes. Damage that shifts later items is reported at its
 * cause, and items it spoils are passed over. exitStatus and formatDataCheck turn the two results
 * into an exit code and a printed report.
 */
#include "data/data_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "character/character.h"
#include "console/text_file.h"
#include "data/career_table.h"
#include "data/skill_table.h"

namespace ashcomb {

namespace {

constexpr int kRecordLength = 61;           // every skill record reaches column 61
constexpr int kMaxLineEndReports = 5;       // then one finding for the rest
constexpr size_t kMaxPrintedFindings = 50;  // per file; the summary counts them all
constexpr char kEndOfText = 26;

// ---- the file as lines -----------------------------------------------------

enum class LineEnd { crlf, lf, cr, crcrlf, none };

// The content runs from start to end and the line end from end to next. Lines follow each other
// without gaps from textStart to textEnd, so lineOf can search by start alone.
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
    int line = 0;        // 0-based line of textStart
    int lastLine = 0;    // 0-based line of the last byte consumed
};

// Filled in two steps: openFile sets the bytes, the bounds and the lines, and readItems adds the
// items. The byte-order mark and whatever follows a code 26 stay in bytes, so offsets count from
// the first byte of the file.
struct ScannedFile {
    std::string bytes;
    long textStart = 0;  // after a UTF-8 byte-order mark
    long textEnd = 0;    // at the end of the file, or at a code 26
    std::vector<Line> lines;
    std::vector<Item> items;

    // Takes the last line that starts at or before offset. With starts 0, 5 and 9, offset 7 stops
    // upper_bound at the third line and gives index 1. An offset before the first line gives 0, so
    // a byte-order mark counts with the first line.
    int lineOf(long offset) const {
        auto it = std::upper_bound(lines.begin(), lines.end(), offset,
                                   [](long off, const Line& l) { return off < l.start; });
        return it == lines.begin() ? 0 : static_cast<int>(it - lines.begin()) - 1;
    }
};

// Binary mode leaves line ends and code 26 untouched, which the checks depend on. The bytes are
// appended, so the string has to be empty before the call. An error in the middle shows only in
// ferror, since fread ends the loop with 0 in either case.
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

// Each turn of the loop takes the content up to the first carriage return or line feed, then
// classes the line end by looking at most two bytes further. "AB\nC" gives {start 0, end 2, next
// 3, lf} and {3, 4, 4, none}.
void splitLines(ScannedFile& f) {
    const std::string& b = f.bytes;
    long n = f.textEnd;
    long i = f.textStart;
    while (i < n) {
        Line line;
        line.start = i;
        while (i < n && b[static_cast<size_t>(i)] != '\r' && b[static_cast<size_t>(i)] != '\n') ++i;
        line.end = i;
        // Gives '\0' from textEnd on, so a carriage return just before the end of the text or a
        // code 26 is not paired with a byte outside the text.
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
            // The line feed has to follow for the two carriage returns to count as one line end;
            // otherwise the first is taken alone and the second opens an empty line.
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
    // begin is the reader's offset before it read the item, so the same leading characters are
    // skipped here as the reader skips. Stopping at textEnd keeps an item without text inside the
    // text bounds.
    long k = begin;
    while (k < f.textEnd) {
        char c = f.bytes[static_cast<size_t>(k)];
        if (c != ' ' && c != '\t' && c != '\n') break;
        ++k;
    }
    item.quoted = k < f.textEnd && f.bytes[static_cast<size_t>(k)] == '"';
    item.textStart = item.quoted ? k + 1 : k;
    // The position is held to the last text byte, so an item that begins at the end of the text
    // still falls on the line of that byte. With no text at all, the max falls back to textStart.
    item.line = f.lineOf(std::min(item.textStart, std::max(f.textEnd - 1, f.textStart)));
    // end - 1 is the last byte the reader consumed. When it lies on another line than textStart,
    // the reader ran on over a line end; callers compare line with lastLine to notice that.
    long last = std::max(item.textStart, item.end - 1);
    item.lastLine = f.lineOf(std::min(last, std::max(f.textEnd - 1, f.textStart)));
}

// Reads the items as the program's reader does, noting where each lies. The
// skill file stops after the item that reaches the end, the career file
// reads while the end has not been reached: the loaders' two loops.
void readItems(const std::string& path, ScannedFile& f, bool skillLoop) {
    // Opens the file a second time, apart from the bytes in f, and matches the two by offset
    // alone. openFile must have built the lines already.
    TextReader reader = TextReader::openForReading(path);
    auto readOne = [&] {
        Item item;
        long begin = reader.offset();
        item.text = reader.readItem();
        // Must come before placeItem, which works out lastLine from the end offset.
        item.end = reader.offset();
        placeItem(f, begin, item);
        f.items.push_back(std::move(item));
    };
    // On an empty file the first loop still asks for an item, while the second asks for none.
    // checkSkillFile returns before this call when its loader found no record.
    if (skillLoop) {
        do readOne();
        while (!reader.atEnd());
    } else {
        while (!reader.atEnd()) readOne();
    }
    reader.close();
}

// ---- wording ---------------------------------------------------------------

std::string shown(char c) {
    if (c == ' ') return "a blank";
    if (c == '\t') return "a tab";
    // Without the cast a byte of 128 or more could be negative where char is signed, and would be
    // shown with a minus sign.
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) return "the character code " + std::to_string(u);
    return std::string("'") + c + "'";
}

std::string quotedText(const std::string& s) { return "'" + s + "'"; }

// A text of blanks and tabs only becomes empty, which several rules use as their test for an empty
// item or field.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Works on A to Z alone, so names compare the same under every locale.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Words exist for 1 to 7, the value items of a career; other numbers get "th" after their digits.
std::string ordinal(int n) {
    static const char* const names[] = {"", "first", "second", "third", "fourth", "fifth", "sixth", "seventh"};
    return n >= 1 && n <= 7 ? names[n] : std::to_string(n) + "th";
}

// ---- findings --------------------------------------------------------------

struct Reporter {
    // Both members are references, so the scanned file and the result must outlive the reporter.
    // The lines have to exist before a finding is placed by offset.
    const ScannedFile& f;
    FileCheck& out;

    void atOffset(long offset, std::string problem, std::string fix) {
        // Keeps the offset between textStart and textEnd; textEnd itself is allowed, for a finding
        // just past the last byte or on the code 26. The max keeps the two bounds in order, as
        // clamp requires.
        offset = std::clamp(offset, f.textStart, std::max(f.textStart, f.textEnd));
        int line = f.lineOf(offset);
        const Line& l = f.lines[static_cast<size_t>(line)];
        // A position within the line end is shown as the column just past the content: with start
        // 20 and end 23, offsets 23 and 24 both give column 4.
        int col = static_cast<int>(std::min(offset, l.end) - l.start) + 1;
        out.findings.push_back({out.file, line + 1, col, std::move(problem), std::move(fix)});
    }
    // Takes a 0-based line but a ready column counted from 1; column 0 stands for the line as a
    // whole and is left out of the printed report.
    void atLine(int line, int col, std::string problem, std::string fix) {
        out.findings.push_back({out.file, line + 1, col, std::move(problem), std::move(fix)});
    }
    void atFile(std::string problem, std::string fix) {
        out.findings.push_back({out.file, 0, 0, std::move(problem), std::move(fix)});
    }
    // Column c of a record read from one line.
    void atColumn(const Item& item, int c, std::string problem, std::string fix) {
        // Columns count from 1 at the item's text, after an opening quote. For an item whose text
        // starts at offset 100, column 31 is offset 130; in a quoted line the reported column is
        // one higher than the record's own.
        atOffset(item.textStart + c - 1, std::move(problem), std::move(fix));
    }
};

// What the program's own loader makes of a file; an unreadable file is
// reported here.
enum class LoadVerdict { read, tooMany, pastEnd, unreadable };

// Runs the loader the program uses and keeps only the kind of its result. A refusal and a read
// past the end go back as verdicts without a finding, because the callers can place them better;
// another read failure is reported here, and its caller returns at once.
template <class Load>
LoadVerdict loadAsTheProgramDoes(Load load, Reporter& rep) {
    try {
        load();
        return LoadVerdict::read;
    } catch (const DataFileRefused&) {
        return LoadVerdict::tooMany;
    } catch (const FileFailure& failure) {
        if (failure.cause == FileCause::inputPastEnd) return LoadVerdict::pastEnd;
        rep.out.unreadable = true;
        rep.atFile(std::string("cannot be read: ") + causeText(failure.cause), "check the file and the disk");
        return LoadVerdict::unreadable;
    }
}

// Lines that end in anything but CR LF (the last line may have no end): the
// first few one by one, then one finding for the rest.
void checkLineEnds(Reporter& rep, bool skills) {
    const ScannedFile& f = rep.f;
    int reported = 0, more = 0, firstMore = -1;
    const char* unit = skills ? "record" : "item";
    for (size_t i = 0; i < f.lines.size(); ++i) {
        const Line& l = f.lines[i];
        // An end of none can occur only on the last line, which the rule allows.
        if (l.ending == LineEnd::crlf || l.ending == LineEnd::none) continue;
        // The limit counts single findings, not lines. With seven faulty lines, five are reported,
        // the sixth is kept as firstMore, and the last finding says "this and 1 more lines".
        if (reported == kMaxLineEndReports) {
            if (more++ == 0) firstMore = static_cast<int>(i);
            continue;
        }
        ++reported;
        // With no line after it, a lone line feed joins nothing, so the shorter wording is used.
        bool last = i + 1 == f.lines.size();
        std::string problem;
        std::string fix = "save the file with CR LF line ends (for example with unix2dos)";
        switch (l.ending) {
            case LineEnd::lf:
                problem = last ? std::string("the line ends in a line feed alone, not in CR LF")
                               : std::string("the line ends in a line feed alone, not in CR LF: the program reads "
                                             "the next line into the same ") + unit +
                                     (skills ? "" : ", and every later item moves one place");
                break;
            case LineEnd::cr:
                problem = "the line ends in a carriage return alone, not in CR LF";
                break;
            case LineEnd::crcrlf:
                problem = std::string("the line ends in two carriage returns before its line feed: the program "
                                      "reads an empty ") + unit + " after it";
                fix = "save the file with single CR LF line ends";
                break;
            default:
                break;
        }
        // The column is the first byte of the line end, just past the content; on an empty line it
        // is 1.
        rep.atLine(static_cast<int>(i), static_cast<int>(l.end - l.start) + 1, problem, fix);
    }
    if (more > 0)
        rep.atLine(firstMore, 0,
                   "this and " + std::to_string(more - 1) + " more lines end in something other than CR LF",
                   "save the file with CR LF line ends (for example with unix2dos)");
}

// A code 26 before the physical end cuts off what follows it.
void checkEndOfText(Reporter& rep) {
    const ScannedFile& f = rep.f;
    // textEnd falls short of the size only when openFile met a code 26.
    if (f.textEnd >= static_cast<long>(f.bytes.size())) return;
    // The byte after the code 26 is the first one looked at. If only blanks, tabs, line ends or
    // more code 26 characters follow, nothing of the data is cut off and no finding is made.
    for (size_t k = static_cast<size_t>(f.textEnd) + 1; k < f.bytes.size(); ++k) {
        char c = f.bytes[k];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != kEndOfText) {
            rep.atOffset(f.textEnd,
                         "the character code 26 (end of text) here ends the file for the program: "
                         "everything after it is ignored",
                         "delete the code 26 character");
            return;
        }
    }
}

// An item that a crcrlf line end adds after its line's own items.
bool isLineEndTail(const ScannedFile& f, const Item& item) {
    // On a line that ends in two carriage returns, an item whose text starts at or past the
    // content's end comes from the line end, not from the data. Counting and checking leave such
    // items out, because checkLineEnds already names the cause.
    const Line& l = f.lines[static_cast<size_t>(item.line)];
    return l.ending == LineEnd::crcrlf && item.textStart >= l.end;
}

// The number of UTF-8 bytes of the character that starts at s[i], or 1.
int utf8Length(const std::string& s, size_t i) {
    // The lead byte tells the length and the bytes after it must have the form 10xxxxxx. C3 A9
    // gives 2, while a lone E9 followed by a plain letter gives 1, so a single-byte accented
    // letter is not mistaken for UTF-8.
    auto u = static_cast<unsigned char>(s[i]);
    int len = u >= 0xF0 && u <= 0xF4 ? 4 : u >= 0xE0 ? 3 : u >= 0xC2 && u < 0xE0 ? 2 : 1;
    // A character cut off by the end of the string counts as one byte, so the loop below stays
    // inside the string.
    if (len == 1 || i + static_cast<size_t>(len) > s.size()) return 1;
    for (int k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return 1;
    return len;
}

// ---- skills.dat --------------------------------------------------------------

const char* const kAttributeList = "STR, REF, INT, WIL, CON, MOV or DEX";

// Three letters that the program's attribute reader takes for an attribute.
bool isAttributeName(const std::string& s) {
    if (s.size() != 3) return false;
    // Thirty blanks put the three letters into columns 31-33 of an otherwise blank record, so the
    // program's own attributeField judges them and no second list of names is needed.
    SkillRecord probe = std::string(30, ' ') + s;
    return attributeField(probe, 31).attribute != 0;
}

// first is the field's first column, 31 or 36, and the field is four columns wide. Four blanks
// mean no attribute and pass. When the field names none, the likely slip decides the fix, and the
// problem text is the same for each.
void checkAttributeField(Reporter& rep, const Item& item, int first) {
    const SkillRecord& r = item.text;
    std::string field = columns(r, first, first + 3);
    std::string range = "columns " + std::to_string(first) + "-" + std::to_string(first + 3);
    if (field == "    ") return;
    AttributeField af = attributeField(r, first);
    if (af.attribute == 0) {
        std::string fix = std::string("write ") + kAttributeList + " from column " + std::to_string(first) +
                          ", or h and the abbreviation for half of it";
        std::string upper = trimmed(field);
        for (char& c : upper)
            if (isLower(c)) c = static_cast<char>(c - 'a' + 'A');
        // The guesses run from the exact to the loose: "HSTR" is a half mark in the wrong case, "
        // STR" starts one column late, and "str " is tried last, in upper case. A field that fits
        // none of these keeps the general advice.
        if (field[0] == 'H' && isAttributeName(field.substr(1, 3)))
            fix = "the half mark is a lower-case h: write 'h" + field.substr(1, 3) + "'";
        else if (field[0] == ' ' && isAttributeName(field.substr(1, 3)))
            fix = "move '" + field.substr(1, 3) + "' one column left, to begin in column " + std::to_string(first);
        else if (isAttributeName(upper))
            fix = "attribute names are upper case: write '" + upper + "'";
        rep.atColumn(item, first, range + " hold " + quotedText(field) + ", which names no attribute", fix);
    } else if (!af.half && field[3] != ' ') {
        // A full attribute takes three columns, so the fourth must be blank: "STRx" in columns
        // 31-34 is reported at column 34. In a half attribute the fourth column belongs to the
        // abbreviation.
        rep.atColumn(item, first + 3,
                     "column " + std::to_string(first + 3) + " holds " + shown(field[3]) + " after '" +
                         field.substr(0, 3) + "', where a blank belongs",
                     "leave column " + std::to_string(first + 3) + " blank");
    }
}

// Looks first for costs that are shifted as a group, then at each cost column by itself: 41, then
// 43 together with 45.
void checkCosts(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    // A digit in a free-text column next to a cost column without one: the
    // costs are one column off.
    for (int c : {40, 42, 44}) {
        // A digit in column 42 with none in column 43, for example, points to a cost written one
        // place early. If column 43 holds a digit too, the one in 42 is taken as free text.
        if (isDigitAt(r, c) && !isDigitAt(r, c + 1)) {
            rep.atColumn(item, c,
                         "column " + std::to_string(c) + " holds the digit " + column(r, c) +
                             ", but the costs belong in columns 41, 43 and 45-46: they look one column off",
                         "write the costs in columns 41 (taking the skill), 43 (levels 1-3) and 45-46 "
                         "(levels 4 and 5)");
            // One finding covers the whole shift; the checks below would report its results column
            // by column.
            return;
        }
    }
    char c41 = column(r, 41);
    // A blank passes, and the language record is exempt from this check.
    if (!isLanguage(r) && c41 != ' ' && !isDigitChar(c41))
        rep.atColumn(item, 41, "column 41 holds " + shown(c41) + ", not a digit: taking the skill costs 0",
                     "write the cost of taking the skill as one digit in column 41");
    char c43 = column(r, 43), c45 = column(r, 45);
    auto letterFix = [](char c, const char* meaning) {
        if (c == 'O' || c == 'o') return std::string("write the digit 0, not the letter ") + c;
        if (c == 'l' || c == 'I') return std::string("write the digit 1, not the letter ") + c;
        return std::string("write the cost as a digit, or '-' if ") + meaning;
    };
    // A letter in column 43 is reported by itself. A blank or a mark such as '-' there is reported
    // only when column 45 holds a digit, because a cost for levels 4 and 5 cannot be reached from
    // level 0.
    if (isLetter(c43))
        rep.atColumn(item, 43,
                     "column 43 holds the letter " + shown(c43) + ", not a digit: the skill cannot rise above level 0",
                     letterFix(c43, "the skill stays at level 0"));
    else if (!isDigitChar(c43) && isDigitChar(c45))
        rep.atColumn(item, 43,
                     "column 45 holds a cost for levels 4 and 5, but column 43 holds " + shown(c43) +
                         ", not a digit, so the skill cannot rise above level 0",
                     "write the cost of levels 1-3 as a digit in column 43");
    // Independent of the test on column 43, so a record can get a finding for each of the two
    // columns.
    if (isLetter(c45))
        rep.atColumn(item, 45,
                     "column 45 holds the letter " + shown(c45) + ", not a digit: the skill cannot rise above level 3",
                     letterFix(c45, "the skill stops at level 3"));
}

// The code in columns 1-4 can be typed on the skill screen: C, E, G, M or S
// and up to three digits or lower-case letters; "L" alone is the language.
void checkCode(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    // The language record follows a rule of its own: columns 2-4 must be blank, and the character
    // rules below do not apply to it.
    if (isLanguage(r)) {
        if (columns(r, 2, 4) != "   ")
            rep.atColumn(item, 2,
                         "the language record " + quotedText(trimmed(columns(r, 1, 4))) +
                             " can never be chosen: the L key looks up the record 'L' alone",
                         "keep one language record, 'L' alone in columns 1-4, with 'y' in column 60");
        return;
    }
    // Turns false at the first blank. Blanks up to column 4 are padding and pass, but a character
    // after one means a gap: in "E1 2" the blank in column 3 clears the flag, and the 2 in column
    // 4 is reported. The loop returns at its first finding, so a code gets at most one.
    bool inCode = true;
    for (int c = 2; c <= 4; ++c) {
        char ch = column(r, c);
        if (ch == ' ') {
            inCode = false;
            continue;
        }
        if (!inCode) {
            rep.atColumn(item, c, "the code has a blank inside it, before column " + std::to_string(c) +
                                      ": it can never be typed",
                         "write the code without blanks, from column 1");
            return;
        }
        // Tested before the general rule, so that an upper-case letter gets its lower-case form as
        // the fix.
        if (isUpper(ch)) {
            rep.atColumn(item, c,
                         "the upper-case " + shown(ch) + " in column " + std::to_string(c) +
                             " can never be typed: letters after the first are typed as lower case",
                         std::string("write '") + static_cast<char>(ch - 'A' + 'a') + "'");
            return;
        }
        if (!isDigitChar(ch) && !isLower(ch)) {
            rep.atColumn(item, c,
                         shown(ch) + " in column " + std::to_string(c) +
                             " can never be typed: a code is its category letter and up to three digits or "
                             "lower-case letters",
                         "use only digits and lower-case letters after the category letter");
            return;
        }
    }
}

// Prerequisite fields: the codes must be written as their records write
// columns 1-4, and a code counts only when its first column is not blank.
void checkPrerequisites(Reporter& rep, const Item& item, const std::vector<Item>& records) {
    // The two fields are judged separately, so a record can have a finding for each. A match
    // compares all four columns, padding blanks included, with columns 1-4 of each record, the
    // record itself among them.
    const SkillRecord& r = item.text;
    for (int first : {51, 56}) {
        std::string code = columns(r, first, first + 3);
        std::string range = "columns " + std::to_string(first) + "-" + std::to_string(first + 3);
        if (code[0] == ' ') {
            // A field of blanks only means no prerequisite.
            if (trimmed(code).empty()) continue;
            rep.atColumn(item, first,
                         range + " hold " + quotedText(code) + ", but column " + std::to_string(first) +
                             " is blank, so the program takes no prerequisite from them",
                         "write the prerequisite code from column " + std::to_string(first));
            continue;
        }
        // Both are record numbers counted from 1, with 0 for no match. caseCarrier keeps the first
        // record that differs at most in case and serves only to word the fix: for 'E1A' beside a
        // record 'E1a', the fix names 'E1a' and its line.
        int carrier = 0, caseCarrier = 0;
        for (size_t n = 0; n < records.size(); ++n) {
            std::string own = columns(records[n].text, 1, 4);
            if (own == code) carrier = static_cast<int>(n) + 1;
            if (!caseCarrier && lowered(own) == lowered(code)) caseCarrier = static_cast<int>(n) + 1;
        }
        if (carrier) continue;
        std::string fix = "write the code exactly as its record has it in columns 1-4, or clear " + range;
        if (caseCarrier) {
            const Item& other = records[static_cast<size_t>(caseCarrier - 1)];
            fix = "codes are case-sensitive: write " + quotedText(trimmed(columns(other.text, 1, 4))) +
                  " (line " + std::to_string(other.line + 1) + ")";
        }
        rep.atColumn(item, first,
                     "the prerequisite " + quotedText(code) + " in " + range +
                         " matches no record's code: the skill would blink for ever once chosen",
                     fix);
    }
}

// Goes from the line as a whole to single columns, and stops early where later results would mean
// nothing. The item must lie on one line and be the only record there, which checkSkillFile sees
// to before the call.
void checkSkillRecord(Reporter& rep, const Item& item, const std::vector<Item>& records) {
    const SkillRecord& r = item.text;
    const Line& line = rep.f.lines[static_cast<size_t>(item.line)];
    if (r.empty()) {
        rep.atLine(item.line, 1, "an empty line is read as an empty record, which belongs to no category",
                   "delete the empty line");
        return;
    }
    if (item.quoted) {
        // The byte just past the text, where the closing quote belongs. When it is missing, the
        // finding stands on the opening quote.
        long q = item.textStart + static_cast<long>(r.size());
        bool closed = q < line.end && rep.f.bytes[static_cast<size_t>(q)] == '"';
        if (!closed)
            rep.atOffset(item.textStart - 1, "the line begins with a double quote but has no closing one",
                         "end the line with a double quote, or remove the opening one");
    }
    // The reader skips leading blanks and tabs, so a text that starts later than its line (not
    // counting an opening quote) has lost some.
    if (item.textStart - (item.quoted ? 1 : 0) > line.start)
        rep.atLine(item.line, 1,
                   "the line begins with blanks or tabs, which the program drops: its columns count from its "
                   "first other character",
                   "remove the blanks at the start of the line");
    size_t tab = r.find('\t');
    if (tab != std::string::npos)
        rep.atColumn(item, static_cast<int>(tab) + 1,
                     "a tab in column " + std::to_string(tab + 1) + " counts as one column, whatever the editor shows",
                     "use blanks instead of tabs");
    int shiftedFrom = 0;  // a multi-byte character moves every later column
    for (size_t i = 0; i < r.size(); ++i) {
        int len = utf8Length(r, i);
        if (len > 1) {
            shiftedFrom = static_cast<int>(i) + 1;
            rep.atColumn(item, static_cast<int>(i) + 1,
                         "the character in column " + std::to_string(i + 1) + " is stored as " + std::to_string(len) +
                             " bytes (UTF-8), which count as " + std::to_string(len) +
                             " columns, so every later column moves",
                         "use plain ASCII characters in skills.dat");
            // One multi-byte character is enough to move the later columns, so further ones add
            // nothing.
            break;
        }
    }

    char letter = column(r, 1);
    if (categoryNumber(r) == 0) {
        std::string upper(1, isLower(letter) ? static_cast<char>(letter - 'a' + 'A') : letter);
        // A record of the one upper-case letter asks the program's own lookup whether only the
        // case is wrong, which calls for another fix than a letter of no category.
        SkillRecord probe = upper;
        if (categoryNumber(probe) != 0) {
            rep.atColumn(item, 1,
                         shown(letter) + " in column 1 is a lower-case category letter: the record is never "
                                         "listed and its code never found",
                         "write the category letter in upper case: " + quotedText(upper));
        } else {
            rep.atColumn(item, 1,
                         shown(letter) + " in column 1 is no category letter (M, C, S, E, G or L): the record is "
                                         "never listed and never found",
                         "begin the line with its category letter, or delete it if it is no skill");
            // A line that belongs to no category is probably no skill, so its columns are not
            // judged. A lower-case category letter goes on to the column checks, though not to
            // checkCode.
            return;
        }
    } else {
        checkCode(rep, item);
    }
    char c5 = column(r, 5);
    if (c5 != ' ')
        rep.atColumn(item, 5,
                     "column 5 holds " + shown(c5) + ", not a blank: the record can never be chosen by its code",
                     columns(r, 1, 4).find(' ') == std::string::npos
                         ? "shorten the code to at most four characters and leave column 5 blank"
                         : "leave column 5 blank: the name begins in column 6");
    // After a multi-byte character the fixed columns hold shifted text, so the checks below would
    // report faults that disappear once that character is replaced.
    if (shiftedFrom != 0) return;
    // Placed just past the text: a record that starts its line and ends at column 58 is reported
    // at column 59.
    if (static_cast<int>(r.size()) < kRecordLength)
        rep.atOffset(item.textStart + static_cast<long>(r.size()),
                     "the record ends at column " + std::to_string(r.size()) + "; every record reaches column 61",
                     "put a mark in column 61 ('e' for 10 per level, any other character for 5), or put the line in "
                     "double quotes with its blanks");
    checkAttributeField(rep, item, 31);
    checkAttributeField(rep, item, 36);
    checkCosts(rep, item);
    checkPrerequisites(rep, item, records);
    if (column(r, 60) == 'Y')
        rep.atColumn(item, 60, "column 60 holds 'Y': only a lower-case 'y' makes a skill repeatable", "write 'y'");
    if (column(r, 61) == 'E')
        rep.atColumn(item, 61, "column 61 holds 'E': only a lower-case 'e' makes the level step 10", "write 'e'");
}

// Checks what single records cannot show: codes used twice and the language record.
void checkSkillTable(Reporter& rep, const std::vector<Item>& records) {
    SkillTable table;
    // All items go in, empty ones too, so record n of the table is records[n - 1] and the numbers
    // can be turned back into lines.
    for (const Item& item : records) table.records.push_back(item.text);

    // Groups record numbers by columns 1-5, the width the table's lookup is given below. Records
    // of no category are left out, as checkSkillRecord deals with them.
    std::map<std::string, std::vector<int>> byCode;
    for (int n = 1; n <= table.skillCount(); ++n)
        if (categoryNumber(table.record(n)) != 0) byCode[columns(table.record(n), 1, 5)].push_back(n);
    for (const auto& [code, numbers] : byCode) {
        if (numbers.size() < 2) continue;
        int winner = table.findByCode(code);
        const Item& last = records[static_cast<size_t>(winner - 1)];
        for (int n : numbers) {
            if (n == winner) continue;
            rep.atLine(records[static_cast<size_t>(n - 1)].line, 1,
                       "the code " + quotedText(trimmed(code)) + " is also on line " + std::to_string(last.line + 1) +
                           ": the program takes the later record (line " + std::to_string(last.line + 1) +
                           "), so this one can never be chosen",
                       "give one of the two records another code, or delete one");
        }
    }

    // 0 means that no record was found. There is then no line to point at, so the finding is for
    // the file.
    int language = table.findByCode("L");
    if (language == 0) {
        rep.atFile("no record has the code 'L': the L key of the skill screen only warns, and no character "
                   "can take a language",
                   "add the language record: 'L' in column 1, blanks in columns 2-5, its name from column 6 and "
                   "'y' in column 60");
    } else if (!isRepeatable(table.record(language))) {
        const Item& item = records[static_cast<size_t>(language - 1)];
        rep.atColumn(item, 60,
                     "the language record 'L' has no 'y' in column 60, so a character can take only one language",
                     "write 'y' in column 60 of the 'L' record");
    }
}

// ---- careers.dat -------------------------------------------------------------

bool beginsWithNumber(const std::string& text) {
    // Allows blanks or tabs, then one sign or decimal point, before the first digit: " +5" and
    // ".5" pass, "about 5" does not.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+' || text[i] == '.')) ++i;
    return i < text.size() && isDigitChar(text[i]);
}

// The text of a value item after its first colon, or all of it.
std::string valueText(const std::string& item) {
    // Splits where valueItem does, at the first colon, so the checks look at the same characters
    // the program turns into a number.
    size_t colon = item.find(':');
    return colon == std::string::npos ? item : item.substr(colon + 1);
}

// Gives an empty text both for an item without a colon and for an empty label.
std::string labelOf(const std::string& item) {
    size_t colon = item.find(':');
    return colon == std::string::npos ? "" : trimmed(item.substr(0, colon));
}

// The category whose name the text begins with (any case), 0 for none.
int categoryNamed(const NameLists& names, const std::string& text, bool whole) {
    // whole asks for the complete name; without it a beginning is enough, so "Combat 12" counts as
    // Combat. rfind from position 0 tests just the beginning of the text.
    std::string t = lowered(trimmed(text));
    for (int c = 1; c <= kCategories; ++c) {
        std::string name = lowered(names.categoryNames[static_cast<size_t>(c)]);
        if (whole ? t == name : t.rfind(name, 0) == 0) return c;
    }
    return 0;
}

// Recognises a value item that stands where a career name belongs. With a colon, a number after it
// or a category name before it is needed, so a name like "Pilot: Navy" is still a name; without a
// colon, a leading number is enough.
bool looksLikeValueItem(const NameLists& names, const std::string& text) {
    if (text.find(':') != std::string::npos)
        return beginsWithNumber(valueText(text)) || categoryNamed(names, labelOf(text), true);
    return beginsWithNumber(text);
}

// Where an item begins on its line, its opening quote included.
long itemStart(const Item& item) { return item.textStart - (item.quoted ? 1 : 0); }

// Reports numbers that the program takes but changes, with one finding at most per item: a
// negative value first, then a fraction, then a value that is too large.
void checkValueNumber(Reporter& rep, const Item& item, const std::string& what) {
    std::string itemIs = "the item " + quotedText(item.text) + " (" + what + ")";
    std::string t = trimmed(valueText(item.text));
    std::string fix = "write a whole number from 0 to " + std::to_string(kMaxCareerValue);
    if (t.empty()) return;
    if (t[0] == '-') {
        rep.atOffset(itemStart(item), itemIs + " is negative, and the program counts it as 0", fix);
        return;
    }
    // Leading zeros are skipped and the digits behind them counted, so "0045" has two and passes
    // while "1000" has four. More than three means above 999, and counting cannot overflow however
    // long the number is.
    size_t i = t[0] == '+' ? 1 : 0;
    while (i < t.size() && t[i] == '0') ++i;
    size_t significant = 0;
    for (; i < t.size() && isDigitChar(t[i]); ++i) ++significant;
    int value = valueItem(item.text);
    // Needs a digit after the point, so "12." is no fraction. "12.5" is reported as counting as
    // 12; "1234.5" is reported here too, as counting as 999.
    if (i + 1 < t.size() && t[i] == '.' && isDigitChar(t[i + 1]))
        rep.atOffset(itemStart(item),
                     itemIs + " has a fraction, which the program drops: it counts as " + std::to_string(value), fix);
    else if (significant > 3)
        rep.atOffset(itemStart(item),
                     itemIs + " is above " + std::to_string(kMaxCareerValue) + ", and the program counts it as " +
                         std::to_string(kMaxCareerValue),
                     fix);
}

// An empty item in quotes counts as content, because somebody wrote it there. With first at the
// end of the list the answer is true.
bool onlyEmptyFrom(const std::vector<Item>& items, size_t first) {
    for (size_t i = first; i < items.size(); ++i)
        if (!trimmed(items[i].text).empty() || items[i].quoted) return false;
    return true;
}

// The separator before item i when it begins on the same line as item i - 1.
long separatorBefore(const ScannedFile& f, size_t i) {
    // Needs i to be at least 1. The last byte consumed for the item before is the comma when one
    // split the line; otherwise a closing quote did, and the start of the next text is given.
    const Item& prev = f.items[i - 1];
    return f.bytes[static_cast<size_t>(prev.end - 1)] == ',' ? prev.end - 1 : f.items[i].textStart;
}

// The category a value item's label names (any case), 0 for none.
int labelledCategory(const NameLists& names, const std::string& text) {
    return text.find(':') == std::string::npos ? 0 : categoryNamed(names, labelOf(text), true);
}

// One break in the sequence of items (an item too many or too few) moves
// every later item; it is reported once and the items after it are left.
// Returns whether such a break was found.
bool checkCareerItems(Reporter& rep, const NameLists& names) {
    const ScannedFile& f = rep.f;
    const std::vector<Item>& items = f.items;
    const std::string shiftFix = "give every career a name and exactly seven value items, one after the other";
    // Counts the data's own items on each line; the empty ones that a doubled carriage return adds
    // would make a good line look split.
    std::vector<int> itemsOnLine(f.lines.size(), 0);
    for (const Item& item : items)
        if (!isLineEndTail(f, item)) ++itemsOnLine[static_cast<size_t>(item.line)];

    int labelReportedFor = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        // Eight items make a career. Item 19, counted from 0, belongs to career 3 (19 / 8 + 1) at
        // position 3 (19 % 8), its third value.
        int career = static_cast<int>(i / 8) + 1;
        int position = static_cast<int>(i % 8);  // 0 the name, 1-7 the categories
        if (item.lastLine != item.line) return true;  // a line feed alone ran it on; reported with the line ends

        // The count is judged once per line, at its first item.
        bool startsLine = i == 0 || items[i - 1].line != item.line;
        int count = itemsOnLine[static_cast<size_t>(item.line)];
        // Whole careers on one line are checked item by item below.
        if (startsLine && count > 1 && count % 8 != 0 && !isLineEndTail(f, item)) {
            // The next item exists and lies on this line, because the count is above 1 and the
            // items of a line follow each other.
            size_t second = i + 1;
            long at = separatorBefore(f, second);
            bool comma = f.bytes[static_cast<size_t>(at)] == ',';
            rep.atOffset(at,
                         "this line holds " + std::to_string(count) + " items, split " +
                             (comma ? "at an unquoted comma" : "after a closing double quote") +
                             ": a line holds one item or whole careers of eight, and every later item moves one place",
                         comma ? "remove the comma, or put the item that holds it in double quotes"
                               : "end the item at its closing double quote");
            return true;
        }
        std::string what = "career " + std::to_string(career) + "'s " +
                           (position == 0 ? std::string("name")
                                          : names.categoryNames[static_cast<size_t>(position)] + " points");
        if (isLineEndTail(f, item)) return true;  // a doubled carriage return: reported with the line ends
        if (trimmed(item.text).empty() && !item.quoted) {
            // In 18 items the whole careers end at 16, so empty items from 16 on belong to the end
            // of the file. Returning false hands them to checkCareerEnd; an empty item before that
            // point is a break in the sequence.
            if (i >= items.size() / 8 * 8 && onlyEmptyFrom(items, i)) return false;  // the file's end, reported below
            rep.atLine(item.line, 1,
                       "an empty line is read as " + what + ", and every later item moves one place",
                       "delete the empty line");
            return true;
        }
        if (position == 0) {
            // A value item in a name's place shows that the count of eight is already off, so
            // checking stops here.
            if (looksLikeValueItem(names, item.text)) {
                rep.atOffset(itemStart(item),
                             "the item " + quotedText(item.text) + " is read as " + what +
                                 ", but it looks like a value item: an item is missing or extra before it",
                             shiftFix);
                return true;
            }
            if (item.text != kOtherCareer && lowered(trimmed(item.text)) == lowered(kOtherCareer))
                rep.atOffset(itemStart(item),
                             "the career " + quotedText(item.text) + " is not 'Other': only that exact name lets the "
                                                                     "user share out the points",
                             "write 'Other'");
            continue;
        }
        bool hasColon = item.text.find(':') != std::string::npos;
        if (!hasColon && !beginsWithNumber(item.text)) {
            // The text begins with a category name, so only the colon is missing and the sequence
            // holds: report it and go on. Any other text here is taken as a sign of a missing
            // item.
            if (categoryNamed(names, item.text, false)) {
                rep.atOffset(itemStart(item), "the item " + quotedText(item.text) + " (" + what +
                                                 ") has no colon, so it counts as 0",
                             "write a colon between the label and the number");
                continue;
            }
            rep.atOffset(itemStart(item),
                         "the item " + quotedText(item.text) + " stands where " + what +
                             " belong, but it is no value item: an item is missing before it",
                         shiftFix);
            return true;
        }
        if (hasColon && !beginsWithNumber(valueText(item.text))) {
            rep.atOffset(itemStart(item),
                         "the item " + quotedText(item.text) + " (" + what + ") has no number after its colon, so "
                                                                            "it counts as 0",
                         "write the number right after the colon, such as 'Combat: 0'");
            continue;
        }
        checkValueNumber(rep, item, what);
        int labelled = labelledCategory(names, item.text);
        // An item without a label, or with one that is no category name, gives nothing to compare.
        if (labelled == 0 || labelled == position) continue;
        // Labels one place off here and at the next item: an item is missing
        // or extra before this one. Otherwise the labels are only swapped.
        int delta = labelled - position;
        // Example: position 3 is labelled as category 4 and the next item as 5, so delta is 1 and
        // an item is missing; labels 2 and 3 there would mean one too many. At position 7 no value
        // item of the same career follows, so delta alone decides.
        bool nextAgrees = position == 7 ||
                          (i + 1 < items.size() && labelledCategory(names, items[i + 1].text) == position + 1 + delta);
        if ((delta == 1 || delta == -1) && nextAgrees) {
            rep.atOffset(itemStart(item),
                         "the item labelled " + quotedText(labelOf(item.text)) + " stands where " + what +
                             " belong: an item is " + (delta == 1 ? "missing" : "extra") +
                             " before it, and every later item moves one place",
                         shiftFix);
            return true;
        }
        // Two swapped labels give two mismatches in one career; the finding for the first covers
        // both.
        if (labelReportedFor != career) {
            labelReportedFor = career;
            rep.atOffset(itemStart(item),
                         "the item labelled " + quotedText(labelOf(item.text)) + " is career " +
                             std::to_string(career) + "'s " + ordinal(position) + " value item, so the program "
                             "reads it as its " + names.categoryNames[static_cast<size_t>(position)] + " points",
                         "write the seven values in the order Mechanical, Combat, Specialty, Education, General, "
                         "Language, Spare");
        }
    }
    return false;
}

void checkCareerEnd(Reporter& rep, const NameLists& names) {
    // Looks at the items left over after the last whole career. It is called only when
    // checkCareerItems found no break, so the grouping by eight can be relied on here.
    const std::vector<Item>& items = rep.f.items;
    size_t whole = items.size() / 8 * 8;
    if (whole == items.size()) return;
    int career = static_cast<int>(whole / 8) + 1;
    const Item& first = items[whole];
    // Left-over items that are all empty come from blank lines. They get the advice to delete
    // them, or to write a career if the file holds nothing else.
    if (onlyEmptyFrom(items, whole)) {
        if (whole == 0)
            rep.atLine(first.line, 1,
                       "the file holds only empty lines: the program reads an empty career name and stops with "
                       "\"Input past end of file\"",
                       "write at least one career: its name and seven value items");
        else
            rep.atLine(first.line, 1,
                       "an empty line after the last career is read as the name of one more career, and the "
                       "program stops with \"Input past end of file\"",
                       "delete the empty lines after the last career");
        return;
    }
    // The left-over items less the name. With 19 items 16 are whole, so 2 values remain and the
    // text says that the file ends after the points of category 2.
    int values = static_cast<int>(items.size() - whole) - 1;
    std::string after = values == 0 ? std::string("after its name")
                                    : "after its " + names.categoryNames[static_cast<size_t>(values)] + " points";
    rep.atOffset(itemStart(first),
                 "the file ends inside career " + std::to_string(career) + ", " + after +
                     ": the program stops with \"Input past end of file\"",
                 "give the career all seven value items, or delete it");
}

// ---- running a file -----------------------------------------------------------

// Opens the file with the program's own reader and reads its bytes; false
// when it cannot be read at all.
bool openFile(const std::string& path, ScannedFile& f, FileCheck& out) {
    try {
        // Opening with the program's reader first gives a failure its exact cause; readBytes can
        // only say that it failed.
        TextReader probe = TextReader::openForReading(path);
        probe.close();
    } catch (const FileFailure& failure) {
        out.unreadable = true;
        out.findings.push_back({path, 0, 0, std::string("cannot be read: ") + causeText(failure.cause),
                                "run ashcomb --check in the folder that holds skills.dat and careers.dat"});
        return false;
    }
    if (!readBytes(path, f.bytes)) {
        out.unreadable = true;
        out.findings.push_back({path, 0, 0, "cannot be read: Device I/O error", "check the file and the disk"});
        return false;
    }
    const std::string& b = f.bytes;
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) f.textStart = 3;
    // The search starts after the byte-order mark, and the first code 26 ends the text. Without
    // one the text runs to the last byte.
    size_t eot = b.find(kEndOfText, static_cast<size_t>(f.textStart));
    f.textEnd = eot == std::string::npos ? static_cast<long>(b.size()) : static_cast<long>(eot);
    splitLines(f);
    return true;
}

void sortFindings(FileCheck& out) {
    std::stable_sort(out.findings.begin(), out.findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

}  // namespace

// Returns early when the file cannot be read or holds no record. Otherwise every check runs, also
// on a file that the loader refused as too long.
FileCheck checkSkillFile(const std::string& path) {
    FileCheck out;
    out.file = path;
    ScannedFile f;
    if (!openFile(path, f, out)) return out;
    Reporter rep{f, out};

    const LoadVerdict verdict = loadAsTheProgramDoes([&] { out.records = loadSkillTable(path).skillCount(); }, rep);
    if (verdict == LoadVerdict::unreadable) return out;
    const bool tooMany = verdict == LoadVerdict::tooMany;
    // Has to return before readItems, whose skill loop asks for a first item just as the loader
    // did and would run past the end again.
    if (verdict == LoadVerdict::pastEnd) {
        rep.atFile("the file holds no record: the program stops with \"Input past end of file\"",
                   "write the skill records into it, one per line");
        return out;
    }
    readItems(path, f, true);
    const std::vector<Item>& records = f.items;
    // Replaces the loader's count, which is not set when the loader refused the file.
    out.records = static_cast<int>(records.size());

    checkLineEnds(rep, true);
    checkEndOfText(rep);

    // Records per line, without the empty ones of doubled carriage returns, so a count above 1
    // means that a comma or a closing quote split the line.
    std::vector<int> recordsOnLine(f.lines.size(), 0);
    for (const Item& item : records)
        if (!isLineEndTail(f, item)) ++recordsOnLine[static_cast<size_t>(item.line)];
    for (size_t n = 0; n < records.size(); ++n) {
        const Item& item = records[n];
        if (item.lastLine != item.line) continue;  // run on by a line feed alone: reported with the line ends
        if (isLineEndTail(f, item)) continue;      // the empty record of a doubled carriage return
        int onLine = recordsOnLine[static_cast<size_t>(item.line)];
        if (onLine > 1) {
            if (n > 0 && records[n - 1].line == item.line) continue;  // reported with the line's first record
            // The comma itself when it was the last byte consumed, otherwise the text of the next
            // record, which exists because this is the first of several on the line.
            long at = f.bytes[static_cast<size_t>(item.end - 1)] == ',' ? item.end - 1 : records[n + 1].textStart;
            if (item.quoted)
                rep.atOffset(at, "the text after the closing double quote is read as a record of its own, and every "
                                 "later record moves one place",
                             "end the line at the closing double quote: a quoted line holds no further double quote");
            else
                rep.atOffset(at,
                             "an unquoted comma splits the line into " + std::to_string(onLine) +
                                 " records, and every later record moves one place",
                             "remove the comma, or put the whole line in double quotes");
            continue;
        }
        checkSkillRecord(rep, item, records);
    }
    // Gets the records skipped above as well, so the numbers in the table still match the list.
    checkSkillTable(rep, records);
    if (tooMany)
        rep.atOffset(records[kMaxSkillRecords].textStart,
                     "this is record " + std::to_string(kMaxSkillRecords + 1) + ": the program refuses a skills.dat "
                     "of more than " + std::to_string(kMaxSkillRecords) + " records",
                     "keep at most " + std::to_string(kMaxSkillRecords) + " records");
    sortFindings(out);
    return out;
}

// The career loader running past the end is no early exit here: reading item by item works on an
// incomplete career, and the checks below then find what is missing and where.
FileCheck checkCareerFile(const std::string& path) {
    FileCheck out;
    out.file = path;
    ScannedFile f;
    if (!openFile(path, f, out)) return out;
    Reporter rep{f, out};
    const NameLists names = fillNameLists();

    const LoadVerdict verdict = loadAsTheProgramDoes([&] { out.records = loadCareerTable(path).careerCount(); }, rep);
    if (verdict == LoadVerdict::unreadable) return out;
    const bool tooMany = verdict == LoadVerdict::tooMany;
    readItems(path, f, false);
    // Counts whole careers only; 19 items give 2.
    out.records = static_cast<int>(f.items.size() / 8);

    checkLineEnds(rep, false);
    checkEndOfText(rep);
    if (f.items.empty()) {
        rep.atFile("the file holds no career: the program refuses to start",
                   "write at least one career: its name and seven value items");
        return out;
    }
    // After a break the file's end is off by the same items; the break is
    // what to fix.
    if (!checkCareerItems(rep, names)) checkCareerEnd(rep, names);
    if (tooMany)
        rep.atOffset(itemStart(f.items[kMaxCareers * 8]),
                     "this is career " + std::to_string(kMaxCareers + 1) + ": the program refuses a careers.dat of "
                     "more than " + std::to_string(kMaxCareers) + " careers",
                     "keep at most " + std::to_string(kMaxCareers) + " careers");
    sortFindings(out);
    return out;
}

DataCheck checkDataFiles(const std::string& skillPath, const std::string& careerPath) {
    // Both files are checked whatever the first gives, so one run reports on the two together.
    return DataCheck{checkSkillFile(skillPath), checkCareerFile(careerPath)};
}

// 2 when either file could not be read, which outranks any findings; 1 when there are findings,
// and 0 when both lists are empty.
int DataCheck::exitStatus() const {
    if (skills.unreadable || careers.unreadable) return 2;
    return skills.findings.empty() && careers.findings.empty() ? 0 : 1;
}

std::string formatDataCheck(const DataCheck& check) {
    std::ostringstream out;
    for (const FileCheck* fc : {&check.skills, &check.careers}) {
        size_t shown = 0;
        for (const Finding& f : fc->findings) {
            // shown counts the findings already printed, so the test holds at the fifty-first.
            // With 53 findings, 50 are printed and the line says that 3 more are not shown.
            if (shown++ == kMaxPrintedFindings) {
                out << fc->file << ": " << fc->findings.size() - kMaxPrintedFindings
                    << " more problems are not shown\n    fix: fix the ones above and check again\n";
                break;
            }
            out << f.file;
            if (f.line > 0) out << ':' << f.line;
            // The position is printed as far as it is known: file, file and line, or file, line
            // and column.
            if (f.line > 0 && f.column > 0) out << ':' << f.column;
            out << ": " << f.problem << "\n    fix: " << f.fix << '\n';
        }
    }
    auto summary = [](const FileCheck& fc, const char* unit) {
        std::string s = fc.file + ": ";
        // An unreadable file has no record count worth giving, so its summary ends here.
        if (fc.unreadable) return s + "cannot be read";
        size_t n = fc.findings.size();
        s += n == 0 ? std::string("no problems") : std::to_string(n) + (n == 1 ? " problem" : " problems");
        s += " in " + std::to_string(fc.records) + " " + unit + (fc.records == 1 ? "" : "s");
        return s;
    };
    out << summary(check.skills, "record") << "; " << summary(check.careers, "career") << ".\n";
    return out.str();
}

}  // namespace ashcomb
