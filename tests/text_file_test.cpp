// Text files on the real file system: the item reader, the writer with its own
// print column, and the causes of file failures.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/file_name.h"
#include "console/text_file.h"
#include "test_support.h"

namespace ashcomb {
namespace {

using test::TempDir;
using PS = PrintSeparator;

// Every item of a file, read until atEnd.
std::vector<std::string> itemsOf(const std::string& content) {
    // Entering the temporary folder makes it the current directory, so the bare name below opens
    // the file just written there.
    TempDir dir;
    dir.write("items.txt", content);
    TextReader in = TextReader::openForReading("items.txt");
    std::vector<std::string> items;
    while (!in.atEnd()) items.push_back(in.readItem());
    in.close();
    return items;
}

using Items = std::vector<std::string>;

// Only CR, a comma or a closing quote ends an item, and a lone line feed is dropped: "a\nb,c\nd\n"
// gives "ab" at the comma and "cd" at the end. Blanks after the last line end still count as
// something to read, so "a\r\n" followed by three blanks gives "a" and then an empty item.
TEST(ReadItem, FileShapes) {
    struct Case {
        // Printed when a case fails; the loop uses EXPECT, so the remaining cases still run.
        const char* what;
        std::string content;
        Items items;
    } cases[] = {
        {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        {"an extra empty line is an empty item", "one\r\ntwo\r\n\r\n", {"one", "two", ""}},
        {"empty line inside", "one\r\n\r\ntwo\r\n", {"one", "", "two"}},
        {"LF-only lines read as one item", "one\ntwo\nthree\n", {"onetwothree"}},
        {"LF-only lines up to a comma", "a\nb,c\nd\n", {"ab", "cd"}},
        {"CR-only lines", "one\rtwo\rthree", {"one", "two", "three"}},
        {"comma splits a line", "M1   Rope, knots\r\nnext\r\n", {"M1   Rope", "knots", "next"}},
        {"leading blanks, tabs and line feeds skipped", "  \t\n  a b  \r\n", {"a b"}},
        {"trailing blanks removed", "abc   \r\nd   ,e\r\n", {"abc", "d", "e"}},
        {"quoted item keeps commas and blanks", "\"  a, b  \"\r\nc\r\n", {"  a, b  ", "c"}},
        {"quoted item then blanks and a comma", "\"x\"   ,y\r\n", {"x", "y"}},
        {"text after a closing quote begins the next item", "\"x\"y\r\n", {"x", "y"}},
        {"two quoted items on a line", "\"a,1\",\"b,2\"\r\n", {"a,1", "b,2"}},
        {"an unclosed quote ends at the line end", "\"abc, d\r\nnext\r\n", {"abc, d", "next"}},
        {"an unclosed quote ends at the end of the file", "\"abc", {"abc"}},
        {"line feed inside quotes dropped", "\"a\nb\"\r\n", {"ab"}},
        {"NUL bytes are kept as code 0", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"code 26 ends the text", "one\r\ntwo\x1a" "three\r\n", {"one", "two"}},
        {"code 26 right after a line end", "one\r\n\x1a\r\nmore\r\n", {"one"}},
        {"a UTF-8 byte-order mark at the start is skipped", "\xEF\xBB\xBFone\r\n", {"one"}},
        {"a byte-order mark later is text", "one\r\n\xEF\xBB\xBFtwo\r\n", {"one", "\xEF\xBB\xBFtwo"}},
        {"part of a byte-order mark is text", "\xEF\xBBx\r\n", {"\xEF\xBBx"}},
        {"blanks alone after the last line end are one empty item", "a\r\n   ", {"a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(itemsOf(c.content), c.items) << c.what;
}

TEST(ReadItem, FilesWithNoItem) {
    // The literal is split after \x1a because a, b and c are hex digits and would otherwise be
    // taken into the escape. The sizes in the message, 0, 4 and 3 bytes, tell which case failed.
    for (std::string content : {std::string(""), std::string("\x1a" "abc"), std::string("\xEF\xBB\xBF")})
        EXPECT_TRUE(itemsOf(content).empty()) << content.size() << " bytes";
}

TEST(ReadItem, EndTestComesRightAfterTheLastItem) {
    TempDir dir;
    dir.write("f.txt", "a\r\nb\r\n");
    TextReader in = TextReader::openForReading("f.txt");
    EXPECT_FALSE(in.atEnd());
    EXPECT_EQ(in.readItem(), "a");
    EXPECT_FALSE(in.atEnd());
    EXPECT_EQ(in.readItem(), "b");
    EXPECT_TRUE(in.atEnd());  // the line end was consumed with the item
    // Reading past the end has to throw, and what it throws carries both the cause and the file's
    // name. FAIL covers a read that returns normally.
    try {
        in.readItem();
        FAIL() << "read past the end";
    } catch (const FileFailure& f) {
        EXPECT_EQ(f.cause, FileCause::inputPastEnd);
        EXPECT_STREQ(causeText(f.cause), "Input past end of file");
        EXPECT_NE(f.where.find("f.txt"), std::string::npos);
    }
}

TEST(ReadItem, EmptyFileHasNothingToRead) {
    TempDir dir;
    dir.write("empty.txt", "");
    TextReader in = TextReader::openForReading("empty.txt");
    EXPECT_TRUE(in.atEnd());
    EXPECT_THROW(in.readItem(), FileFailure);
}

TEST(ReadItem, OneMegabyteLine) {
    std::string line(1 << 20, 'x');
    Items items = itemsOf(line + "\r\nend\r\n");
    // ASSERT stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], line);
    EXPECT_EQ(items[1], "end");
}

TEST(ReadItem, BinaryFileReadsToItsEnd) {
    // Every byte value, in a scrambled order, many times over.
    std::string content;
    // A fixed seed and unsigned arithmetic, which wraps around, give the same bytes on every run,
    // so a failure can be repeated.
    unsigned x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        unsigned char b = static_cast<unsigned char>(x >> 16);
        // Code 26 would end the text at its first occurrence and leave the rest unread, so 27
        // takes its place.
        content += static_cast<char>(b == 26 ? 27 : b);
    }
    Items items = itemsOf(content);
    size_t chars = 0;
    for (const auto& item : items) chars += item.size();
    EXPECT_GT(items.size(), 100u);
    // Line ends, commas and stray line feeds are not part of the items, so their total must come
    // out smaller than the file.
    EXPECT_LT(chars, content.size());
}

// ---- writing ----------------------------------------------------------------

std::string written(void (*write)(TextWriter&)) {
    TempDir dir;
    TextWriter out = TextWriter::openForWriting("out.txt");
    write(out);
    out.close();
    return dir.read("out.txt");
}

// Zones start at columns 1, 15, 29 and so on. "ab" leaves the column at 3, so 12 blanks lead to
// 15; seven such zones fill 98 columns.
TEST(TextWriter, ZonesEvery14ColumnsWithoutLimit) {
    std::string text = written([](TextWriter& out) {
        for (int i = 0; i < 7; ++i) out.printText("ab", PS::nextZone);
        out.printText("z", PS::lineEnd);
    });
    std::string expected;
    for (int i = 0; i < 7; ++i) expected += "ab" + std::string(12, ' ');
    EXPECT_EQ(text, expected + "z\r\n");  // "z" in column 99
}

// Fourteen characters leave the column at 15, itself the start of a zone. The move still goes on
// to the next one, which adds 14 blanks rather than none.
TEST(TextWriter, NextZoneFromAZoneStartMovesOn) {
    std::string text = written([](TextWriter& out) {
        out.printText(std::string(14, 'a'), PS::nextZone);  // ends at column 15 → 29
        out.printText("b", PS::lineEnd);
    });
    EXPECT_EQ(text, std::string(14, 'a') + std::string(14, ' ') + "b\r\n");
}

TEST(TextWriter, NoFitTestAndBlankLines) {
    std::string text = written([](TextWriter& out) {
        out.printText(std::string(75, 'x'), PS::stay);
        out.printText(std::string(10, 'y'), PS::stay);  // stays on the line past column 80
        out.printText("", PS::lineEnd);
        out.printText("", PS::lineEnd);  // a blank line
        out.printText("after", PS::nextZone);
        out.printText("z", PS::lineEnd);  // a line end resets the column to 1
    });
    // The 85 characters stay unbroken. "after" then starts at column 1 and ends with the column at
    // 6, so 9 blanks lead to column 15.
    EXPECT_EQ(text, std::string(75, 'x') + std::string(10, 'y') + "\r\n\r\nafter" + std::string(9, ' ') + "z\r\n");
}

// A number is followed by a blank, and one that is not negative has a blank in place of the sign.
// " 5 " and "-3 " take 6 columns, so 8 blanks lead from column 7 to 15.
TEST(TextWriter, NumbersInThePrintFormat) {
    std::string text = written([](TextWriter& out) {
        out.printNumber(5, PS::stay);
        out.printNumber(-3, PS::nextZone);
        out.printNumber(0, PS::stay);
        out.printNumber(123, PS::lineEnd);
    });
    EXPECT_EQ(text, " 5 -3 " + std::string(8, ' ') + " 0  123 \r\n");
}

TEST(TextWriter, OverwritesAnExistingFile) {
    TempDir dir;
    // The old content is longer than the new, so any of it left behind would show up in the
    // comparison.
    dir.write("out.txt", std::string(500, 'q'));
    TextWriter out = TextWriter::openForWriting("out.txt");
    out.printText("new", PS::lineEnd);
    out.close();
    EXPECT_EQ(dir.read("out.txt"), "new\r\n");
}

// ---- file names -------------------------------------------------------------

TEST(FileName, TypedNamesOnTheFileSystemAndBack) {
    // Copied at once, because later setlocale calls may overwrite the string the pointer leads to.
    std::string old = std::setlocale(LC_CTYPE, nullptr);
    // The same results are expected in both locales, so the conversion must not depend on the one
    // in force. A locale the system lacks is passed over.
    for (const char* locale : {"C", "C.UTF-8"}) {
        if (!std::setlocale(LC_CTYPE, locale)) continue;
        SCOPED_TRACE(locale);
        struct Case {
            std::string typed;  // code page 437
            std::string onDisk;
        } cases[] = {
            {"sheet.txt", "sheet.txt"},
            {"caf\x82.txt", "caf\u00e9.txt"},
            {"\x01\x7f\xc9\xe1", "\u263a\u2302\u2554\u00df"},  // shown as glyphs, named so
        };
        for (const Case& c : cases) {
            EXPECT_EQ(fileSystemName(c.typed), c.onDisk);
            EXPECT_EQ(consoleName(c.onDisk), c.typed);
        }
        // A file system name cannot hold a NUL, so there is no result. The explicit length keeps
        // the literal from ending at that NUL.
        EXPECT_EQ(fileSystemName(std::string("a\0b", 3)), std::nullopt);
        // no code page 437 character, or not UTF-8 text
        EXPECT_EQ(consoleName("\u2603 \xff\xc3.txt"), "? ??.txt");
        // an overlong form and a surrogate are no UTF-8: a '?' for each byte
        EXPECT_EQ(consoleName("\xc0\x80\xed\xa0\x80.txt"), "?????.txt");
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_CTYPE, old.c_str());
}

// ---- causes -----------------------------------------------------------------

TEST(FileCause, FromErrno) {
    struct Case { int err; FileCause cause; } cases[] = {
        {ENOENT, FileCause::fileNotFound},        {ENOTDIR, FileCause::pathNotFound},
        {EACCES, FileCause::permissionDenied},    {EPERM, FileCause::permissionDenied},
        {ENAMETOOLONG, FileCause::badFileName},   {EISDIR, FileCause::pathFileAccessError},
        {EROFS, FileCause::pathFileAccessError},  {ENOSPC, FileCause::diskFull},
        {EDQUOT, FileCause::diskFull},            {EIO, FileCause::deviceIoError},
    };
    for (auto c : cases) EXPECT_EQ(causeFromErrno(c.err), c.cause) << "errno " << c.err;
}

// Opens the file expecting a failure and returns its cause. If the opening succeeds, the test is
// marked failed and the cause returned is one that no caller here expects, so the caller's
// comparison fails as well.
FileCause openingCause(const std::string& name, bool forWriting) {
    try {
        if (forWriting)
            TextWriter::openForWriting(name);
        else
            TextReader::openForReading(name);
    } catch (const FileFailure& f) {
        EXPECT_NE(f.where.find(name), std::string::npos) << f.where;
        return f.cause;
    }
    ADD_FAILURE() << name << " opened";
    return FileCause::deviceIoError;
}

// A missing file and a missing folder both give ENOENT, yet different causes are expected, so
// errno alone cannot decide between them. "plain" is a file, so a path through it counts as a path
// not found.
TEST(FileCause, OpeningRealFiles) {
    TempDir dir;
    std::filesystem::create_directory("folder");
    dir.write("plain", "x");
    struct Case { const char* name; bool forWriting; FileCause cause; } cases[] = {
        {"missing.dat", false, FileCause::fileNotFound},
        {"folder/missing.dat", false, FileCause::fileNotFound},
        {"nofolder/skills.dat", false, FileCause::pathNotFound},
        {"nofolder/sheet.txt", true, FileCause::pathNotFound},
        {"plain/inside.txt", false, FileCause::pathNotFound},
        {"", false, FileCause::badFileName},
        {"", true, FileCause::badFileName},
        {"folder", false, FileCause::pathFileAccessError},
        {"folder", true, FileCause::pathFileAccessError},
    };
    for (auto c : cases) EXPECT_EQ(openingCause(c.name, c.forWriting), c.cause) << '"' << c.name << '"';
    // 5000 characters is beyond the length limit of usual file systems.
    EXPECT_EQ(openingCause(std::string(5000, 'n'), false), FileCause::badFileName);
}

// An unreadable file. Root reads every file, so as root the attempt is made in
// a child process that has given up root first.
TEST(FileCause, UnreadableFileIsPermissionDenied) {
    TempDir dir;
    dir.write("locked.dat", "x\r\n");
    chmod("locked.dat", 0);
    auto attempt = [] {
        // The group goes first, because without root the process could no longer change it. Status
        // 3 keeps a failure to give up root apart from a wrong cause, which ends with 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
        bool reading = openingCause("locked.dat", false) == FileCause::permissionDenied;
        bool writing = openingCause("locked.dat", true) == FileCause::permissionDenied;
        // Test failures recorded in the child do not reach the parent, so the exit status has to
        // carry the result.
        std::_Exit(reading && writing ? 0 : 1);
    };
    // The fast style runs the attempt directly after the fork, with the folder and the locked file
    // already in place, instead of starting the test program anew.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(attempt(), testing::ExitedWithCode(0), "");
}

TEST(FileCause, WritingToAFullDeviceIsDiskFull) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // Opening the device succeeds, and only writes to it fail, with ENOSPC. The opening therefore
    // stays outside the try.
    TextWriter out = TextWriter::openForWriting("/dev/full");
    try {
        // About a megabyte is written. The failure may come from one of these lines or only from
        // close, and the try covers both.
        for (int i = 0; i < 10000; ++i) out.printText(std::string(100, 'x'), PS::lineEnd);
        out.close();
        FAIL() << "the writes succeeded";
    } catch (const FileFailure& f) {
        EXPECT_EQ(f.cause, FileCause::diskFull);
        EXPECT_NE(f.where.find("/dev/full"), std::string::npos);
    }
}

}  // namespace
}  // namespace ashcomb
