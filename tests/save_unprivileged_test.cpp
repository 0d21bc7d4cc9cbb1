// A read-only file and a read-only folder refuse a save for a user without
// root's powers, by their permission bits alone. Root may write any file, so
// under root the cases run in a child process that has become the user
// nobody.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "sheet/save.h"
#include "sheet_fixture.h"

namespace ashcomb {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Saves a character under `fileName` in the current folder and checks the
// refusal: "Permission denied" below the "Saving" line, the file name asked
// again, and the folder with the same files and the same contents.
void expectRefused(const std::string& fileName, const fs::path& folder) {
    SCOPED_TRACE(fileName);
    const std::set<std::string> before = entries(folder);
    test::SheetGame f;
    int n = f.addRecord({.code = "M2", .name = "Carpentry"});
    f.addSlot(n, 1, 3);
    f.host().type("Jo\r" + fileName + "\r");
    EXPECT_THROW(runSave(f.game), ScriptEnded) << "the save did not ask again";
    EXPECT_EQ(test::trimmedRow(f.grid(), 15), std::string(14, ' ') + "Saving " + fileName);
    EXPECT_EQ(test::trimmedRow(f.grid(), 17), std::string(14, ' ') + "Permission denied");
    EXPECT_EQ(test::trimmedRow(f.grid(), 20), std::string(14, ' ') + "File Name:");
    EXPECT_EQ(entries(folder), before) << "a file was added or removed";
}

void readOnlyFileAndFolder() {
    test::TempDir dir;
    dir.write("sheet.txt", "old sheet");
    fs::permissions(dir.path() / "sheet.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    expectRefused("sheet.txt", dir.path());
    EXPECT_EQ(dir.read("sheet.txt"), "old sheet");
    EXPECT_EQ(fs::status(dir.path() / "sheet.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    fs::create_directory(dir.path() / "locked");
    dir.write("locked/old.txt", "old sheet");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Opened again before the folder is removed, whatever happens.
    struct Reopen {
        fs::path folder;
        ~Reopen() { fs::permissions(folder, fs::perms::owner_all); }
    } reopen{dir.path() / "locked"};
    expectRefused("locked/new.txt", dir.path() / "locked");
    expectRefused("locked/old.txt", dir.path() / "locked");
    EXPECT_EQ(dir.read("locked/old.txt"), "old sheet");
}

enum class Child { passed, failed, notPossible };

// Runs `body` in a child process that has given up root for the user
// nobody. The child's failures are reported as they happen, on the same
// output; its exit status says whether there were any.
Child asNobody(const std::function<void()>& body) {
    const passwd* pw = getpwnam("nobody");
    const uid_t uid = pw ? pw->pw_uid : 65534;
    const gid_t gid = pw ? pw->pw_gid : 65534;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) return Child::notPossible;
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) _exit(77);
        // The test's own folder may be closed to nobody; /tmp is open to all.
        if (chdir("/tmp") != 0 || access("/tmp", W_OK) != 0) _exit(77);
        body();
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return Child::failed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return Child::notPossible;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Child::passed : Child::failed;
}

TEST(SaveFailure, ReadOnlyFileAndFolderForAnUnprivilegedUser) {
    if (geteuid() != 0) {
        readOnlyFileAndFolder();
        return;
    }
    const Child result = asNobody(readOnlyFileAndFolder);
    if (result == Child::notPossible) GTEST_SKIP() << "cannot become the user nobody here";
    EXPECT_EQ(result, Child::passed) << "the child's failures are shown above";
}

}  // namespace
}  // namespace ashcomb
