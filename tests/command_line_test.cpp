// The command line: what each argument does, what it writes where, and the
// exit status it ends with.
#include "terminal/command_line.h"

#include <sstream>

#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;

// Runs the command line inside the test process and compares what comes back: the exit status, if
// there is one, and the text on each of the two streams. The parsing test calls parseCommandLine
// directly with a table of arguments, while the others go through run(), which hands
// handleCommandLine an argv like the one main gets. The --check tests first set up a TempDir and
// write data files there, copied from the fixtures and in some tests damaged, because the names
// checked are relative to the current folder. An empty status means that the command line did not
// end the program.
struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

// Builds argv as main receives it: the program's name first and a null pointer last, which the
// count leaves out. For {"--check", "data"} the count is 3 and argv has 4 entries.
Outcome run(std::vector<std::string> arguments) {
    // The name goes in before any pointer is taken. The pointers in argv lead into these strings,
    // so an insertion after the loop would leave them dangling.
    arguments.insert(arguments.begin(), "ashcomb");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    Outcome r;
    r.status = handleCommandLine(static_cast<int>(arguments.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Read in binary, so that the CR LF line ends reach the checker as they are. A fixture that cannot
// be opened gives an empty string, not an error here, and shows up as a failed check in the test
// that uses it.
std::string fixture(const std::string& name) {
    std::ifstream in(test::sourceDir() / "tests/fixtures/check/clean" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The arguments stand without the program's name here, unlike the argv that run() builds. A
// shortened option counts when it fits one option: "--co" is --continue, but "--c" fits --check as
// well and is a usage error. With two mistakes, the complaint is about the first.
TEST(CommandLine, Parsing) {
    struct Case {
        std::vector<std::string> args;
        CommandAction action;
        const char* complaint;
        // Rows that leave the folder out still test it: they expect an empty one, also for --check
        // without a folder.
        const char* folder = "";
    } cases[] = {
        {{}, CommandAction::runInteractive, ""},
        {{"--help"}, CommandAction::printHelp, ""},
        {{"-h"}, CommandAction::printHelp, ""},
        {{"--h"}, CommandAction::printHelp, ""},
        {{"--version"}, CommandAction::printVersion, ""},
        {{"-V"}, CommandAction::printVersion, ""},
        {{"--vers"}, CommandAction::printVersion, ""},
        {{"--check"}, CommandAction::checkData, ""},
        {{"--che"}, CommandAction::checkData, ""},
        {{"--continue"}, CommandAction::continueKept, ""},
        {{"--co"}, CommandAction::continueKept, ""},
        {{"--list-kept"}, CommandAction::listKept, ""},
        {{"--l"}, CommandAction::listKept, ""},
        // --help wins over anything, --version over any other option.
        {{"--check", "--help"}, CommandAction::printHelp, ""},
        {{"--bogus", "-h"}, CommandAction::printHelp, ""},
        {{"extra", "--help"}, CommandAction::printHelp, ""},
        {{"-Vh"}, CommandAction::printHelp, ""},
        {{"--list-kept", "--version"}, CommandAction::printVersion, ""},
        {{"--version", "extra"}, CommandAction::printVersion, ""},
        // --check takes one folder, before or after it, or after "--".
        {{"--check", "data"}, CommandAction::checkData, "", "data"},
        {{"data", "--check"}, CommandAction::checkData, "", "data"},
        {{"--check", "--", "--help"}, CommandAction::checkData, "", "--help"},
        {{"--check", "-"}, CommandAction::checkData, "", "-"},
        {{"--check", "--check"}, CommandAction::checkData, ""},
        {{"--"}, CommandAction::runInteractive, ""},
        {{"--chek"}, CommandAction::usageError, "unrecognized option '--chek'"},
        {{"--c"}, CommandAction::usageError, "option '--c' is ambiguous; possibilities: '--continue' '--check'"},
        {{"--check=x"}, CommandAction::usageError, "option '--check' doesn't allow an argument"},
        {{"--he=x"}, CommandAction::usageError, "option '--help' doesn't allow an argument"},
        {{"-x"}, CommandAction::usageError, "invalid option -- 'x'"},
        {{"-Vx"}, CommandAction::usageError, "invalid option -- 'x'"},
        {{"skills.dat"}, CommandAction::usageError, "extra operand 'skills.dat'"},
        {{"-"}, CommandAction::usageError, "extra operand '-'"},
        {{""}, CommandAction::usageError, "extra operand ''"},
        {{"--", "--help"}, CommandAction::usageError, "extra operand '--help'"},
        {{"--check", "a", "b"}, CommandAction::usageError, "extra operand 'b'"},
        {{"--continue", "a"}, CommandAction::usageError, "extra operand 'a'"},
        {{"--check", ""}, CommandAction::usageError, "the folder's name is empty"},
        {{"--check", "--list-kept"},
         CommandAction::usageError,
         "options '--check' and '--list-kept' cannot be used together"},
        {{"--bogus", "--check=x"}, CommandAction::usageError, "unrecognized option '--bogus'"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide those after it; the printed
    // arguments tell which row failed.
    for (const Case& c : cases) {
        CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(cl.complaint, c.complaint) << testing::PrintToString(c.args);
        EXPECT_EQ(cl.checkFolder, c.folder) << testing::PrintToString(c.args);
    }
}

// No status is not the same as status 0: --help ends with 0, while here the optional stays empty.
TEST(CommandLine, NoArgumentsRunsTheGeneratorAndWritesNothing) {
    Outcome r = run({});
    EXPECT_FALSE(r.status.has_value());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(CommandLine, HelpGoesToStandardOutputWithStatus0) {
    Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, usageText());
    EXPECT_EQ(r.err, "");
    // The comparison with usageText() would pass whatever that text said, so these pieces pin the
    // wording itself, line breaks and spacing included.
    for (const char* part :
         {"Usage: ashcomb [OPTION]\n   or: ashcomb --check [FOLDER]\n",
          "skills.dat and careers.dat from the current directory", "  -h, --help ", "  -V, --version ",
          "-- ends the\noptions", "  2      a usage error",
          "  4      standard output could not be written (--check, --list-kept,\n         --help, --version)\n"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

TEST(CommandLine, VersionInTheGnuForm) {
    Outcome r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // Stops the test when the count is wrong, since the lines below index got[0] to got[5].
    ASSERT_EQ(got.size(), 6u) << r.out;
    EXPECT_EQ(got[0], "ashcomb (Ashcomb Character Generator) 1.1.0");
    // rfind from position 0 finds the text only at the very start, so this is a test of the line's
    // beginning and what follows may vary.
    EXPECT_EQ(got[1].rfind("Ashcomb Character Generator v1.1, build 1.1.0", 0), 0u) << got[1];
    EXPECT_EQ(got[2], "Copyright (C) 2026-2027 the Ashcomb Character Generator developers.");
    EXPECT_EQ(got[3], "License MIT: <https://opensource.org/license/mit>.");
    EXPECT_EQ(got[4], "This is free software: you are free to change and redistribute it.");
    EXPECT_EQ(got[5], "There is NO WARRANTY, to the extent permitted by law.");
}

// The argument holds a real escape byte, and the message must show it as the four characters \x1b,
// so that a terminal prints the sequence instead of obeying it.
TEST(CommandLine, AWrongOptionGivesTwoLinesOnStandardError) {
    Outcome r = run({"--bogus\x1b[2J"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ashcomb: unrecognized option '--bogus\\x1b[2J'\nTry 'ashcomb --help' for more information.\n");
}

TEST(CommandLine, CheckOnCleanFilesEndsWith0) {
    TempDir dir;
    dir.write("skills.dat", fixture("skills.dat"));
    dir.write("careers.dat", fixture("careers.dat"));
    Outcome r = run({"--check"});
    EXPECT_EQ(r.status, 0);
    // The counts belong to the fixtures: adding or removing a record there changes this line and
    // the summaries in the tests below.
    EXPECT_EQ(r.out, "skills.dat: no problems in 17 records; careers.dat: no problems in 4 careers.\n");
    EXPECT_EQ(r.err, "");
}

TEST(CommandLine, CheckWithProblemsEndsWith1) {
    TempDir dir;
    std::string skills = fixture("skills.dat");
    // One character replaces one, so the columns after it and the count of 17 records stay the
    // same and a single problem is expected.
    skills.replace(4, 1, "x");  // column 5 of line 1
    dir.write("skills.dat", skills);
    dir.write("careers.dat", fixture("careers.dat"));
    Outcome r = run({"--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("skills.dat:1:5: column 5 holds 'x'", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("skills.dat: 1 problem in 17 records; careers.dat: no problems in 4 careers.\n"),
              std::string::npos)
        << r.out;
}

TEST(CommandLine, CheckOfAFileTheProgramStopsOnEndsWith2) {
    TempDir dir;
    dir.write("skills.dat", fixture("skills.dat"));
    dir.write("careers.dat", fixture("careers.dat") + "\r\n");
    Outcome r = run({"--check"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("careers.dat:26:1: the program stops here with \"Input past end of file\"", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("careers.dat: 1 problem in 4 careers, and the program stops on it.\n"), std::string::npos)
        << r.out;
}

// The missing file gives status 2, yet skills.dat is still checked and has its part in the
// summary.
TEST(CommandLine, CheckWithoutTheFilesEndsWith2) {
    TempDir dir;
    dir.write("skills.dat", fixture("skills.dat"));
    Outcome r = run({"--check"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("careers.dat: cannot be read: File not found [cannot-read]\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skills.dat: no problems in 17 records; careers.dat: cannot be read.\n"), std::string::npos)
        << r.out;
}

// --check FOLDER checks the folder's files, named with the folder.
TEST(CommandLine, CheckOfAnotherFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "data");
    // The files lie only in the subfolder, so a check that ignored its argument would not find
    // them in the current folder.
    dir.write("data/skills.dat", fixture("skills.dat"));
    dir.write("data/careers.dat", fixture("careers.dat") + "\r\n");
    Outcome r = run({"--check", "data"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("data/careers.dat:26:1: the program stops here with \"Input past end of file\"", 0), 0u)
        << r.out;
    // Both names carry the folder in the summary too, also the one without a problem.
    EXPECT_NE(r.out.find("data/skills.dat: no problems in 17 records; data/careers.dat: 1 problem in 4 careers"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace ashcomb
