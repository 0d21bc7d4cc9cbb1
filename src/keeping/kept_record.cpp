/*
 * Turns a kept character into lines of printable text and back. The writer appends one named line
 * after another in a fixed order and closes with a hash of all the text before it. The reader
 * checks size, heading, version, end line and hash in that order, and then takes the lines by name
 * in the same order, with a range check on each number. Whatever does not fit throws Malformed,
 * which readKeptRecord turns into a reason for the user. A change to the lines has to be made in
 * writeKeptRecord and parseBody together.
 */
#include "keeping/kept_record.h"

#include <algorithm>
#include <charconv>

#include "console/pc_keyboard.h"


namespace ashcomb {

// The record's text, written and read; nothing here waits for a key (the
// page's build leaves it out of Asyncify by this name).
namespace kept_text {

// The blank at the end belongs to the match: the version's digits start right after it.
constexpr const char* kMagic = "ashcomb kept character ";
// The reader alone applies this limit; the writer puts down whatever value it is given.
constexpr long long kMaxValue = 1000000;  // ratings and points kept: far above any reachable by keys

struct StateName {
    State state;
    const char* key;     // in the record
    const char* people;  // in the offer and the list
};
// The states a checkpoint is taken at: all but the exit screen and the end,
// where nothing is kept.
constexpr StateName kStates[] = {
    {State::roll, "roll", "the attribute screen"},
    {State::attributeScreen, "attributeScreen", "the attribute screen"},
    {State::attributeHelp, "attributeHelp", "the attribute help"},
    {State::freeChoicePrompt, "freeChoicePrompt", "the free-choice question"},
    {State::acceptPrompt, "acceptPrompt", "the question about points left"},
    {State::attributeChart, "attributeChart", "the Attribute Chart"},
    {State::careerScreen, "careerScreen", "the career screen"},
    {State::skillScreen, "skillScreen", "the skill screen"},
    {State::skillViewer, "skillViewer", "the skill list"},
    {State::skillHelp, "skillHelp", "the skill help"},
    {State::optionalRulePrompt, "optionalRulePrompt", "the optional rule"},
    {State::acceptanceChecks, "acceptanceChecks", "the acceptance checks"},
    {State::save, "save", "the name prompt"},
    {State::fileNamePrompt, "fileNamePrompt", "the file name prompt"},
};

// Gives null for a state without an entry, the exit screen and the end among them, so callers must
// check the result.
const StateName* stateEntry(State s) {
    for (const StateName& n : kStates)
        if (n.state == s) return &n;
    return nullptr;
}

// ---- writing ----------------------------------------------------------------

constexpr char kHex[] = "0123456789abcdef";

// The digits are lower case, the one form that hexDigit accepts when the record is read.
void appendHexByte(std::string& out, unsigned char b) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

// Printable ASCII as it is, every other byte and '%' as %XX.
void appendEscaped(std::string& out, std::string_view text) {
    // Taking each char as unsigned puts bytes from 0x80 up above 0x7F, so they are escaped. A
    // newline becomes %0a and cannot break the line structure, and "a%b" becomes "a%25b".
    for (unsigned char b : text) {
        if (b >= 0x20 && b < 0x7F && b != '%') {
            out += static_cast<char>(b);
        } else {
            out += '%';
            appendHexByte(out, b);
        }
    }
}

void appendHex64(std::string& out, std::uint64_t v) {
    // Sixteen digits come out for every value, leading zeros included. The reader counts on that
    // width to find the end line from the back.
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
}

void appendDigits(std::string& out, long long v) {
    // A 64-bit number needs at most 20 characters with its sign, so the conversion cannot run out
    // of room and its error code is not looked at.
    char digits[24];
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, end.ptr);
}

void appendNumber(std::string& out, long long v) {
    out += ' ';
    appendDigits(out, v);
}

// "key v1 v2 ...", a line of its own.
void appendLine(std::string& out, const char* key, std::initializer_list<long long> values) {
    out += key;
    for (long long v : values) appendNumber(out, v);
    out += '\n';
}

// `values` points at the first number to write. The record's arrays count from 1, so callers pass
// the address of element 1.
void appendNumbers(std::string& out, const char* key, const int* values, int count) {
    out += key;
    for (int i = 0; i < count; ++i) appendNumber(out, values[i]);
    out += '\n';
}

// "head" and the text (escaped, or as it is), a line of its own.
void appendText(std::string& out, const char* head, std::string_view text, bool escaped) {
    out += head;
    if (escaped) appendEscaped(out, text);
    else out += text;
    out += '\n';
}

void appendIdentity(std::string& out, const char* key, const DataIdentity& id) {
    out += key;
    appendNumber(out, id.size);
    out += ' ';
    appendHex64(out, id.hash);
    out += '\n';
}

// A cell's colours in one byte: foreground, background, blinking.
unsigned char attributeByte(const Cell& c) {
    // The background is cut to three bits because the top bit carries the blinking: foreground 14
    // on background 1, blinking, gives 0x0e + 0x10 + 0x80 = 0x9e.
    return static_cast<unsigned char>((c.fg & 15) | ((c.bg & 7) << 4) | (c.blink ? 0x80 : 0));
}

// One row: its colours as runs ("0e*15,0c*65"), then its characters up to
// the last that is not a blank.
void appendRow(std::string& out, const std::array<Cell, kCols>& row) {
    out += "row ";
    for (int c = 0; c < kCols;) {
        int n = 1;
        while (c + n < kCols && attributeByte(row[static_cast<size_t>(c + n)]) == attributeByte(row[static_cast<size_t>(c)])) ++n;
        if (c > 0) out += ',';
        appendHexByte(out, attributeByte(row[static_cast<size_t>(c)]));
        // A run of one cell is written without a count; the reader refuses "*1", as its counts
        // start at 2.
        if (n > 1) {
            out += '*';
            appendDigits(out, n);
        }
        c += n;
    }
    // Blanks at the end are dropped, and a row of nothing but blanks gets no text part at all. The
    // reader fills the missing cells with blanks again and refuses a text that ends in one.
    int last = kCols;
    while (last > 0 && row[static_cast<size_t>(last - 1)].code == ' ') --last;
    if (last > 0) {
        out += ' ';
        for (int c = 0; c < last; ++c) {
            const char code = static_cast<char>(row[static_cast<size_t>(c)].code);
            appendEscaped(out, std::string_view(&code, 1));
        }
    }
    out += '\n';
}

// A press: "4d" an ordinary key, "x48" an extended key's scan code, "b..."
// any other form (a "*n" after it counts n presses in a row).
void appendPress(std::string& out, const std::string& p) {
    // The length and first letter of a token tell the forms apart when read: "b0" is the single
    // byte 0xb0, while "b00" is a single zero byte, which may not use the two-digit form.
    if (p.size() == 1 && p[0] != '\0') {
        appendHexByte(out, static_cast<unsigned char>(p[0]));
    } else if (p.size() == 2 && p[0] == '\0') {
        out += 'x';
        appendHexByte(out, static_cast<unsigned char>(p[1]));
    } else {
        out += 'b';
        for (char c : p) appendHexByte(out, static_cast<unsigned char>(c));
    }
}

// ---- reading ----------------------------------------------------------------

struct Malformed {
    // Thrown by fail() while a record is being read and caught in readKeptRecord, so callers of
    // that function get a reason and not an exception.
    std::string why;
};

// Ends the reading: what is wrong, and in which line ("" for none).
[[noreturn]] [[gnu::noinline]] void fail(const char* why, const char* where = "") {
    // The parts join into the tail of a sentence: "a malformed number in" and "slot" are reported
    // as "it holds a malformed number in slot".
    throw Malformed{std::string(why) + (*where ? " " : "") + where};
}

// Reads a plain decimal number and checks it against lo and hi, both allowed. An empty text, a
// plus sign, blanks and leading zeros are refused.
long long parseNumber(std::string_view s, long long lo, long long hi, const char* what) {
    long long v = 0;
    bool minus = !s.empty() && s[0] == '-';
    std::string_view digits = minus ? s.substr(1) : s;
    if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        fail("a malformed number in", what);
    // At most 18 digits get this far, which fit a long long, so the conversion cannot overflow and
    // its result needs no check.
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (minus) v = -v;
    if (v < lo || v > hi) fail("a value out of range in", what);
    return v;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

unsigned char parseHexByte(std::string_view s, const char* what) {
    // The length is tested first, so the two digits are looked at only when both are there; an
    // empty piece between two commas of a row ends here too.
    if (s.size() != 2 || hexDigit(s[0]) < 0 || hexDigit(s[1]) < 0) fail("a malformed byte in", what);
    return static_cast<unsigned char>(hexDigit(s[0]) * 16 + hexDigit(s[1]));
}

std::uint64_t parseHex64(std::string_view s, const char* what) {
    if (s.size() != 16) fail("a malformed hash in", what);
    std::uint64_t v = 0;
    for (char c : s) {
        int d = hexDigit(c);
        if (d < 0) fail("a malformed hash in", what);
        // Each digit moves the value up four bits, and sixteen of them fill the 64 bits exactly,
        // so nothing is shifted out.
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    return v;
}

std::string unescape(std::string_view s, const char* what) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == '%') {
            // Two more characters must follow the percent sign: in "a%2" the sign is at 1 and 1 +
            // 2 reaches the size of 3, so it fails, while "%25" passes with 2 against 3.
            if (i + 2 >= s.size()) fail("a malformed text in", what);
            out += static_cast<char>(parseHexByte(s.substr(i + 1, 2), what));
            // Skips the two digits; the loop's own step then passes the percent sign.
            i += 2;
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else {
            fail("a malformed text in", what);
        }
    }
    return out;
}

// Gives at least one part, an empty one for an empty text, and two blanks in a row give an empty
// part between them. The parts are views into `s` and last only as long as its characters.
std::vector<std::string_view> splitBlanks(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t blank = s.find(' ', start);
        parts.push_back(s.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    return parts;
}

// The lines of a record, taken one after another by their names.
class Lines {
public:
    // Only a view is held, and take() returns views into it, so the record's bytes must outlive
    // both.
    explicit Lines(std::string_view body) : body_(body) {}

    // The rest of the next line after "key" and one blank ("" when the line
    // is the key alone).
    std::string_view take(const char* key) {
        if (pos_ >= body_.size()) fail("no line", key);
        // The body must end in a newline, which readKeptRecord checks before it calls parseBody.
        // Without one the search would find nothing and pos_ would wrap round to 0, back to the
        // first line.
        size_t end = body_.find('\n', pos_);
        std::string_view line = body_.substr(pos_, end - pos_);
        pos_ = end + 1;
        std::string_view k = key;
        if (line == k) return {};
        // The blank after the key is part of the match, so that "slots 3" is not taken for a
        // "slot" line, nor "cursorRow 2" for "cursor".
        if (line.size() <= k.size() || line.substr(0, k.size()) != k || line[k.size()] != ' ')
            fail("no line in its place for", key);
        return line.substr(k.size() + 1);
    }
    // The numbers of the next line: exactly `count` of them.
    std::vector<long long> numbers(const char* key, size_t count, long long lo, long long hi) {
        // A line that is the key alone splits into one empty part. It can pass the count check
        // when one number is wanted, but parseNumber then refuses it.
        std::vector<std::string_view> parts = splitBlanks(take(key));
        if (parts.size() != count) fail("the wrong count of values in", key);
        std::vector<long long> values;
        for (std::string_view p : parts) values.push_back(parseNumber(p, lo, hi, key));
        return values;
    }
    long long number(const char* key, long long lo, long long hi) { return numbers(key, 1, lo, hi)[0]; }
    char yesNo(const char* key) {
        std::string_view v = take(key);
        if (v != "N" && v != "Y") fail("neither N nor Y in", key);
        return v[0];
    }
    bool done() const { return pos_ >= body_.size(); }

private:
    std::string_view body_;
    size_t pos_ = 0;
};

DataIdentity parseIdentity(Lines& lines, const char* key) {
    std::vector<std::string_view> parts = splitBlanks(lines.take(key));
    if (parts.size() != 2) fail("the wrong count of values in", key);
    return DataIdentity{parseNumber(parts[0], 0, 1LL << 50, key), parseHex64(parts[1], key)};
}

void parseRow(std::string_view rest, std::array<Cell, kCols>& row) {
    // The colour runs hold no blank, so the first one divides them from the characters, which may
    // have blanks of their own.
    size_t blank = rest.find(' ');
    std::string_view runs = rest.substr(0, blank);
    std::string text = blank == std::string_view::npos ? std::string() : unescape(rest.substr(blank + 1), "row");
    // A dividing blank with nothing after it is refused: the writer leaves the blank out when the
    // row has no text.
    if (blank != std::string_view::npos && text.empty()) fail("a malformed row");
    if (text.size() > static_cast<size_t>(kCols) || (!text.empty() && text.back() == ' ')) fail("a malformed row");
    int c = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = runs.find(',', start);
        std::string_view run = runs.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        size_t star = run.find('*');
        unsigned char a = parseHexByte(run.substr(0, star), "row");
        int n = star == std::string_view::npos ? 1 : static_cast<int>(parseNumber(run.substr(star + 1), 2, kCols, "row"));
        // Checked before the cells are written, so a run cannot reach past the row: 70 cells
        // filled and a run of 20 would make 90.
        if (c + n > kCols) fail("a malformed row");
        for (int k = 0; k < n; ++k, ++c) {
            Cell& cell = row[static_cast<size_t>(c)];
            cell.fg = static_cast<std::uint8_t>(a & 15);
            cell.bg = static_cast<std::uint8_t>((a >> 4) & 7);
            cell.blink = (a & 0x80) != 0;
            // Past the end of the text the cell gets a blank, which brings back what appendRow
            // trimmed.
            cell.code = static_cast<std::uint8_t>(c < static_cast<int>(text.size()) ? text[static_cast<size_t>(c)] : ' ');
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The runs must add up to the whole row, as 15 and 65 do in "0e*15,0c*65"; a shorter sum would
    // leave cells unset.
    if (c != kCols) fail("a row that is not 80 cells");
}

std::vector<std::string> parsePresses(std::string_view rest) {
    std::vector<std::string> presses;
    if (rest.empty()) return presses;
    for (std::string_view token : splitBlanks(rest)) {
        size_t star = token.find('*');
        std::string_view form = token.substr(0, star);
        // Without a star the token stands for one press; a written count starts at 2.
        long long times = star == std::string_view::npos
                              ? 1
                              : parseNumber(token.substr(star + 1), 2, static_cast<long long>(kMaxKeptRecordBytes), "presses");
        std::string press;
        if (form.size() == 2) {
            press = std::string(1, static_cast<char>(parseHexByte(form, "presses")));
            if (press[0] == '\0') fail("a malformed key press");
        } else if (form.size() == 3 && form[0] == 'x') {
            press = extendedPress(parseHexByte(form.substr(1), "presses"));
        } else if (form.size() >= 3 && form.size() <= 17 && form.size() % 2 == 1 && form[0] == 'b') {
            // The letter b and one to eight bytes of two digits each make the odd lengths 3 to 17;
            // the loop starts behind the letter and takes a pair at a time.
            for (size_t i = 1; i < form.size(); i += 2)
                press += static_cast<char>(parseHexByte(form.substr(i, 2), "presses"));
        } else {
            fail("a malformed key press");
        }
        // A short token can stand for a great many presses, so the size of the record does not
        // bound the list. The total is checked before the memory for it is taken.
        if (presses.size() + static_cast<size_t>(times) > kMaxKeptRecordBytes) fail("too many key presses");
        presses.insert(presses.end(), static_cast<size_t>(times), press);
    }
    return presses;
}

// Takes the lines in exactly the order writeKeptRecord puts them down and throws at the first that
// does not fit. The loaded skill and career tables play no part here; planStart has
// keptRecordProblem look at the record with them afterwards.
KeptRecord parseBody(std::string_view body) {
    Lines lines(body);
    KeptRecord r;
    // Only steps past the heading: readKeptRecord has already compared the version in it.
    lines.take("ashcomb kept character");
    r.folder = unescape(lines.take("folder"), "folder");
    if (r.folder.empty() || r.folder[0] != '/') fail("a folder that is not an absolute path");
    r.begun = lines.number("begun", 0, 1LL << 40);
    r.changed = lines.number("changed", 0, 1LL << 40);
    r.skillsFile = parseIdentity(lines, "skills");
    r.careersFile = parseIdentity(lines, "careers");
    std::string_view stateKey = lines.take("state");
    const StateName* found = nullptr;
    for (const StateName& n : kStates)
        if (stateKey == n.key) found = &n;
    // An empty key ends here as well, which is what the writer puts down for a state that has no
    // entry.
    if (!found) fail("an unknown screen");
    r.state = found->state;
    r.characterName = unescape(lines.take("name"), "name");
    r.random = parseHex64(lines.take("random"), "random");

    Character& ch = r.character;
    std::vector<long long> v = lines.numbers("ratings", kAttributes, 0, kMaxValue);
    // The values count from 0 and the character's arrays from 1, hence a - 1; element 0 is not in
    // the record and keeps its default.
    for (int a = 1; a <= kAttributes; ++a) ch.currentRating[static_cast<size_t>(a)] = static_cast<int>(v[static_cast<size_t>(a - 1)]);
    v = lines.numbers("rolls", kPrimaryAttributes, 0, kMaxValue);
    for (int a = 1; a <= kPrimaryAttributes; ++a) ch.originalRating[static_cast<size_t>(a)] = static_cast<int>(v[static_cast<size_t>(a - 1)]);
    ch.pointsUsed = static_cast<int>(lines.number("pointsUsed", 0, 5 * kMaxValue));
    ch.freeChoice = lines.yesNo("freeChoice");
    ch.cursorRow = static_cast<int>(lines.number("cursorRow", 1, kPrimaryAttributes));
    // Zero is let through: Keeper::enter and restoreKept treat an index below 1 as having no
    // career row.
    ch.careerIndex = static_cast<int>(lines.number("careerIndex", 0, kMaxCareers));
    auto sevenInto = [&](const char* key, std::array<int, kCategories + 1>& into) {
        std::vector<long long> seven = lines.numbers(key, kCategories, 0, kMaxValue);
        for (int c = 1; c <= kCategories; ++c) into[static_cast<size_t>(c)] = static_cast<int>(seven[static_cast<size_t>(c - 1)]);
    };
    sevenInto("pointsLeft", ch.pointsLeft);
    sevenInto("startingBudget", ch.startingBudget);
    sevenInto("careerRow", r.careerRow);
    ch.optionalRule = lines.yesNo("optionalRule");
    ch.slotCount = static_cast<int>(lines.number("slots", 0, kMaxSlots));
    for (int j = 1; j <= ch.slotCount; ++j) {
        std::string_view rest = lines.take("slot");
        std::vector<std::string_view> parts = splitBlanks(rest);
        // The slot's text is split at its blanks too, so there may be more than four parts; only
        // the first three are used as they are.
        if (parts.size() < 4) fail("a malformed slot");
        SkillSlot& s = ch.skillSlots[static_cast<size_t>(j)];
        s.skillIndex = static_cast<int>(parseNumber(parts[0], 1, kMaxSkillRecords, "slot"));
        s.points = static_cast<int>(parseNumber(parts[1], 0, kMaxValue, "slot"));
        s.level = static_cast<int>(parseNumber(parts[2], 0, 5, "slot"));
        // The text is found by length because it may hold or begin with blanks: for "12 3 1 " the
        // digits take 2 + 1 + 1 and the blanks 3, so it starts at 7.
        size_t textStart = parts[0].size() + parts[1].size() + parts[2].size() + 3;
        s.slotText = unescape(rest.substr(textStart), "slot");
        // Counted after unescaping, so an escaped byte counts as one character and not as three.
        if (s.slotText.size() != 24) fail("a slot text that is not 24 characters");
    }
    v = lines.numbers("skillScreen", 3, 0, kMaxSlots);
    r.skillScreen = SkillScreenState{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};

    ConsoleState& con = r.console;
    // One range serves all four numbers and is only a first sieve; the checks below narrow the row
    // and the two flags.
    v = lines.numbers("cursor", 4, 0, kCols);
    con.row = static_cast<int>(v[0]);
    con.col = static_cast<int>(v[1]);
    if (v[2] > 1 || v[3] > 1) fail("a malformed cursor");
    con.atRowEnd = v[2] == 1;
    con.cursorVisible = v[3] == 1;
    // The upper limit of the column comes from the range above. The row-end flag goes only with
    // the last column.
    if (con.row < 1 || con.row > kRows || con.col < 1 || (con.atRowEnd && con.col != kCols)) fail("a cursor off the screen");
    v = lines.numbers("colours", 2, 0, 31);
    con.fg = static_cast<int>(v[0]);
    con.bg = static_cast<int>(v[1]);
    // The range above is shared with the foreground, so the tighter limit of the background needs
    // its own check.
    if (con.bg > 7) fail("a background colour out of range");
    con.scrolls = static_cast<long>(lines.number("scrolls", 0, 1LL << 40));
    std::string_view pending = lines.take("pending");
    // Two bytes at most, two digits each; with nothing pending the line is the key alone and the
    // loop below does not run.
    if (pending.size() > 4 || pending.size() % 2 != 0) fail("malformed pending characters");
    for (size_t i = 0; i < pending.size(); i += 2) con.pending += static_cast<char>(parseHexByte(pending.substr(i, 2), "pending"));
    // Exactly kRows lines are expected: one too few makes take() meet "presses" where it wants
    // "row", one too many fails at the next step.
    for (int row = 0; row < kRows; ++row) parseRow(lines.take("row"), con.grid.cells[static_cast<size_t>(row)]);
    r.presses = parsePresses(lines.take("presses"));
    if (!lines.done()) fail("lines after the key presses");
    return r;
}

}  // namespace kept_text

using namespace kept_text;

std::string screenName(State state) {
    // A state without an entry still gets a wording, so the result can be put into a sentence
    // without a check.
    const StateName* n = stateEntry(state);
    return n ? n->people : "the end";
}

std::string writeKeptRecord(const KeptRecord& r) {
    const Character& ch = r.character;
    const ConsoleState& con = r.console;
    const StateName* state = stateEntry(r.state);
    std::string out;
    out.reserve(4096);
    // The heading and version come first, so that readKeptRecord and keptRecordVersion can tell
    // what they have without reading further.
    appendLine(out, "ashcomb kept character", {kKeptRecordVersion});
    appendText(out, "folder ", r.folder, true);
    appendLine(out, "begun", {r.begun});
    appendLine(out, "changed", {r.changed});
    appendIdentity(out, "skills", r.skillsFile);
    appendIdentity(out, "careers", r.careersFile);
    appendText(out, "state ", state ? state->key : "", false);
    appendText(out, r.characterName.empty() ? "name" : "name ", r.characterName, true);
    out += "random ";
    appendHex64(out, r.random);
    out += '\n';
    appendNumbers(out, "ratings", &ch.currentRating[1], kAttributes);
    appendNumbers(out, "rolls", &ch.originalRating[1], kPrimaryAttributes);
    appendLine(out, "pointsUsed", {ch.pointsUsed});
    appendText(out, "freeChoice ", std::string_view(&ch.freeChoice, 1), false);
    appendLine(out, "cursorRow", {ch.cursorRow});
    appendLine(out, "careerIndex", {ch.careerIndex});
    appendNumbers(out, "pointsLeft", &ch.pointsLeft[1], kCategories);
    appendNumbers(out, "startingBudget", &ch.startingBudget[1], kCategories);
    appendNumbers(out, "careerRow", &r.careerRow[1], kCategories);
    appendText(out, "optionalRule ", std::string_view(&ch.optionalRule, 1), false);
    appendLine(out, "slots", {ch.slotCount});
    // Slots count from 1 and only those in use are written; the count line before them tells the
    // reader how many to expect.
    for (int j = 1; j <= ch.slotCount; ++j) {
        const SkillSlot& s = ch.skillSlots[static_cast<size_t>(j)];
        out += "slot";
        for (long long v : {s.skillIndex, s.points, s.level}) appendNumber(out, v);
        appendText(out, " ", s.slotText, true);
    }
    appendLine(out, "skillScreen", {r.skillScreen.cursorSlot, r.skillScreen.legendOnly, r.skillScreen.pendingDetailSlot});
    appendLine(out, "cursor", {con.row, con.col, con.atRowEnd ? 1 : 0, con.cursorVisible ? 1 : 0});
    appendLine(out, "colours", {con.fg, con.bg});
    appendLine(out, "scrolls", {con.scrolls});
    out += "pending";
    if (!con.pending.empty()) out += ' ';
    for (char c : con.pending) appendHexByte(out, static_cast<unsigned char>(c));
    out += '\n';
    for (const auto& row : con.grid.cells) appendRow(out, row);
    out += "presses";
    // Equal presses in a row become one token with a count, three of "x48" being "x48*3", so a key
    // held down adds little to the record.
    for (size_t i = 0; i < r.presses.size();) {
        size_t n = 1;
        while (i + n < r.presses.size() && r.presses[i + n] == r.presses[i]) ++n;
        out += ' ';
        appendPress(out, r.presses[i]);
        if (n > 1) {
            out += '*';
            appendDigits(out, static_cast<long long>(n));
        }
        i += n;
    }
    out += '\n';
    // Taken before the end line is begun, so it covers everything up to and including the newline
    // before "end"; the reader hashes the same stretch.
    const std::uint64_t hash = fnv1a64(out);
    out += "end ";
    appendHex64(out, hash);
    out += '\n';
    return out;
}

KeptReading readKeptRecord(std::string_view bytes) {
    if (bytes.size() > kMaxKeptRecordBytes) return {std::nullopt, kKeptRecordTooLarge};
    const std::string_view magic = kMagic;
    const size_t firstEnd = bytes.find('\n');
    const std::string_view first = bytes.substr(0, firstEnd);
    // substr stops at the end of a shorter text, so even an empty record is simply refused here.
    if (first.substr(0, magic.size()) != magic) return {std::nullopt, "it is not a kept character of this program"};
    // The version is compared before the end line and the hash, so a record of another version is
    // reported as that and not as damaged.
    if (first.substr(magic.size()) != std::to_string(kKeptRecordVersion))
        return {std::nullopt, "it was kept by another version of the program"};
    // The end line: "end" and the hash of everything before it.
    const size_t endLine = bytes.size() >= 22 ? bytes.size() - 21 : std::string_view::npos;
    // The end line is 21 bytes: "end " has 4, the hash 16 and the newline 1. With the newline
    // before it a record needs at least 22. The tests run from left to right, so a shorter one is
    // turned away before any byte is looked up by position.
    if (endLine == std::string_view::npos || bytes.back() != '\n' || bytes.substr(endLine, 4) != "end " ||
        bytes[endLine - 1] != '\n')
        return {std::nullopt, "it is cut short"};
    try {
        // Inside the try because a hash that is not 16 hex digits throws like any other malformed
        // value.
        if (parseHex64(bytes.substr(endLine + 4, 16), "end") != fnv1a64(bytes.substr(0, endLine)))
            return {std::nullopt, "it is cut short or was changed"};
        return {parseBody(bytes.substr(0, endLine)), ""};
    } catch (const Malformed& m) {
        return {std::nullopt, "it holds " + m.why};
    }
}

// Looks at the first line alone, without checking the hash or the rest. Gives 0 when the heading
// is not there or no positive number fills the rest of the line.
int keptRecordVersion(std::string_view bytes) {
    const std::string_view magic = kMagic;
    if (bytes.substr(0, magic.size()) != magic) return 0;
    // With no newline the length comes out huge, and substr cuts it down to what is left.
    const std::string_view digits = bytes.substr(magic.size(), bytes.find('\n') - magic.size());
    int version = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    // The conversion has to use up all the characters, so "2x" gives 0, as does a number too large
    // for an int.
    return error == std::errc() && end == digits.data() + digits.size() && version > 0 ? version : 0;
}

}  // namespace ashcomb
