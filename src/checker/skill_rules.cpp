// The rules on skills.dat: each one small function beside its name and its
// fix text, then the check of the whole file.
#include <map>
#include <unordered_map>

#include "checker/file_rules.h"
#include "checker/wording.h"
#include "data/attribute_names.h"
#include "console/utf8.h"
#include "data/skill_table.h"

namespace ashcomb {

namespace check {
namespace {

constexpr int kRecordLength = 61;  // every skill record reaches column 61
constexpr int kNameColumns = 24;   // columns 6-29
constexpr int kMaxDetail = 22;     // name, ": " and detail share the 24 columns

// The attributes as a fix names them: "STR, REF, ... MOV or DEX".
std::string attributeList() {
    // Entry 0 is left out because attributeRule treats attribute number 0 as "no attribute", so it
    // must not turn up in a fix text as a choice.
    std::string list(kAttributeNames[1]);
    for (size_t a = 2; a < kAttributeNames.size(); ++a) {
        // The last name is joined with " or " and those between with ", ". The test `a + 1 < size`
        // is false just for the final entry, so the list reads correctly if names are added.
        list += a + 1 < kAttributeNames.size() ? ", " : " or ";
        list += kAttributeNames[a];
    }
    return list;
}

// Three letters that the program's attribute reader takes for an attribute.
bool isAttributeName(const std::string& s) {
    // The length test comes first because the attribute field also accepts a lower-case h before
    // the abbreviation. Without it a four-letter "hSTR" could pass as a plain name, and
    // attributeRule would build a wrong fix from it.
    if (s.size() != 3) return false;
    // Thirty blanks put the three letters in columns 31-33, where attributeField looks when given
    // 31. Asking the program's own reader keeps the checker from having a second idea of what an
    // attribute is.
    SkillRecord probe = std::string(30, ' ') + s;
    return attributeField(probe, 31).attribute != 0;
}

// ---- the line ------------------------------------------------------------------

const Rule splitLine{"split-line",
                     "An unquoted comma, or text after a closing double quote, splits a line into two records, and "
                     "every later record moves one place."};

// Called for the first item on a line that holds several, with `next` the item right after it on
// that line. `onLine` is the number of items there and appears in the comma message.
void splitLineRule(Reporter& rep, const Item& item, const Item& next, int onLine) {
    // `item.end` is just past what the reader consumed, so a splitting comma is the byte before
    // it, and the finding points at that comma. Otherwise the finding points at the start of the
    // text that became the next record. At least one byte has been consumed here, since another
    // item follows on the line.
    long at = rep.f.bytes[static_cast<size_t>(item.end - 1)] == ',' ? item.end - 1 : next.textStart;
    if (item.quoted)
        rep.atOffset(splitLine, at,
                     "the text after the closing double quote is read as a record of its own, and every later "
                     "record moves one place",
                     "end the line at the closing double quote: a quoted line holds no further double quote");
    else
        rep.atOffset(splitLine, at,
                     "an unquoted comma splits the line into " + std::to_string(onLine) +
                         " records, and every later record moves one place",
                     "remove the comma, or put the whole line in double quotes");
}

const Rule emptyRecord{"empty-record",
                       "An empty line is read as an empty record, which belongs to no category and takes a record "
                       "number."};

// Returns true when the record is empty, and checkSkillRecord then stops. If it went on, the same
// line would also be reported for its category letter and its length.
bool emptyRecordRule(Reporter& rep, const Item& item) {
    if (!item.text.empty()) return false;
    rep.atLine(emptyRecord, item.line, 1, "an empty line is read as an empty record, which belongs to no category",
               "delete the empty line");
    return true;
}

const Rule unclosedQuote{"unclosed-quote", "A line begins with a double quote but has no closing one."};

void unclosedQuoteRule(Reporter& rep, const Item& item) {
    if (!item.quoted) return;
    const Line& line = rep.f.lines[static_cast<size_t>(item.line)];
    // The closing quote must stand directly after the text. For a line `"M1"` that starts at
    // offset 0 the text starts at 1 and has 2 characters, so q is 3. This counts on the text
    // having one character for each byte it was read from.
    long q = item.textStart + static_cast<long>(item.text.size());
    // The bound `q < line.end` is tested before the byte is read. It keeps the index inside the
    // file and stops a quote on a following line from counting as the closing one.
    bool closed = q < line.end && rep.f.bytes[static_cast<size_t>(q)] == '"';
    if (!closed)
        rep.atOffset(unclosedQuote, item.textStart - 1, "the line begins with a double quote but has no closing one",
                     "end the line with a double quote, or remove the opening one");
}

const Rule indented{"indented",
                    "A line begins with blanks or tabs, which the program drops, so its columns count from its "
                    "first other character."};

void indentedRule(Reporter& rep, const Item& item) {
    const Line& line = rep.f.lines[static_cast<size_t>(item.line)];
    // itemStart includes the opening quote, so a quoted line that starts at its first byte is not
    // taken for an indented one. On the first line, `line.start` already lies after a byte-order
    // mark, so the mark is not taken for an indent either.
    if (itemStart(item) > line.start)
        rep.atLine(indented, item.line, 1,
                   "the line begins with blanks or tabs, which the program drops: its columns count from its "
                   "first other character",
                   "remove the blanks at the start of the line");
}

const Rule tab{"tab", "A tab in a record counts as one column, whatever an editor shows."};

void tabRule(Reporter& rep, const Item& item) {
    // One finding is made for the first tab, however many there are. A tab that explains moved
    // columns is reported by movedColumnsRule instead, and checkSkillRecord then returns before it
    // gets here, so the same tab is not reported twice.
    size_t at = item.text.find('\t');
    if (at != std::string::npos)
        rep.atColumn(tab, item, static_cast<int>(at) + 1,
                     "a tab in column " + std::to_string(at + 1) + " counts as one column, whatever the editor shows",
                     "use blanks instead of tabs");
}

// ---- columns 1-5 ---------------------------------------------------------------------

const Rule categoryLetter{"category-letter",
                          "Column 1 holds no upper-case category letter (M, C, S, E, G or L), so the record is never "
                          "listed and its code never found."};

// Returns whether the record has no category at all.
bool categoryLetterRule(Reporter& rep, const Item& item) {
    // The result tells checkSkillRecord whether to give up on the record. It is true when column 1
    // is no category letter in either case, since the line may be no skill at all. For a
    // lower-case letter such as 'm' the finding is made but the result is false, so the other
    // columns are still checked.
    const SkillRecord& r = item.text;
    if (categoryNumber(r) != 0) return false;
    char letter = column(r, 1);
    // A one-character record is enough for categoryNumber here, because the question is just
    // whether the raised letter would name a category. A character that is not lower case is
    // passed unchanged and gives 0 again.
    std::string upper(1, isLower(letter) ? static_cast<char>(letter - 'a' + 'A') : letter);
    if (categoryNumber(upper) != 0) {
        rep.atColumn(categoryLetter, item, 1,
                     shown(letter) +
                         " in column 1 is a lower-case category letter: the record is never listed and "
                         "its code never found",
                     "write the category letter in upper case: " + quotedText(upper));
        return false;
    }
    rep.atColumn(categoryLetter, item, 1,
                 shown(letter) +
                     " in column 1 is no category letter (M, C, S, E, G or L): the record is never "
                     "listed and never found",
                 "begin the line with its category letter, or delete it if it is no skill");
    return true;
}

const Rule code{"code",
                "The reference code in columns 1-4 cannot be typed on the skill screen: a blank or an upper-case "
                "letter inside it, a character other than digits and lower-case letters, or a language record "
                "other than 'L' alone."};

// The code in columns 1-4 can be typed on the skill screen: C, E, G, M or S
// and up to three digits or lower-case letters; "L" alone is the language.
void codeRule(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    // A record whose first letter is wrong or lower case has been reported by categoryLetterRule,
    // so its code is not judged a second time.
    if (categoryNumber(r) == 0) return;
    if (isLanguage(r)) {
        if (columns(r, 2, 4) != "   ")
            rep.atColumn(code, item, 2,
                         "the language record " + quotedText(trimmed(columns(r, 1, 4))) +
                             " can never be chosen: the L key looks up the record 'L' alone",
                         "keep one language record, 'L' alone in columns 1-4, with 'y' in column 60");
        return;
    }
    // True until the first blank after the category letter. Blanks may pad the code on the right
    // but may not be followed by more text: "M1  " passes, while "M1 2" clears the flag at column
    // 3 and is reported at column 4.
    bool inCode = true;
    for (int c = 2; c <= 4; ++c) {
        char ch = column(r, c);
        if (ch == ' ') {
            inCode = false;
            continue;
        }
        // The gap is tested before the kind of character, so text after a blank is reported as a
        // gap even if it is upper case. Each finding in this loop returns at once, which gives a
        // code one finding at most.
        if (!inCode) {
            rep.atColumn(
                code, item, c,
                "the code has a blank inside it, before column " + std::to_string(c) + ": it can never be typed",
                "write the code without blanks, from column 1");
            return;
        }
        if (isUpper(ch)) {
            rep.atColumn(code, item, c,
                         "the upper-case " + shown(ch) + " in column " + std::to_string(c) +
                             " can never be typed: letters after the first are typed as lower case",
                         std::string("write '") + static_cast<char>(ch - 'A' + 'a') + "'");
            return;
        }
        if (!isDigitChar(ch) && !isLower(ch)) {
            rep.atColumn(code, item, c,
                         shown(ch) + " in column " + std::to_string(c) +
                             " can never be typed: a code is its category letter and up to three digits or "
                             "lower-case letters",
                         "use only digits and lower-case letters after the category letter");
            return;
        }
    }
}

const Rule columnFive{"column-5", "Column 5 is not blank, so the record can never be chosen by its code."};

void columnFiveRule(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    char c5 = column(r, 5);
    if (c5 != ' ')
        rep.atColumn(columnFive, item, 5,
                     "column 5 holds " + shown(c5) + ", not a blank: the record can never be chosen by its code",
                     columns(r, 1, 4).find(' ') == std::string::npos
                         ? "shorten the code to at most four characters and leave column 5 blank"
                         : "leave column 5 blank: the name begins in column 6");
}

// ---- columns 6-61 ----------------------------------------------------------------------

const Rule shortRecord{"short-record",
                       "The record ends before column 61, so its marks and perhaps its costs and prerequisites read "
                       "as blanks."};

void shortRecordRule(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    // The offset is just past the last character of the text. A record of 45 characters is said to
    // end at column 45, and the finding points at the place where column 46 would be.
    if (static_cast<int>(r.size()) < kRecordLength)
        rep.atOffset(shortRecord, item.textStart + static_cast<long>(r.size()),
                     "the record ends at column " + std::to_string(r.size()) + "; every record reaches column 61",
                     "put a mark in column 61 ('e' for 10 per level, any other character for 5), or put the line in "
                     "double quotes with its blanks");
}

const Rule attribute{"attribute",
                     "An attribute field (columns 31-34 or 36-39) names no attribute, or holds something after the "
                     "abbreviation where a blank belongs."};

// `first` is 31 or 36, the first of the field's four columns. The rule makes at most one finding
// for a field, and layoutFindings relies on it as well to judge a record's alignment.
void attributeRule(Reporter& rep, const Item& item, int first) {
    const SkillRecord& r = item.text;
    std::string field = columns(r, first, first + 3);
    std::string range = "columns " + std::to_string(first) + "-" + std::to_string(first + 3);
    // Four blanks are a valid field that names no attribute. This must be settled before
    // attributeField is asked, because its answer 0 is treated below as a mistake.
    if (field == "    ") return;
    AttributeField af = attributeField(r, first);
    if (af.attribute == 0) {
        // This general fix stands unless one of the tests below recognises a particular slip.
        std::string fix = "write " + attributeList() + " from column " + std::to_string(first) +
                          ", or h and the abbreviation for half of it";
        std::string upper = trimmed(field);
        for (char& c : upper)
            if (isLower(c)) c = static_cast<char>(c - 'a' + 'A');
        // The order of these tests matters. "HSTR" needs a lower-case h, and " STR" needs moving
        // one column left. Raised and trimmed, " STR" would also match the last test, which would
        // then advise upper case for letters that already have it. The last test is left with
        // cases such as "str ".
        if (field[0] == 'H' && isAttributeName(field.substr(1, 3)))
            fix = "the half mark is a lower-case h: write 'h" + field.substr(1, 3) + "'";
        else if (field[0] == ' ' && isAttributeName(field.substr(1, 3)))
            fix = "move '" + field.substr(1, 3) + "' one column left, to begin in column " + std::to_string(first);
        else if (isAttributeName(upper))
            fix = "attribute names are upper case: write '" + upper + "'";
        rep.atColumn(attribute, item, first, range + " hold " + quotedText(field) + ", which names no attribute", fix);
    } else if (!af.half && field[3] != ' ') {
        rep.atColumn(attribute, item, first + 3,
                     "column " + std::to_string(first + 3) + " holds " + shown(field[3]) + " after '" +
                         field.substr(0, 3) + "', where a blank belongs",
                     "leave column " + std::to_string(first + 3) + " blank");
    }
}

const Rule costs{"costs",
                 "The cost columns 41, 43 and 45-46 hold a letter or stand one column off, so the skill costs 0 or "
                 "stops below level 5."};

void costsRule(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    // A digit in a free-text column next to a cost column without one: the
    // costs are one column off.
    for (int c : {40, 42, 44}) {
        // A digit in column 42 can be the cost from 41 moved right or the one from 43 moved left,
        // so the message says "one column off" without a direction. The digit is accepted as free
        // text when the cost column after it holds a digit too.
        if (isDigitAt(r, c) && !isDigitAt(r, c + 1)) {
            rep.atColumn(costs, item, c,
                         "column " + std::to_string(c) + " holds the digit " + column(r, c) +
                             ", but the costs belong in columns 41, 43 and 45-46: they look one column off",
                         "write the costs in columns 41 (taking the skill), 43 (levels 1-3) and 45-46 "
                         "(levels 4 and 5)");
            // Columns that are off by one would also trip the tests below, so the rule ends with
            // this one finding.
            return;
        }
    }
    char c41 = column(r, 41);
    // The language record is exempt, and a blank is accepted in column 41. Other characters that
    // are not digits are reported, since the skill would then cost 0.
    if (!isLanguage(r) && c41 != ' ' && !isDigitChar(c41))
        rep.atColumn(costs, item, 41, "column 41 holds " + shown(c41) + ", not a digit: taking the skill costs 0",
                     "write the cost of taking the skill as one digit in column 41");
    char c43 = column(r, 43), c45 = column(r, 45);
    auto letterFix = [](char c, const char* meaning) {
        if (c == 'O' || c == 'o') return std::string("write the digit 0, not the letter ") + c;
        if (c == 'l' || c == 'I') return std::string("write the digit 1, not the letter ") + c;
        return std::string("write the cost as a digit, or '-' if ") + meaning;
    };
    // Characters other than letters, such as '-', are a valid way to say the skill stops here. The
    // exception is the next test: a digit in column 45 shows that higher levels were wanted. As an
    // else-if it gives column 43 one finding at most.
    if (isLetter(c43))
        rep.atColumn(costs, item, 43,
                     "column 43 holds the letter " + shown(c43) + ", not a digit: the skill cannot rise above level 0",
                     letterFix(c43, "the skill stays at level 0"));
    else if (!isDigitChar(c43) && isDigitChar(c45))
        rep.atColumn(costs, item, 43,
                     "column 45 holds a cost for levels 4 and 5, but column 43 holds " + shown(c43) +
                         ", not a digit, so the skill cannot rise above level 0",
                     "write the cost of levels 1-3 as a digit in column 43");
    if (isLetter(c45))
        rep.atColumn(costs, item, 45,
                     "column 45 holds the letter " + shown(c45) + ", not a digit: the skill cannot rise above level 3",
                     letterFix(c45, "the skill stops at level 3"));
}

const Rule prerequisite{"prerequisite",
                        "A prerequisite code in columns 51-54 or 56-59 matches no record's code, or does not begin "
                        "in the field's first column, so it can never be met or is not read."};

// The records' codes (columns 1-4) for the prerequisites to be looked up
// in: as they stand, in lower case, and the codes that records with a
// mistyped code are meant to have.
struct CodeIndex {
    // The numbers in these maps count records from 1, so a record is found at index number - 1.
    // The keys are four characters wide with their blanks, as "M12 ", and compare directly with a
    // four-column prerequisite field.
    std::unordered_map<std::string, int> exact;    // code, a record's number
    std::unordered_map<std::string, int> anyCase;  // lowered code, the first record's number
    std::unordered_map<std::string, int> meant;    // meant code, the record's number
};

// A prerequisite field that holds text but not from its first column.
bool prerequisitePlaceRule(Reporter& rep, const Item& item, int first) {
    std::string code = columns(item.text, first, first + 3);
    // False covers two cases, a blank field and one that begins in its first column. The caller
    // tells them apart by the first character. True means that a finding was made.
    if (code[0] != ' ' || trimmed(code).empty()) return false;
    rep.atColumn(prerequisite, item, first,
                 "columns " + std::to_string(first) + "-" + std::to_string(first + 3) + " hold " + quotedText(code) +
                     ", but column " + std::to_string(first) +
                     " is blank, so the program takes no prerequisite from them",
                 "write the prerequisite code from column " + std::to_string(first));
    return true;
}

void prerequisiteRule(Reporter& rep, const Item& item, const std::vector<Item>& records, const CodeIndex& codes) {
    const SkillRecord& r = item.text;
    for (int first : {51, 56}) {
        if (prerequisitePlaceRule(rep, item, first)) continue;
        std::string code = columns(r, first, first + 3);
        // After prerequisitePlaceRule has returned false, a blank first character means that the
        // whole field is blank, so there is nothing to look up.
        if (code[0] == ' ' || codes.exact.count(code)) continue;
        std::string range = "columns " + std::to_string(first) + "-" + std::to_string(first + 3);
        std::string problem = "the prerequisite " + quotedText(code) + " in " + range + " matches no record's code";
        std::string fix = "write the code exactly as its record has it in columns 1-4, or clear " + range;
        auto meant = codes.meant.find(code);
        auto anyCase = codes.anyCase.find(lowered(code));
        // The meant code is tried before the case-insensitive match because both can succeed. With
        // a record coded "m12" and a prerequisite "M12", the mistake is in the record. The other
        // branch would advise writing "m12" in the prerequisite, which copies the mistake.
        if (meant != codes.meant.end()) {
            const Item& other = records[static_cast<size_t>(meant->second - 1)];
            const std::string line = "line " + std::to_string(other.line + 1);
            problem +=
                ", because the code of " + line + "'s record, meant as " + quotedText(trimmed(code)) + ", is mistyped";
            fix = "see " + line + ": mend that record's code to " + quotedText(trimmed(code));
        } else {
            problem += ": the skill would blink for ever once chosen";
            // The prerequisite is right but for its letter case: "M1A" finds a record coded "M1a"
            // through the shared key "m1a ". The fix quotes the code as that record has it. With
            // no such match the general fix above stays.
            if (anyCase != codes.anyCase.end()) {
                const Item& other = records[static_cast<size_t>(anyCase->second - 1)];
                fix = "codes are case-sensitive: write " + quotedText(trimmed(columns(other.text, 1, 4))) + " (line " +
                      std::to_string(other.line + 1) + ")";
            }
        }
        rep.atColumn(prerequisite, item, first, problem, fix);
    }
}

const Rule markCase{"mark-case",
                    "Column 60 holds 'Y' or column 61 'E': only the lower-case marks make a skill repeatable or its "
                    "level step 10."};

void markCaseRule(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    // The capitals are looked for by name because they are otherwise acceptable text: a character
    // other than 'e' in column 61 simply gives a step of 5, so no other rule would notice them.
    if (column(r, 60) == 'Y')
        rep.atColumn(markCase, item, 60, "column 60 holds 'Y': only a lower-case 'y' makes a skill repeatable",
                     "write 'y'");
    if (column(r, 61) == 'E')
        rep.atColumn(markCase, item, 61, "column 61 holds 'E': only a lower-case 'e' makes the level step 10",
                     "write 'e'");
}

// The detail prompt writes ": " and a detail of 22 - J characters after a
// name of J columns; from 22 columns on nothing can be typed.
void repeatableNameRule(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    if (!isRepeatable(r)) return;
    std::string name = columns(r, 6, 5 + kNameColumns);
    size_t last = name.find_last_not_of(' ');
    // The name is measured up to its last character that is not blank, so blanks inside it count
    // and trailing ones do not. The name field has 24 columns and ": " takes two. A name of 21
    // leaves room for one character of detail, and names of 22 to 24 leave none.
    int length = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
    if (length < kMaxDetail) return;
    rep.atColumn(nameTooLong, item, 6,
                 "the repeatable skill's name fills " + std::to_string(length) + " of its " +
                     std::to_string(kNameColumns) +
                     " columns, which leaves no room for the detail that tells its "
                     "copies apart: the detail prompt takes a name of at most " +
                     std::to_string(kMaxDetail - 1) + " columns",
                 "shorten the name to at most " + std::to_string(kMaxDetail - 1) + " columns", Severity::warning);
}

const Rule nameColumn{"name-column",
                      "The name does not begin in column 6 (a blank too many or too few after the code), so every "
                      "later column of the record moves."};

// The rules on columns 5-61 that a record moved by a few columns breaks:
// how many findings they have on this text.
int layoutFindings(const ScannedFile& f, Item item, const std::string& text) {
    // `item` is a copy, so a trial text can be put into it without touching the scanned record.
    // The findings go into a scratch FileCheck and are just counted, so nothing tried here reaches
    // the report.
    item.text = text;
    FileCheck scratch;
    Reporter rep{f, scratch};
    columnFiveRule(rep, item);
    shortRecordRule(rep, item);
    attributeRule(rep, item, 31);
    attributeRule(rep, item, 36);
    costsRule(rep, item);
    prerequisitePlaceRule(rep, item, 51);
    prerequisitePlaceRule(rep, item, 56);
    return static_cast<int>(scratch.findings.size());
}

// A tab, or a blank too many or too few after the code, that moves every
// later column of a record that would be right without it: one finding for
// it, whatever it moves. Returns the record as it was meant, or nothing.
std::optional<std::string> movedColumnsRule(Reporter& rep, const Item& item) {
    const SkillRecord& r = item.text;
    // A record whose columns stand right is left alone, even if it holds a tab. tabRule reports
    // that tab later.
    if (layoutFindings(rep.f, item, r) == 0) return std::nullopt;
    const size_t tabAt = r.find('\t');
    if (tabAt != std::string::npos) {
        // Tries the first tab as 0 to 8 blanks and takes the smallest number that leaves no layout
        // finding. In "M12" followed by a tab and the name, the tab stands in column 4 and two
        // blanks put the name in column 6.
        for (size_t k = 0; k <= 8; ++k) {
            std::string meant = std::string(r).replace(tabAt, 1, std::string(k, ' '));
            if (layoutFindings(rep.f, item, meant) != 0) continue;
            const int column = static_cast<int>(tabAt) + 1;
            // The tab itself fills one column, so k blanks move the text after it by k - 1. With k
            // = 2 the text stands 1 column left of its place, with k = 0 it stands 1 column right,
            // and with k = 1 nothing has moved and the message leaves that part out.
            const int moved = static_cast<int>(k) - 1;
            std::string problem =
                "a tab in column " + std::to_string(column) + " counts as one column, whatever the editor shows";
            if (moved != 0)
                problem += ": the text after it stands " + counted(moved < 0 ? -moved : moved, "column") +
                           (moved > 0 ? " left" : " right") + " of where it belongs, and every later column moves";
            std::string fix = k == 0 ? std::string("delete the tab")
                                     : "replace the tab with " + counted(static_cast<int>(k), "blank");
            if (column < 6 && k > 0) fix += ", so that the name begins in column 6";
            rep.atColumn(tab, item, column, problem, fix);
            return meant;
        }
        // No width of the tab explains the findings, so nothing is reported here and
        // checkSkillRecord lets the separate rules speak.
        return std::nullopt;
    }
    const size_t codeEnd = r.find(' ');
    // Without a blank after 1 to 4 characters there is no clear end of the code to measure the
    // name's distance from.
    if (codeEnd == std::string::npos || codeEnd == 0 || codeEnd > 4) return std::nullopt;
    const size_t name = r.find_first_not_of(' ', codeEnd);
    // Index 5 is column 6. A name that already begins there is in its place, so the layout
    // findings have another cause.
    if (name == std::string::npos || name == 5) return std::nullopt;
    // Rebuilds the record with its code padded to five columns. In "M12   Name" the code ends at
    // index 3 and the name begins at 6, so off is 1 and one blank is to be deleted. In "M12 Name"
    // the name begins at 4, off is -1, and one blank is to be added.
    std::string meant = r.substr(0, codeEnd) + std::string(5 - codeEnd, ' ') + r.substr(name);
    // The shift is reported just when undoing it clears the layout findings completely. Otherwise
    // this single finding would hide mistakes that remain after the move.
    if (layoutFindings(rep.f, item, meant) != 0) return std::nullopt;
    const int off = static_cast<int>(name) - 5;
    const int n = off < 0 ? -off : off;
    rep.atColumn(
        nameColumn, item, static_cast<int>(name) + 1,
        "the name begins in column " + std::to_string(name + 1) +
            ", not 6: " + (n == 1 ? std::string("a blank") : std::to_string(n) + " blanks") + " too " +
            (off > 0 ? "many" : "few") + " after the code " + (n == 1 ? "moves" : "move") + " every later column " +
            (n == 1 ? std::string("one place") : counted(n, "place")) + (off > 0 ? " right" : " left"),
        (off > 0 ? "delete " : "add ") + counted(n, "blank") + " after the code, so that the name begins in column 6");
    return meant;
}

// The code a record with a mistyped code is meant to have (columns 1-4), or
// nothing when its code stands as meant.
std::optional<std::string> meantCode(const SkillRecord& r, const std::optional<std::string>& realigned) {
    // The code is taken from the realigned text if there is one, and compared below with the code
    // as it stands. A tab in column 4 after "M12" makes the two differ and gives "M12 ". A name
    // moved by blanks leaves the code as it was and gives nothing.
    std::string code = columns(realigned ? *realigned : r, 1, 4);
    if (isLower(code[0])) code[0] = static_cast<char>(code[0] - 'a' + 'A');
    if (code == columns(r, 1, 4) || categoryNumber(code) == 0) return std::nullopt;
    return code;
}

// Every rule on one record read from one line; returns the code the record
// is meant to have when its own is mistyped. Its prerequisites are looked up
// once every record's code is known: lookUp is set when they are to be.
std::optional<std::string> checkSkillRecord(Reporter& rep, const Item& item, bool& lookUp) {
    // The order decides which findings a line gets. A cause that spoils the columns after it is
    // tested first and ends the check, so that one mistake does not bring a list of findings that
    // follow from it.
    if (emptyRecordRule(rep, item)) return std::nullopt;
    unclosedQuoteRule(rep, item);
    indentedRule(rep, item);
    // Characters that take several bytes in UTF-8 move the columns after them. Such a record is
    // not tested for moved blanks or tabs, since its columns are already off for another reason.
    const bool shifted = utf8MovesColumns(item.text);
    const std::optional<std::string> realigned = shifted ? std::nullopt : movedColumnsRule(rep, item);
    // The single finding of movedColumnsRule covers the record. `lookUp` stays false, so
    // prerequisites are not read from columns that have moved.
    if (realigned) return meantCode(item.text, realigned);
    tabRule(rep, item);
    if (categoryLetterRule(rep, item)) return std::nullopt;
    codeRule(rep, item);
    columnFiveRule(rep, item);
    // Columns 1-5 come before the name and have been checked. The later columns are not read,
    // because the multi-byte characters have moved them. The caller notes this in `high`, which is
    // reported once for the file.
    if (shifted) return meantCode(item.text, std::nullopt);
    shortRecordRule(rep, item);
    attributeRule(rep, item, 31);
    attributeRule(rep, item, 36);
    costsRule(rep, item);
    lookUp = true;
    markCaseRule(rep, item);
    repeatableNameRule(rep, item);
    return meantCode(item.text, std::nullopt);
}

// ---- the table -------------------------------------------------------------------------

const Rule duplicateCode{"duplicate-code",
                         "Two records have the same code; the program takes the later one, so the earlier can never "
                         "be chosen."};

// `records` and `table` must hold the same records in the same order. The table gives the codes,
// and `records` gives just the line numbers, because the texts have been moved out of it by now.
void duplicateCodeRule(Reporter& rep, const std::vector<Item>& records, const SkillTable& table) {
    std::map<std::string, std::vector<int>> byCode;
    for (int n = 1; n <= table.skillCount(); ++n)
        if (categoryNumber(table.record(n)) != 0) byCode[columns(table.record(n), 1, 5)].push_back(n);
    for (const auto& [key, numbers] : byCode) {
        if (numbers.size() < 2) continue;
        const int winner = numbers.back();  // the program's lookup takes the later record
        const Item& last = records[static_cast<size_t>(winner - 1)];
        for (int n : numbers) {
            if (n == winner) continue;
            rep.atLine(duplicateCode, records[static_cast<size_t>(n - 1)].line, 1,
                       "the code " + quotedText(trimmed(key)) + " is also on line " + std::to_string(last.line + 1) +
                           ": the program takes the later record (line " + std::to_string(last.line + 1) +
                           "), so this one can never be chosen",
                       "give one of the two records another code, or delete one");
        }
    }
}

const Rule languageRecord{"language-record",
                          "No record has the code 'L', or it lacks the 'y' in column 60, so a character can take no "
                          "language or only one."};

void languageRecordRule(Reporter& rep, const std::vector<Item>& records, const SkillTable& table) {
    // The result is a record number counted from 1, with 0 for no such record. That is why the
    // item is taken from index language - 1 below.
    int language = table.findByCode("L");
    if (language == 0) {
        rep.atFile(languageRecord,
                   "no record has the code 'L': the L key of the skill screen only warns, and no character can take "
                   "a language",
                   "add the language record: 'L' in column 1, blanks in columns 2-5, its name from column 6 and 'y' "
                   "in column 60");
    } else if (!isRepeatable(table.record(language))) {
        rep.atColumn(languageRecord, records[static_cast<size_t>(language - 1)], 60,
                     "the language record 'L' has no 'y' in column 60, so a character can take only one language",
                     "write 'y' in column 60 of the 'L' record");
    }
}

// ---- why the program stops -----------------------------------------------------------

const Rule noRecord{"no-record", "The skill file holds no record at all, so the program stops at start-up."};
const Rule tooManyRecords{"too-many-records",
                          "The skill file holds more than 300 records, so the program refuses it at start-up."};

// Matches the loader's verdict to a rule, a problem and a fix. The test for code 26 comes first
// because both cases are "past end", and `textEnd` short of the file's size shows that such a
// character cut the text off.
StopReason skillStopReason(const LoaderVerdict& verdict, const ScannedFile& f) {
    if (verdict.pastEnd() && f.textEnd < static_cast<long>(f.bytes.size()))
        return {&noRecord, "the file holds no record: a character code 26 (end of text) ends it before the first",
                "delete the code 26 character"};
    if (verdict.pastEnd())
        return {&noRecord, "the file holds no record", "write the skill records into it, one per line"};
    // Reached for every verdict other than past the end, because checkSkillFile asks for the
    // reason without first testing whether the loader stopped. The record named is the first one
    // over the limit.
    return {&tooManyRecords, "this is record " + std::to_string(kMaxSkillRecords + 1),
            "keep at most " + std::to_string(kMaxSkillRecords) + " records"};
}

}  // namespace

const std::vector<const Rule*>& skillRules() {
    // Holds pointers to the constants above, so a rule is the same object here and in the
    // findings. The list is built on the first call and lives until the program ends, which keeps
    // the returned reference valid. A new rule has to be added here by hand to be listed.
    static const std::vector<const Rule*> rules{
        &splitLine,      &emptyRecord, &unclosedQuote, &indented,       &tab,       &nameColumn,
        &categoryLetter, &code,        &columnFive,    &shortRecord,    &attribute, &costs,
        &prerequisite,   &markCase,    &duplicateCode, &languageRecord, &noRecord,  &tooManyRecords};
    return rules;
}

}  // namespace check

using namespace check;

// Runs in stages: open and scan, the loader's verdict, encoding, items, line ends, then the
// records one by one and the table as a whole. Each early return leaves in `out` what was found up
// to there.
FileCheck checkSkillFile(const std::string& path, const CheckPlaces& places) {
    FileCheck out;
    out.file = path;
    ScannedFile f;
    if (!openFile(path, f, out, places)) return out;
    Reporter rep{f, out};

    // The program's own loader first: its verdict is the first finding.
    const LoaderVerdict verdict = loaderVerdict([&] { out.records = loadSkillTable(path).skillCount(); });
    if (verdict.unreadable()) {
        reportUnreadable(rep, verdict);
        return out;
    }
    if (checkEncoding(rep, verdict)) {
        sortFindings(out);
        return out;
    }
    // The skill loop of readItems reads an item before it tests for the end. On a file without
    // records that first read would run past the end, so it is skipped and the stop is reported
    // instead.
    if (!verdict.pastEnd()) readItems(path, f, true);
    if (verdict.pastEnd()) {
        reportStop(rep, verdict, skillStopReason(verdict, f));
        return out;
    }
    const std::vector<Item>& records = f.items;
    // The count now comes from the checker's own reading, so the summary has a number even when
    // the loader stopped part of the way.
    out.records = static_cast<int>(records.size());
    // A file of line feeds alone is one record: everything else follows.
    if (checkLineEnds(rep, verdict, true) == FileLineEnds::allLf) return out;
    reportStop(rep, verdict, skillStopReason(verdict, f));
    checkEndOfText(rep);

    // Counts the items that begin on each line, which is how a split line is recognised. The empty
    // item left by a doubled carriage return is not counted, or a sound record before it would
    // look split.
    std::vector<int> recordsOnLine(f.lines.size(), 0);
    for (const Item& item : records)
        if (!isLineEndTail(f, item)) ++recordsOnLine[static_cast<size_t>(item.line)];
    CodeIndex codes;
    for (size_t n = 0; n < records.size(); ++n) {
        const std::string own = columns(records[n].text, 1, 4);
        // Codes are entered from all items, including those skipped below, so a prerequisite that
        // names a record on a faulty line is not reported as unknown. emplace keeps the first
        // entry, so a repeated code leads to its first record.
        codes.exact.emplace(own, static_cast<int>(n) + 1);
        codes.anyCase.emplace(lowered(own), static_cast<int>(n) + 1);
    }
    HighCharacters high;
    std::vector<size_t> lookUps;
    for (size_t n = 0; n < records.size(); ++n) {
        const Item& item = records[n];
        if (item.lastLine != item.line) continue;  // run on by a line feed alone: reported with the line ends
        if (isLineEndTail(f, item)) continue;      // the empty record of a doubled carriage return
        int onLine = recordsOnLine[static_cast<size_t>(item.line)];
        if (onLine > 1) {
            // Reports a split line once, at its first item. Items come in the file's order, so
            // with more than one on the line the next index exists and lies on the same line. None
            // of the pieces goes through the record rules, whose columns would mean nothing for
            // them.
            if (n == 0 || records[n - 1].line != item.line) splitLineRule(rep, item, records[n + 1], onLine);
            continue;
        }
        high.scan(item, 0, item.text.size());
        high.movesColumns = high.movesColumns || utf8MovesColumns(item.text);
        bool lookUp = false;
        if (std::optional<std::string> meant = checkSkillRecord(rep, item, lookUp))
            codes.meant.emplace(*meant, static_cast<int>(n) + 1);
        // `n` is an index from 0 here, unlike the record numbers from 1 in `codes`.
        if (lookUp) lookUps.push_back(n);
    }
    // A second pass is needed because a prerequisite may name a record further down, and the meant
    // codes are complete just after the first pass. It must also run before the texts are moved to
    // the table, because its fixes quote the code from the other record's text.
    for (size_t n : lookUps) prerequisiteRule(rep, records[n], records, codes);
    high.report(rep, "record");
    // The records' texts move to the program's table for its lookups; the
    // items keep their places.
    SkillTable table;
    table.records.reserve(f.items.size());
    for (Item& item : f.items) table.records.push_back(std::move(item.text));
    duplicateCodeRule(rep, records, table);
    languageRecordRule(rep, records, table);
    // The prerequisite and table rules add their findings after those of the single records, so
    // the list is put in order at the end.
    sortFindings(out);
    return out;
}

}  // namespace ashcomb
