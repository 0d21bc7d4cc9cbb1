// Real folders and files that are hard to write to, for the tests of saved
// files: the names in a folder, a file or folder that cannot be written, and
// a small file system of its own that is full.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "test_support.h"

namespace ashcomb::test {

// The names of the files in a folder.
inline std::set<std::string> entries(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A folder in which no file can be created, or a file that cannot be
// written, even by root: the immutable flag for root, the permission bits
// for anyone else.
class Locked {
public:
    explicit Locked(const std::filesystem::path& p) : path_(p) {
        namespace fs = std::filesystem;
        if (geteuid() != 0) {
            fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec);
            locked_ = true;
            return;
        }
        int fd = open(p.c_str(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            flags_ = flags;
        }
        if (fd >= 0) close(fd);
    }
    ~Locked() {
        if (!locked_) return;
        if (geteuid() != 0) {
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
            return;
        }
        int fd = open(path_.c_str(), O_RDONLY);
        int flags = flags_ & ~FS_IMMUTABLE_FL;
        if (fd >= 0) {
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
            close(fd);
        }
    }
    bool locked() const { return locked_; }

private:
    std::filesystem::path path_;
    bool locked_ = false;
    int flags_ = 0;
};

// A small file system of its own, mounted for the test, filled to the brim.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& p) : path_(p) {
        std::filesystem::create_directory(p);
        mounted_ = mount("ashcomb-test", p.c_str(), "tmpfs", 0, "size=16k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    void fill() const {
        int fd = open((path_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::string block(1024, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }
    // Fills the disk up to one page, room for a short temporary file and no
    // more.
    void fillLeavingOnePage() const {
        namespace fs = std::filesystem;
        {
            std::ofstream(path_ / "room", std::ios::binary) << std::string(4096, 'r');
        }
        fill();
        fs::remove(path_ / "filler");
        std::ofstream(path_ / "filler", std::ios::binary).close();
        fill();
        fs::remove(path_ / "room");
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

}  // namespace ashcomb::test
