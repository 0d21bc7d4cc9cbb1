// The rules on both data files, each beside its name: the file cannot be
// read, the program's loader stops on it, its line ends, a code 26 inside it,
// and the name too long that the skill and the career rules apply.
#include "checker/file_rules.h"

#include <sys/stat.h>

#include "files/file_path.h"

namespace ashcomb::check {

namespace {

constexpr int kMaxLineEndReports = 5;  // then one finding for the rest

bool isFolder(const std::string& path) {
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
    const std::string name = leafName(path);
    switch (cause) {
        case FileCause::fileNotFound:
        case FileCause::pathNotFound: {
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
    out.unreadable = true;
    out.findings.push_back({path, 0, 0, std::string("cannot be read: ") + causeText(*cause),
                            unreadableFix(*cause, path, places), cannotRead.name, Severity::stops});
    return false;
}

void reportUnreadable(Reporter& rep, const LoaderVerdict& verdict) {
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
    if (!verdict.refuses) return;
    rep.out.refused = true;
    // The reader goes past the end only when every character is read.
    const ScannedFile& f = rep.f;
    const long at = verdict.pastEnd() ? (f.textEnd > f.textStart ? f.textEnd : -1) : verdict.offset;
    std::string problem =
        std::string("the program stops ") + (at < 0 ? "on it" : "here") + " with \"" + verdict.words + "\"";
    if (!reason.why.empty()) problem += ": " + reason.why;
    std::string fix = !reason.fix.empty() ? reason.fix
                      : verdict.pastEnd() ? std::string("end the file after a whole record or career")
                                          : std::string("shorten the file to what the program takes");
    const Rule& rule = reason.rule ? *reason.rule : programStops;
    if (at < 0)
        rep.atFile(rule, std::move(problem), std::move(fix), Severity::stops);
    else
        rep.atOffset(rule, at, std::move(problem), std::move(fix), Severity::stops);
}

// ---- line ends and the end of the text ----------------------------------------------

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
        if (reported == kMaxLineEndReports) {
            if (more++ == 0) firstMore = static_cast<int>(i);
            continue;
        }
        ++reported;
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

// ---- names too long ------------------------------------------------------------------

const Rule nameTooLong{"name-too-long",
                       "A name is longer than a screen leaves room for: a career name on the career list or after "
                       "the \"Skill Points for \" heading, or a repeatable skill's name that leaves no room for "
                       "the detail that tells its copies apart (a warning)."};

const std::vector<const Rule*>& fileRules() {
    static const std::vector<const Rule*> rules{&cannotRead, &programStops, &lineEnds, &endOfText, &nameTooLong};
    return rules;
}

}  // namespace ashcomb::check
