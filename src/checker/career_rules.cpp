// The rules on careers.dat: each one small function beside its name and its
// fix text, then the check of the whole file.
#include "character/character.h"
#include "checker/file_rules.h"
#include "checker/wording.h"
#include "data/career_layout.h"
#include "data/career_table.h"

#include <map>

namespace ashcomb {

namespace check {
namespace {

// The career list writes a name after its number; the points screen
// writes its heading and the name (data/career_layout.h).
constexpr int kListNameColumn = kCareerListNameColumn;
constexpr int kHeadingColumn = kCareerScreenColumn;
const std::string kHeading = kCareerPointsHeading;
// Both end columns count, hence the + 1: a name that starts in column 18 and ends in column 80
// fills 63 places.
const int kListRoom = 80 - kListNameColumn + 1;                                        // 63
// The heading stands before the name on the same row, so its length comes off too. This is the
// tighter of the two rooms, so careerNameRule tests it first and looks at kListRoom only for names
// that already fail here.
const int kHeadingRoom = 80 - kHeadingColumn + 1 - static_cast<int>(kHeading.size());  // 49

// ---- reading value items ---------------------------------------------------------

// Where the number at text[i] ends (blanks before it skipped, a sign and a
// fraction taken), or npos when no number begins there.
size_t numberEnd(const std::string& text, size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Marks the place after the sign, so the digit check below looks at the number itself.
    size_t digits = i;
    while (i < text.size() && (isDigitChar(text[i]) || text[i] == '.')) ++i;
    // The run above also takes points, so at least one digit is demanded: "-", "." and a blank
    // text all end in npos. For " 8 Education" the result is 2, the place just after the 8.
    for (size_t k = digits; k < i; ++k)
        if (isDigitChar(text[k])) return i;
    return std::string::npos;
}

// Skips blanks, then at most one sign or point, and wants a digit next: "+5" and ".5" pass, while
// "-", "Combat 5" and an empty text do not. The checks on i keep a text that is all blanks from
// being read past its end.
bool beginsWithNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+' || text[i] == '.')) ++i;
    return i < text.size() && isDigitChar(text[i]);
}

// The text of a value item after its first colon, or all of it.
std::string valueText(const std::string& item) {
    // An item without a colon is taken as the bare value, so "8" and "Combat: 8" are judged alike.
    // A colon at the very end gives an empty text, which beginsWithNumber turns down.
    size_t colon = item.find(':');
    return colon == std::string::npos ? item : item.substr(colon + 1);
}

// Gives an empty text both when there is no colon and when nothing stands before it; categoryNamed
// answers 0 for either.
std::string labelOf(const std::string& item) {
    size_t colon = item.find(':');
    return colon == std::string::npos ? "" : trimmed(item.substr(0, colon));
}

char lowerChar(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The category whose name the text begins with (any case), 0 for none.
// Called for every item: it compares in place.
int categoryNamed(const NameLists& names, const std::string& text, bool whole) {
    // Works on the range from a up to b, the text without its outer blanks, so no trimmed copy is
    // made. The return for a blank text must come first, because npos is no usable start.
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return 0;
    const size_t b = text.find_last_not_of(" \t") + 1;
    for (int c = 1; c <= kCategories; ++c) {
        const std::string& name = names.categoryNames[static_cast<size_t>(c)];
        // The length test also guards the loop below, which reads text[a + k] for each letter of
        // the name and has no bound of its own. With whole set the lengths must be equal; without
        // it a longer text passes too, so "Combat 5" is found as Combat.
        if (whole ? b - a != name.size() : b - a < name.size()) continue;
        size_t k = 0;
        while (k < name.size() && lowerChar(text[a + k]) == lowerChar(name[k])) ++k;
        if (k == name.size()) return c;
    }
    return 0;
}

// With a colon, either half is enough: "Skill: 5" passes by its number and "Combat:" by its label.
// Without one only a leading number counts, so "Combat 5" is no value item here; valueFormRule
// picks that case up by the category name it begins with.
bool looksLikeValueItem(const NameLists& names, const std::string& text) {
    if (text.find(':') != std::string::npos)
        return beginsWithNumber(valueText(text)) || categoryNamed(names, labelOf(text), true);
    return beginsWithNumber(text);
}

// The category a value item's label names (any case), 0 for none.
int labelledCategory(const NameLists& names, const std::string& text) {
    return text.find(':') == std::string::npos ? 0 : categoryNamed(names, labelOf(text), true);
}

// A quoted item counts as content even when its text is empty, since a pair of quotes is not an
// empty line. When first is past the last item there is nothing to object to and the answer is
// true.
bool onlyEmptyFrom(const std::vector<Item>& items, size_t first) {
    for (size_t i = first; i < items.size(); ++i)
        if (!trimmed(items[i].text).empty() || items[i].quoted) return false;
    return true;
}

// The separator before item i when it begins on the same line as item i - 1.
long separatorBefore(const ScannedFile& f, size_t i) {
    // Item i must have a neighbour before it, so i is at least 1; the callers pass the line's
    // second item or a later one. When the byte before prev.end is a comma, that comma is the
    // separator; otherwise the place where item i's text starts stands in for it.
    const Item& prev = f.items[i - 1];
    return f.bytes[static_cast<size_t>(prev.end - 1)] == ',' ? prev.end - 1 : f.items[i].textStart;
}

// Where in an item a second value label begins, as in "Specialty: 8
// Education: 1" (a label, a colon and a number after a first value), or a
// category's label after a name, as in "Ferryman Mechanical: 3"; npos when
// the item holds no such label.
size_t secondLabelAt(const NameLists& names, const std::string& text, bool isName) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return std::string::npos;
    if (isName) {
        // Only the last word before the colon can be the label, since a name may itself hold
        // blanks. In "Ferryman Mechanical: 3" the last blank is at 8, so the label starts at 9; it
        // must be a whole category name with a number after the colon. This keeps a name with an
        // ordinary colon in it from being reported.
        std::string label = text.substr(0, colon);
        size_t end = label.find_last_not_of(" \t");
        if (end == std::string::npos) return std::string::npos;
        size_t blank = label.find_last_of(" \t", end);
        if (blank == std::string::npos) return std::string::npos;  // the label alone: no name before it
        size_t start = blank + 1;
        if (!categoryNamed(names, label.substr(start, end - start + 1), true)) return std::string::npos;
        if (numberEnd(text, colon + 1) == std::string::npos) return std::string::npos;
        return start;
    }
    // In "Specialty: 8 Education: 1" the first value ends at 12, the next colon is at 22 and the
    // text between them starts at 13, which is returned. Any text that starts with a letter counts
    // as the second label here, whether or not it names a category.
    size_t afterValue = numberEnd(text, colon + 1);
    if (afterValue == std::string::npos) return std::string::npos;
    size_t second = text.find(':', afterValue);
    if (second == std::string::npos) return std::string::npos;
    // The search cannot fail, because the second colon itself is a match at the latest. When start
    // lands on that colon, there is no label between the value and it.
    size_t start = text.find_first_not_of(" \t", afterValue);
    if (start == second || !isLetter(text[start])) return std::string::npos;
    return start;
}

// Expects a place given by secondLabelAt, which answers only when a colon follows it; the label is
// the text up to that colon.
std::string secondLabel(const std::string& text, size_t at) {
    size_t colon = text.find(':', at);
    return trimmed(text.substr(at, colon - at));
}

// ---- the items of a line ------------------------------------------------------------

const Rule missingComma{"missing-comma",
                        "An item holds two value labels (or a name and a value label): a comma is missing between "
                        "them, so the line holds one item too few and every later item moves one place."};

const Rule extraComma{"extra-comma",
                      "A line holds more items than whole careers of eight: a comma too many splits an item, and "
                      "every later item moves one place."};

const Rule splitItem{"split-item",
                     "An unquoted comma, or text after a closing double quote, splits an item that stands on a line "
                     "of its own, and every later item moves one place."};

// An item with two value labels, or a name with a category's label after
// it; returns whether it was found (a break, reported).
bool missingCommaRule(Reporter& rep, const NameLists& names, size_t i, int itemsOnLine) {
    const Item& item = rep.f.items[i];
    // The place in the sequence, not the look of the item, decides which form is searched for:
    // each eighth item from index 0 is a name. The answer is an offset within the item's text, so
    // textStart is added below to point the finding at the second label.
    size_t at = secondLabelAt(names, item.text, i % 8 == 0);
    if (at == std::string::npos) return false;
    std::string label = secondLabel(item.text, at);
    rep.atOffset(missingComma, item.textStart + static_cast<long>(at),
                 "the item " + quotedText(item.text) + " holds two value labels: a comma is missing before \"" + label +
                     "\", so " +
                     (itemsOnLine > 1 ? "the line holds " + std::to_string(itemsOnLine) + " items and " : "") +
                     "every later item moves one place",
                 "add a comma before \"" + label + "\"" + (itemsOnLine > 1 ? "" : ", or begin a new line there"));
    return true;
}

// A line of more items than whole careers: the first item that does not fit
// its place is split off its neighbour. Returns whether it was found.
bool extraCommaRule(Reporter& rep, const NameLists& names, size_t first, int count) {
    // Up to eight items, or whole careers such as 16, pass. Nine or 17 cannot be whole careers.
    if (count <= 8 || count % 8 == 0) return false;
    const std::vector<Item>& items = rep.f.items;
    // The fallback when each item looks right for its place: the finding then points at the line's
    // first separator.
    size_t misfit = first + 1;
    for (size_t i = first + 1; i < first + static_cast<size_t>(count); ++i) {
        bool name = (i - first) % 8 == 0;
        // The two flags agree exactly when the item is of the wrong kind: a value where a name
        // belongs, or no value where one belongs. If "Scout, Ranger" is followed by its seven
        // values, the line has nine items, "Ranger" stands in the first value place, and the comma
        // before it is reported. Places are counted from the line's own first item.
        if (name == looksLikeValueItem(names, items[i].text)) {
            misfit = i;
            break;
        }
    }
    rep.atOffset(extraComma, separatorBefore(rep.f, misfit),
                 "this line holds " + std::to_string(count) +
                     " items, more than whole careers of eight: a comma too many splits an item here, and every "
                     "later item moves one place",
                 "remove the comma, or put the item that holds it in double quotes");
    return true;
}

// A line of a few items that are no value items: one item was split.
// Value items are left to the label rules, which tell the one missing.
bool splitItemRule(Reporter& rep, const NameLists& names, size_t first, int count) {
    if (count <= 1 || count >= 8) return false;
    const ScannedFile& f = rep.f;
    // One value item after the first is enough to give up, so a line with part of a career's
    // values is not called a split item. "Scout, Ranger" alone on a line holds two items and no
    // value, so it is reported at the separator between them.
    for (size_t i = first + 1; i < first + static_cast<size_t>(count); ++i)
        if (looksLikeValueItem(names, f.items[i].text)) return false;
    long at = separatorBefore(f, first + 1);
    bool comma = f.bytes[static_cast<size_t>(at)] == ',';
    rep.atOffset(splitItem, at,
                 "this line holds " + std::to_string(count) + " items, split " +
                     (comma ? "at an unquoted comma" : "after a closing double quote") +
                     ": a line holds one item or whole careers of eight, and every later item moves one place",
                 comma ? "remove the comma, or put the item that holds it in double quotes"
                       : "end the item at its closing double quote");
    return true;
}

const Rule emptyLine{"empty-line",
                     "An empty line inside the file is read as one empty item, and every later item moves one "
                     "place."};

void emptyLineRule(Reporter& rep, const Item& item, const std::string& what) {
    rep.atLine(emptyLine, item.line, 1, "an empty line is read as " + what + ", and every later item moves one place",
               "delete the empty line");
}

// ---- one item in its place ---------------------------------------------------------

const Rule itemShift{"item-shift",
                     "An item stands where another kind belongs (a value where a name belongs, a name or a label one "
                     "place off where a value belongs): an item is missing or extra before it, and every later item "
                     "moves one place."};
const std::string kShiftFix = "give every career a name and exactly seven value items, one after the other";

// The fix for an item missing before the item at index i: the item that
// belongs there.
std::string addBefore(const NameLists& names, size_t i, const Item& item) {
    // Index 11 gives 11 % 8 = 3, so the text asks for the Specialty item; index 16 gives 0 and
    // asks for career 3's name. Lines are counted from 0 inside and from 1 in messages, hence the
    // + 1.
    const size_t position = i % 8;
    const std::string what = position == 0 ? std::string("career ") + std::to_string(i / 8 + 1) + "'s name"
                                           : "the " + names.categoryNames[position] + " item";
    return "add " + what + " before line " + std::to_string(item.line + 1);
}

// A true result ends the walk in checkCareerItems, because from here on the places of the items no
// longer mean what they should.
bool valueWhereNameRule(Reporter& rep, const NameLists& names, const Item& item, const std::string& what) {
    if (!looksLikeValueItem(names, item.text)) return false;
    rep.atOffset(itemShift, itemStart(item),
                 "the item " + quotedText(item.text) + " is read as " + what +
                     ", but it looks like a value item: an item is missing or extra before it",
                 "delete the extra value item, or add the value missing before line " + std::to_string(item.line + 1));
    return true;
}

const Rule otherName{"other-name",
                     "A career is named 'Other' in other letters or with blanks: only the exact name 'Other' lets the "
                     "user share out its points."};

void otherNameRule(Reporter& rep, const Item& item) {
    // The exact name is let through first, so what remains is a spelling such as "OTHER" or one
    // with outer blanks. The item still holds its place as a name, so this is no break and the
    // walk goes on.
    if (item.text != kOtherCareer && lowered(trimmed(item.text)) == lowered(kOtherCareer))
        rep.atOffset(otherName, itemStart(item),
                     "the career " + quotedText(item.text) +
                         " is not 'Other': only that exact name lets the user "
                         "share out the points",
                     "write 'Other'");
}

void careerNameRule(Reporter& rep, const Item& item, int career) {
    int length = static_cast<int>(item.text.size());
    // A name of 49 characters or fewer fits both screens. From 50 to 63 only the heading is too
    // narrow; above 63 the career list is named as well.
    if (length <= kHeadingRoom) return;
    std::string problem = "career " + std::to_string(career) + "'s name is " + std::to_string(length) +
                          " characters long: the heading \"" + kHeading + "\" and the name, from column " +
                          std::to_string(kHeadingColumn) + ", leave room for " + std::to_string(kHeadingRoom);
    if (length > kListRoom)
        problem += ", and the career list, from column " + std::to_string(kListNameColumn) + ", for " +
                   std::to_string(kListRoom);
    rep.atOffset(nameTooLong, itemStart(item), problem,
                 "shorten the name to at most " + std::to_string(kHeadingRoom) + " characters", Severity::warning);
}

const Rule noColon{"no-colon", "A value item names its category but has no colon, so it counts as 0."};
const Rule noNumber{"no-number", "A value item has no number after its colon, so it counts as 0."};

// Returns whether the item is no value item at all (a break, reported).
bool valueFormRule(Reporter& rep, const NameLists& names, size_t i, const std::string& what) {
    const Item& item = rep.f.items[i];
    bool hasColon = item.text.find(':') != std::string::npos;
    // Tells an item that is only badly written from one that is out of place. "Combat 5" begins
    // with a category name, so it keeps its place and the walk goes on; "Ferryman" names no
    // category, so an item must be missing and the walk ends. A bare number such as "8" passes
    // without a finding.
    if (!hasColon && !beginsWithNumber(item.text)) {
        if (categoryNamed(names, item.text, false)) {
            rep.atOffset(noColon, itemStart(item),
                         "the item " + quotedText(item.text) + " (" + what + ") has no colon, so it counts as 0",
                         "write a colon between the label and the number");
            return false;
        }
        rep.atOffset(itemShift, itemStart(item),
                     "the item " + quotedText(item.text) + " stands where " + what +
                         " belong, but it is no value item: an item is missing before it",
                     addBefore(names, i, item));
        return true;
    }
    if (hasColon && !beginsWithNumber(valueText(item.text)))
        rep.atOffset(noNumber, itemStart(item),
                     "the item " + quotedText(item.text) + " (" + what +
                         ") has no number after its colon, so it "
                         "counts as 0",
                     "write the number right after the colon, such as 'Combat: 0'");
    return false;
}

const Rule valueRange{"value-range",
                      "A value is negative, has a fraction or is above 999, and the program counts it as 0, drops "
                      "the fraction or counts it as 999."};

void valueRangeRule(Reporter& rep, const Item& item, const std::string& what) {
    // valueFormRule has already reported a labelled item without a number, so it is passed over
    // here to avoid a second finding.
    if (item.text.find(':') != std::string::npos && !beginsWithNumber(valueText(item.text))) return;
    std::string itemIs = "the item " + quotedText(item.text) + " (" + what + ")";
    std::string t = trimmed(valueText(item.text));
    std::string fix = "write a whole number from 0 to " + std::to_string(kMaxCareerValue);
    if (t.empty()) return;
    if (t[0] == '-') {
        rep.atOffset(valueRange, itemStart(item), itemIs + " is negative, and the program counts it as 0", fix);
        return;
    }
    // Leading zeros do not make a value large, so they are skipped before the digits are counted:
    // "007" has one significant digit, while "1000" has four and is reported as above the limit.
    // Counting digits also avoids turning a very long number into an int here.
    size_t i = t[0] == '+' ? 1 : 0;
    while (i < t.size() && t[i] == '0') ++i;
    size_t significant = 0;
    for (; i < t.size() && isDigitChar(t[i]); ++i) ++significant;
    int value = valueItem(item.text);
    // After the digits, i stands on the first character that is not one. In "8.5" that is the
    // point at 1 with a digit behind it, so the fraction is reported; "8." has nothing to drop and
    // passes. The fraction is tested first, so a value gets one range finding at most.
    if (i + 1 < t.size() && t[i] == '.' && isDigitChar(t[i + 1]))
        rep.atOffset(valueRange, itemStart(item),
                     itemIs + " has a fraction, which the program drops: it counts as " + std::to_string(value), fix);
    else if (significant > 3)
        rep.atOffset(valueRange, itemStart(item),
                     itemIs + " is above " + std::to_string(kMaxCareerValue) + ", and the program counts it as " +
                         std::to_string(kMaxCareerValue),
                     fix);
}

const Rule labelOrder{"label-order",
                      "A value item's label names another category than its place: only the place counts, so the "
                      "value goes to the category of the place."};

// Labels one place off here and at the next item: an item is missing or
// extra before this one (a break, reported). Otherwise the labels are only
// swapped, reported once per career.
bool labelRule(Reporter& rep, const NameLists& names, size_t i, int& labelReportedFor) {
    const std::vector<Item>& items = rep.f.items;
    const Item& item = items[i];
    int career = static_cast<int>(i / 8) + 1;
    int position = static_cast<int>(i % 8);
    int labelled = labelledCategory(names, item.text);
    // An item with no label, or with a label that names no category, gives 0 and cannot contradict
    // its place.
    if (labelled == 0 || labelled == position) return false;
    const std::string what =
        "career " + std::to_string(career) + "'s " + names.categoryNames[static_cast<size_t>(position)] + " points";
    // A delta of 1 means the label belongs one place later, so an item is missing before it; -1
    // means an item too many. One odd label proves little, so the next item must be off by the
    // same amount. With "Education" in place 3 and "General" in place 4, both are off by 1 and it
    // is a shift. The last place has no following value to ask, so its own label decides.
    int delta = labelled - position;
    bool nextAgrees =
        position == 7 || (i + 1 < items.size() && labelledCategory(names, items[i + 1].text) == position + 1 + delta);
    if ((delta == 1 || delta == -1) && nextAgrees) {
        const std::string label = labelOf(item.text);
        std::string fix = kShiftFix;
        // An extra item whose label repeats the one before it can be named outright. If "Combat"
        // stands in places 2 and 3 and "Specialty" in 4, the second Combat has a delta of -1 and
        // the fix names both lines. Without such a repeat the general advice stays.
        if (delta == 1)
            fix = addBefore(names, i, item);
        else if (i > 0 && lowered(labelOf(items[i - 1].text)) == lowered(label))
            fix = "delete one of the two " + quotedText(label) + " items (lines " +
                  std::to_string(items[i - 1].line + 1) + " and " + std::to_string(item.line + 1) + ")";
        rep.atOffset(itemShift, itemStart(item),
                     "the item labelled " + quotedText(label) + " stands where " + what + " belong: an item is " +
                         (delta == 1 ? "missing" : "extra") + " before it, and every later item moves one place",
                     fix);
        return true;
    }
    // Two swapped labels are both wrong, but one finding covers the career. The caller keeps this
    // number across items and starts it at 0, which is no career's number.
    if (labelReportedFor != career) {
        labelReportedFor = career;
        rep.atOffset(labelOrder, itemStart(item),
                     "the item labelled " + quotedText(labelOf(item.text)) + " is career " + std::to_string(career) +
                         "'s " + ordinal(position) + " value item, so the program reads it as its " +
                         names.categoryNames[static_cast<size_t>(position)] + " points",
                     "write the seven values in the order Mechanical, Combat, Specialty, Education, General, "
                     "Language, Spare");
    }
    return false;
}

// Every item in its place, up to the first break in the sequence (an item
// too many or too few), which moves every later item; returns the line of
// that break, or -1.
int checkCareerItems(Reporter& rep, const NameLists& names) {
    const ScannedFile& f = rep.f;
    const std::vector<Item>& items = f.items;
    // Counted for the whole file beforehand, because the rules on commas need a line's full count
    // when they reach its first item. Tails of line ends are left out, as they are not items the
    // user wrote.
    std::vector<int> itemsOnLine(f.lines.size(), 0);
    for (const Item& item : items)
        if (!isLineEndTail(f, item)) ++itemsOnLine[static_cast<size_t>(item.line)];

    int labelReportedFor = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        int career = static_cast<int>(i / 8) + 1;
        int position = static_cast<int>(i % 8);            // 0 the name, 1-7 the categories
        if (item.lastLine != item.line) return item.line;  // a line feed alone ran it on: reported with the line ends
        if (isLineEndTail(f, item)) return item.line;      // a doubled carriage return: reported with the line ends
        const int onLine = itemsOnLine[static_cast<size_t>(item.line)];
        if (i == 0 || items[i - 1].line != item.line) {  // the line's first item
            // A missing comma anywhere on the line explains its count first.
            for (size_t k = i; k < items.size() && items[k].line == item.line; ++k)
                if (missingCommaRule(rep, names, k, onLine)) return item.line;
            if (extraCommaRule(rep, names, i, onLine) || splitItemRule(rep, names, i, onLine)) return item.line;
        }

        std::string what =
            "career " + std::to_string(career) + "'s " +
            (position == 0 ? std::string("name") : names.categoryNames[static_cast<size_t>(position)] + " points");
        if (trimmed(item.text).empty() && !item.quoted) {
            // The division rounds down to whole careers: with 18 items it gives 16, so two empty
            // items at the end are left to careerStopReason. An empty line before that point, or
            // with text after it, shifts what follows and is reported here.
            if (i >= items.size() / 8 * 8 && onlyEmptyFrom(items, i)) return -1;  // the file's end: why it stops
            emptyLineRule(rep, item, what);
            return item.line;
        }
        if (position == 0) {
            if (valueWhereNameRule(rep, names, item, what)) return item.line;
            otherNameRule(rep, item);
            careerNameRule(rep, item, career);
            // A name is done at this point; the rules below read the item as a value.
            continue;
        }
        // The form is checked before range and label, which rely on the item standing in a value's
        // place. Of these three only the form and label rules can end the walk, since a value out
        // of range moves nothing.
        if (valueFormRule(rep, names, i, what)) return item.line;
        valueRangeRule(rep, item, what);
        if (labelRule(rep, names, i, labelReportedFor)) return item.line;
    }
    return -1;
}

// ---- the careers' totals ------------------------------------------------------------

const Rule careerTotal{"career-total",
                       "A career's points total other than the total most of the file's careers share, as a slipped "
                       "digit makes them (a warning: the rules allow any total)."};

// The career "Other" is left out: its points are shared out by the user;
// so is a career whose lines have findings already, which explain its total.
void careerTotalRule(Reporter& rep, const std::vector<Item>& items) {
    // Filled from the findings made so far, so this rule has to run after those on the items.
    // Findings count lines from 1 and items from 0, hence the - 1; a finding with no line is
    // passed over.
    std::vector<bool> found(rep.f.lines.size() + 1, false);
    for (const Finding& f : rep.out.findings)
        if (f.line > 0) found[static_cast<size_t>(f.line - 1)] = true;
    struct Career {
        size_t first;
        int total;
    };
    std::vector<Career> careers;
    std::map<int, int> careersWith;  // total, careers
    int totalled = 0;
    for (size_t first = 0; first + 8 <= items.size(); first += 8) {
        if (items[first].text == kOtherCareer) continue;
        bool explained = false;
        for (int l = items[first].line; l <= items[first + 7].lastLine; ++l)
            explained = explained || found[static_cast<size_t>(l)];
        int total = 0;
        for (size_t k = 1; k < 8; ++k) total += valueItem(items[first + k].text);
        // A career with findings still counts towards the common total and the number of careers,
        // but it is not put on the list of those judged against it.
        ++careersWith[total];
        ++totalled;
        if (!explained) careers.push_back({first, total});
    }
    int common = 0, most = 0;
    bool tie = false;
    for (const auto& [total, n] : careersWith) {
        // A higher count clears an earlier tie, and an equal one sets it. Two careers at 40, two
        // at 42 and three at 45 end with 45 and no tie; without the three there is a tie.
        if (n > most) {
            common = total;
            most = n;
            tie = false;
        } else if (n == most) {
            tie = true;
        }
    }
    // With no total shared by at least two careers, or two totals equally common, there is no norm
    // to measure against, so nothing is reported.
    if (most < 2 || tie) return;
    for (const Career& c : careers) {
        if (c.total == common) continue;
        const Item& name = items[c.first];
        const std::string career = "career " + std::to_string(c.first / 8 + 1);
        rep.atOffset(careerTotal, itemStart(name),
                     career + "'s points total " + std::to_string(c.total) + ", where " + std::to_string(most) +
                         " of the file's " + counted(totalled, "career") + " total " + std::to_string(common),
                     "check " + career + "'s seven values (lines " + std::to_string(items[c.first + 1].line + 1) + "-" +
                         std::to_string(items[c.first + 7].lastLine + 1) +
                         ") for a slipped digit; if the total is meant, leave it: the rules allow any total",
                     Severity::warning);
    }
}

// ---- why the program stops --------------------------------------------------------

const Rule noCareer{"no-career",
                    "The career file holds no career (it is empty, or holds only empty lines), so the program stops "
                    "at start-up."};
const Rule emptyLineAtEnd{"empty-line-at-end",
                          "An empty line after the last career is read as the name of one more career, which runs "
                          "out of input: the program stops with \"Input past end of file\"."};
const Rule careerCutShort{"career-cut-short",
                          "The file ends inside a career, before its seven value items, so the program stops with "
                          "\"Input past end of file\"."};
const Rule tooManyCareers{"too-many-careers",
                          "The career file holds more than 10 careers, so the program refuses it at start-up."};

StopReason careerStopReason(const LoaderVerdict& verdict, const ScannedFile& f, const NameLists& names, int breakLine) {
    const std::vector<Item>& items = f.items;
    // Without a read past the end, only two causes are told apart: no items at all, or more
    // careers than allowed.
    if (!verdict.pastEnd()) {
        if (items.empty()) return {&noCareer, "", "write at least one career: its name and seven value items"};
        return {&tooManyCareers, "this is career " + std::to_string(kMaxCareers + 1),
                "keep at most " + std::to_string(kMaxCareers) + " careers"};
    }
    size_t whole = items.size() / 8 * 8;
    // Items that fill whole careers leave nothing cut short, so an empty reason is returned.
    if (whole == items.size()) return {};
    const Item& first = items[whole];
    const std::string line = "line " + std::to_string(first.line + 1);
    // Only a sequence without a break lets the leftover empty items be read as a career too many;
    // after a break they are just the shifted end of an earlier career.
    if (breakLine < 0 && onlyEmptyFrom(items, whole)) {
        if (whole == 0)
            return {&noCareer, "the file holds only empty lines, and the first is read as a career's name",
                    "write at least one career: its name and seven value items"};
        return {&emptyLineAtEnd,
                "the empty " + line +
                    " after the last career is read as the name of one more career, which then "
                    "runs out of input",
                "delete the empty lines after the last career"};
    }
    // The leftover items are a name and its values, hence the - 1. With 19 items, 16 make whole
    // careers and three are left, so the text says that the file ends inside career 3 after its
    // Combat points.
    int values = static_cast<int>(items.size() - whole) - 1;
    std::string after = values == 0 ? std::string("after its name")
                                    : "after its " + names.categoryNames[static_cast<size_t>(values)] + " points";
    std::string why = "the file ends inside career " + std::to_string(whole / 8 + 1) + " (" + line + "), " + after;
    if (breakLine >= 0)
        return {&careerCutShort, why + ", because the items moved one place at line " + std::to_string(breakLine + 1),
                "see line " + std::to_string(breakLine + 1) +
                    ": once it is mended, the items after it fall back into place"};
    return {&careerCutShort, why, "give the career all seven value items, or delete it"};
}

}  // namespace

