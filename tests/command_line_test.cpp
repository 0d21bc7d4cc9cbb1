// The command line: what each argument does, what it writes where, and the
// exit status it ends with.
#include "terminal/command_line.h"

#include <sstream>

#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;

struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

Outcome run(std::vector<std::string> arguments) {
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

std::string fixture(const std::string& name) {
    std::ifstream in(test::sourceDir() / "tests/fixtures/check/clean" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommandLine, Parsing) {
    struct Case {
        std::vector<std::string> args;
        CommandAction action;
        const char* complaint;
    } cases[] = {
        {{}, CommandAction::runInteractive, ""},
        {{"--help"}, CommandAction::printHelp, ""},
        {{"-h"}, CommandAction::printHelp, ""},
        {{"--version"}, CommandAction::printVersion, ""},
        {{"--check"}, CommandAction::checkData, ""},
        {{"--check", "data"}, CommandAction::checkData, ""},
        {{"--continue"}, CommandAction::continueKept, ""},
        {{"--list-kept"}, CommandAction::listKept, ""},
        {{"--chek"}, CommandAction::usageError, "unknown option '--chek'"},
        {{"skills.dat"}, CommandAction::usageError, "unexpected argument 'skills.dat'"},
        {{"-"}, CommandAction::usageError, "unexpected argument '-'"},
        {{""}, CommandAction::usageError, "unexpected argument ''"},
        {{"--check", "--help"}, CommandAction::usageError, "takes at most one option"},
    };
    for (const Case& c : cases) {
        CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(cl.complaint, c.complaint) << testing::PrintToString(c.args);
    }
}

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
    for (const char* part :
         {"Usage: ashcomb [--continue | --list-kept | --check [FOLDER] | --help | --version]", "skills.dat and careers.dat from the current directory",
          "--check", "--version", "0 clean (warnings aside), 1 problems found", "2 the program would stop on a file"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

TEST(CommandLine, VersionNamesTheProgramAndTheBuild) {
    Outcome r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Ashcomb Character Generator v1.1 (build ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    EXPECT_GT(r.out.size(), std::string("Ashcomb Character Generator v1.1 (build )\n").size());
}

TEST(CommandLine, AnyOtherArgumentIsAUsageErrorOnStandardError) {
    Outcome r = run({"--bogus"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ashcomb: unknown option '--bogus'\n\n" + usageText());
}

TEST(CommandLine, CheckOnCleanFilesEndsWith0) {
    TempDir dir;
    dir.write("skills.dat", fixture("skills.dat"));
    dir.write("careers.dat", fixture("careers.dat"));
    Outcome r = run({"--check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "skills.dat: no problems in 17 records; careers.dat: no problems in 4 careers.\n");
    EXPECT_EQ(r.err, "");
}

TEST(CommandLine, CheckWithProblemsEndsWith1) {
    TempDir dir;
    std::string skills = fixture("skills.dat");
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
    dir.write("data/skills.dat", fixture("skills.dat"));
    dir.write("data/careers.dat", fixture("careers.dat") + "\r\n");
    Outcome r = run({"--check", "data"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("data/careers.dat:26:1: the program stops here with \"Input past end of file\"", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("data/skills.dat: no problems in 17 records; data/careers.dat: 1 problem in 4 careers"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace ashcomb