// Holds pointers to the rule objects above, which live as long as the program. A new rule has to
// be entered here by hand; nothing in the code ties the two together.
const std::vector<const Rule*>& careerRules() {
    static const std::vector<const Rule*> rules{&missingComma,   &extraComma,     &splitItem,     &emptyLine,
                                                &itemShift,      &otherName,      &noColon,       &noNumber,
                                                &valueRange,     &labelOrder,     &careerTotal,   &noCareer,
                                                &emptyLineAtEnd, &careerCutShort, &tooManyCareers};
    return rules;
}

}  // namespace check

using namespace check;

FileCheck checkCareerFile(const std::string& path, const CheckPlaces& places) {
    FileCheck out;
    out.file = path;
    ScannedFile f;
    if (!openFile(path, f, out, places)) return out;
    // Set up before the items are read: the rules reach them through rep.f, and their findings go
    // to out.
    Reporter rep{f, out};
    const NameLists names = fillNameLists();

    // The program's own loader first, as start-up runs it.
    const LoaderVerdict verdict = loaderVerdict([&] { out.records = loadUsableCareerTable(path).careerCount(); });
    // An unreadable file ends the check here, because every later step needs its contents.
    if (verdict.unreadable()) {
        reportUnreadable(rep, verdict);
        return out;
    }
    if (checkEncoding(rep, verdict)) {
        sortFindings(out);
        return out;
    }
    readItems(path, f, false);
    // Replaces the count taken from the loader, which is set only if loading runs to its end. An
    // unfinished career at the end is rounded away.
    out.records = static_cast<int>(f.items.size() / 8);

    // A file of line feeds alone is read as one item: everything else,
    // the stop too, follows.
    if (checkLineEnds(rep, verdict, false) == FileLineEnds::allLf) return out;
    checkEndOfText(rep);
    // The line of the first break, or -1, steers the two steps below: it explains a file that ends
    // too early, and it holds back the totals.
    const int breakLine = f.items.empty() ? -1 : checkCareerItems(rep, names);
    reportStop(rep, verdict, careerStopReason(verdict, f, names, breakLine));
    // After a break the groups of eight no longer match the careers, so their sums would mean
    // nothing.
    if (breakLine < 0) careerTotalRule(rep, f.items);
    // The step of eight picks out the names alone. A name that runs on over a line end is passed
    // over.
    HighCharacters high;
    for (size_t i = 0; i < f.items.size(); i += 8)
        if (f.items[i].lastLine == f.items[i].line) high.scan(f.items[i], 0, f.items[i].text.size());
    high.report(rep, "item");
    // The findings were added rule by rule, so they are put in order before they are handed back.
    sortFindings(out);
    return out;
}

}  // namespace ashcomb
