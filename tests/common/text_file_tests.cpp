#include "test_dir.h"
#include "text_file.h"

#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

using namespace tvx;

TEST(TextFile, SplitsAtEveryKindOfLineEnd)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitLines(""), V {});
    EXPECT_EQ(SplitLines("a\r\nb\r\n"), (V { "a", "b" }));
    EXPECT_EQ(SplitLines("a\rb\nc"), (V { "a", "b", "c" }));
    EXPECT_EQ(SplitLines("\r\n\r\n"), (V { "", "" }));
    EXPECT_EQ(SplitLines("a\n\rb"), (V { "a", "", "b" })) << "LF then CR is two line ends";
    EXPECT_EQ(SplitLines("a\r"), V { "a" });
    EXPECT_EQ(SplitLines("a\r\r\nb"), (V { "a", "", "b" }));
    EXPECT_EQ(SplitLines("\n"), V { "" });
    EXPECT_EQ(JoinCrLf({ "x", "" }), "x\r\n\r\n");
}

TEST(TextFile, IntegerLines)
{
    struct Case {
        const char* line;
        int value;
    };
    const Case cases[] = { { "12", 12 }, { "12 ", 12 }, { " \t7x", 7 }, { "-4", -4 }, { "+5", 5 }, { "", 0 },
        { "abc", 0 }, { "- 3", 0 }, { "99999999999999", 2147483647 } };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntegerLine(c.line), c.value) << '"' << c.line << '"';
}

// A save replaces the file by renaming: the other names of the old file
// (hard links) keep the old contents instead of being written through.
TEST(TextFile, ASaveSplitsAHardLink)
{
    TestDir dir;
    ASSERT_TRUE(WriteFileAtomically(dir / "Loks.tfz", "old\r\n"));
    std::filesystem::create_hard_link(dir / "Loks.tfz", dir / "Kopie.tfz");

    ASSERT_TRUE(WriteFileAtomically(dir / "Loks.tfz", "new\r\n"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir / "Loks.tfz", bytes));
    EXPECT_EQ(bytes, "new\r\n");
    ASSERT_TRUE(ReadFileBytes(dir / "Kopie.tfz", bytes));
    EXPECT_EQ(bytes, "old\r\n");
}

TEST(TextFile, WritingThroughALinkReplacesTheLinkedFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege ordinary Windows users lack; this C++ library makes none there";
#endif
    TestDir dir;
    std::filesystem::create_directory(dir / "elsewhere");
    ASSERT_TRUE(WriteFileAtomically(dir / "elsewhere" / "Loks.tfz", "old\r\n"));
    std::filesystem::create_symlink(dir / "elsewhere" / "Loks.tfz", dir / "Loks.tfz");

    ASSERT_TRUE(WriteFileAtomically(dir / "Loks.tfz", "new\r\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Loks.tfz"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir / "elsewhere" / "Loks.tfz", bytes));
    EXPECT_EQ(bytes, "new\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "elsewhere"), {}), 1)
        << "no temporary left beside the linked file";
}

namespace {

[[maybe_unused]] std::string Slurp(const std::filesystem::path& p)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(p, bytes)) << p;
    return bytes;
}

} // namespace

TEST(TextFile, ReadsOnlyTheLinesItNeeds)
{
    TestDir dir;
    using V = std::vector<std::string>;
    // CR of a CR LF as the last byte of the first 64 KiB read, LF as the first of the next.
    const std::string chunkEdge = std::string(65535, 'x') + "\r\ny";
    const struct {
        std::string bytes;
        std::size_t maxLines;
    } cases[] = { { "a\r\nb\rc\nd", 100 }, { "a\r\nb\r\nc\r\n", 2 }, { "a\r\nb\r\n", 2 }, { "", 5 }, { "\r\n\r\n", 5 },
        { "a\r", 1 }, { chunkEdge, 9 }, { "x\r\n", 0 } };
    for (const auto& c : cases) {
        Spit(dir / "f.txt", c.bytes);
        V expected = SplitLines(c.bytes);
        if (expected.size() > c.maxLines)
            expected.resize(c.maxLines);
        V lines { "stale" };
        ASSERT_TRUE(ReadTextLines(dir / "f.txt", lines, c.maxLines));
        EXPECT_EQ(lines, expected) << c.bytes.substr(0, 20) << " max " << c.maxLines;
    }
    // A CR LF split between two reads is one line end.
    Spit(dir / "f.txt", chunkEdge);
    V lines;
    ASSERT_TRUE(ReadTextLines(dir / "f.txt", lines, 9));
    EXPECT_EQ(lines, (V { std::string(65535, 'x'), "y" }));
}

TEST(TextFile, FilesOfAnySizeCostBoundedMemory)
{
    TestDir dir;
    // A short head, then a hole of 1 GiB (sparse, takes no disk): only the head is read.
    {
        std::ofstream(dir / "big.tfz", std::ios::binary) << "eins\r\nzwei\r\n";
        std::filesystem::resize_file(dir / "big.tfz", (1ull << 30));
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(dir / "big.tfz", lines, 2));
    EXPECT_EQ(lines, (std::vector<std::string> { "eins", "zwei" }));

    // Needed lines larger than any real file: a damaged file that cannot be opened.
    std::filesystem::resize_file(dir / "big.tfz", MaxTextFileBytes + 13);
    lines = { "bleibt" };
    EXPECT_FALSE(ReadTextLines(dir / "big.tfz", lines, 3));
    EXPECT_EQ(lines, std::vector<std::string> { "bleibt" });
    std::string bytes = "bleibt";
    EXPECT_FALSE(ReadFileBytes(dir / "big.tfz", bytes));

    // Exactly at the bound still reads.
    std::filesystem::resize_file(dir / "big.tfz", 0);
    Spit(dir / "big.tfz", std::string(MaxTextFileBytes, 'n'));
    ASSERT_TRUE(ReadTextLines(dir / "big.tfz", lines, 3));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), MaxTextFileBytes);
}

// POSIX only: rights, owners, the immutable attribute and named pipes (Windows: text_file_platform_tests.cpp).
#ifndef _WIN32

namespace {

// Root writes files whatever their permission bits say; the immutable
// attribute holds against root too, so the refusals are tested with it there.
class Immutable {
public:
    explicit Immutable(std::filesystem::path p)
        : path_(std::move(p))
    {
        set_ = Set(true);
    }
    ~Immutable()
    {
        if (set_)
            Set(false);
    }
    bool IsSet() const { return set_; }

private:
    bool Set(bool on)
    {
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return ok;
    }
    std::filesystem::path path_;
    bool set_ = false;
};

mode_t ModeOf(const std::filesystem::path& p)
{
    struct stat st { };
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(TextFile, SpecialFilesAreRefusedWithoutBlocking)
{
    TestDir dir;
    ASSERT_EQ(mkfifo((dir / "Trelvo.ini").c_str(), 0644), 0);
    for (const std::filesystem::path& p : { dir / "Trelvo.ini", std::filesystem::path("/dev/zero"), dir.Path() }) {
        std::vector<std::string> lines { "bleibt" };
        EXPECT_FALSE(ReadTextLines(p, lines, 51)) << p;
        EXPECT_EQ(lines, std::vector<std::string> { "bleibt" });
        std::string bytes;
        EXPECT_FALSE(ReadFileBytes(p, bytes)) << p;
    }
}

TEST(TextFile, SavingKeepsThePermissionBits)
{
    TestDir dir;
    for (const mode_t mode : { 0600, 0640, 0664, 0755 }) {
        const auto file = dir / "Loks.tfz";
        Spit(file, "alt\r\n");
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
        EXPECT_EQ(Slurp(file), "neu\r\n");
        EXPECT_EQ(ModeOf(file), mode) << std::oct << mode;
    }
    if (geteuid() == 0) { // only root can hand a file to another user
        const auto file = dir / "fremd.tfz";
        Spit(file, "alt\r\n");
        ASSERT_EQ(chown(file.c_str(), 4321, 4321), 0);
        ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
        struct stat st { };
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
}

TEST(TextFile, AFileTheUserMayNotWriteIsNotReplaced)
{
    TestDir dir;
    const auto file = dir / "Loks.tfz";
    Spit(file, "alt\r\n");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    if (geteuid() == 0) {
        // Root may write a 0444 file, so a save does too, keeping the bits.
        ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
        EXPECT_EQ(Slurp(file), "neu\r\n");
        EXPECT_EQ(ModeOf(file), 0444u);
        Immutable lock(file);
        if (!lock.IsSet())
            GTEST_SKIP() << "no immutable attribute on this file system";
        EXPECT_FALSE(WriteFileAtomically(file, "anders\r\n"));
        EXPECT_EQ(Slurp(file), "neu\r\n");
    } else {
        EXPECT_FALSE(WriteFileAtomically(file, "neu\r\n"));
        EXPECT_EQ(Slurp(file), "alt\r\n");
    }
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(TextFile, SavesWhereNoTemporaryFileCanBeMade)
{
    TestDir dir;
    const auto file = dir / "Loks.tfz";
    const auto longName = dir / (std::string(251, 'L') + ".tfz"); // 255 bytes, the most a name may have
    Spit(file, "alt, etwas laenger\r\n");
    ASSERT_TRUE(WriteFileAtomically(longName, "lang\r\n"));
    EXPECT_EQ(Slurp(longName), "lang\r\n");

    // The temporary file's place taken by a folder: written in place.
    std::filesystem::create_directory(SaveTemporaryPath(file));
    ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
    EXPECT_EQ(Slurp(file), "neu\r\n");
    std::filesystem::remove(SaveTemporaryPath(file));

    // A folder the user may not write, holding a file the user may write.
    Immutable frozen(dir.Path());
    if (geteuid() != 0)
        ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    else if (!frozen.IsSet())
        GTEST_SKIP() << "no immutable attribute on this file system";
    ASSERT_TRUE(WriteFileAtomically(file, "im Ordner\r\n"));
    EXPECT_EQ(Slurp(file), "im Ordner\r\n");
    EXPECT_FALSE(WriteFileAtomically(dir / "neu.tfz", "x")) << "a new file needs the folder";
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(TextFile, LeftoversOfInterruptedSavesAreRemoved)
{
    TestDir dir;
    const auto file = dir / "Loks.tfz";
    Spit(file, "alt\r\n");
    Spit(dir / "anderes.txt", "fremd\r\n");
    // What killed saves leave: their temporary files, one read-only too.
    const auto stem = SaveTemporaryPath(file).filename().string().substr(0, 12);
    Spit(SaveTemporaryPath(file), "halb");
    chmod(SaveTemporaryPath(file).c_str(), 0400);
    Spit(dir / (stem + "-00000000abcd.tmp"), "halb");
    ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
    EXPECT_EQ(Slurp(file), "neu\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);

    // A link in a temporary file's place is neither followed nor removed.
    std::filesystem::create_symlink(dir / "anderes.txt", SaveTemporaryPath(file));
    ASSERT_TRUE(WriteFileAtomically(file, "wieder\r\n"));
    EXPECT_EQ(Slurp(file), "wieder\r\n");
    EXPECT_EQ(Slurp(dir / "anderes.txt"), "fremd\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 3u);
}

TEST(TextFile, APlantedTemporaryFileIsNeverUsed)
{
    // Someone in a shared folder creates the predictable name first, open
    // for writing, hoping the save writes into it.
    TestDir dir;
    const auto file = dir / "Trelvo.ini";
    Spit(file, "alt\r\n");
    const auto planted = SaveTemporaryPath(file);
    const int fd = open(planted.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0666);
    if (geteuid() == 0) {
        ASSERT_EQ(fchown(fd, 4321, 4321), 0); // another user's file, as in a sticky /tmp
    }
    struct stat plantedStat { };
    ASSERT_EQ(fstat(fd, &plantedStat), 0);

    ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
    struct stat saved { };
    ASSERT_EQ(stat(file.c_str(), &saved), 0);
    EXPECT_NE(saved.st_ino, plantedStat.st_ino);
    ASSERT_EQ(pwrite(fd, "boese\r\n", 7, 0), 7);
    close(fd);
    EXPECT_EQ(Slurp(file), "neu\r\n");
}

TEST(TextFile, ASaveReplacesOnlyPlainFiles)
{
    TestDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(dir / "ordner");
    std::filesystem::create_symlink("pipe", dir / "Trelvo.ini");
    std::filesystem::create_symlink(dir / "ordner", dir / "Loks.tfz");
    std::vector<std::filesystem::path> refused { dir / "pipe", dir / "Trelvo.ini", dir / "ordner", dir / "Loks.tfz" };
    if (geteuid() == 0) {
        // A device node with the numbers of /dev/null, and a link to it.
        ASSERT_EQ(mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        std::filesystem::create_symlink(dir / "null", dir / "Fahrzeuge.tfz");
        refused.push_back(dir / "null");
        refused.push_back(dir / "Fahrzeuge.tfz");
    }
    const std::size_t entries = EntriesIn(dir.Path());
    for (const auto& p : refused) {
        EXPECT_FALSE(WriteFileAtomically(p, "neu\r\n")) << p;
        EXPECT_EQ(EntriesIn(dir.Path()), entries) << p;
    }
    struct stat st { };
    ASSERT_EQ(lstat((dir / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Trelvo.ini"));
    if (geteuid() == 0) {
        ASSERT_EQ(lstat((dir / "null").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST(TextFile, ADanglingLinkKeepsItsPlaceAndGetsItsFile)
{
    TestDir dir;
    std::filesystem::create_directory(dir / "daten");
    // Relative, through a second link; the file does not exist yet.
    std::filesystem::create_symlink("daten/zwischen.ini", dir / "Trelvo.ini");
    std::filesystem::create_symlink("echt.ini", dir / "daten" / "zwischen.ini");
    ASSERT_TRUE(WriteFileAtomically(dir / "Trelvo.ini", "neu\r\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Trelvo.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "daten" / "zwischen.ini"));
    EXPECT_EQ(Slurp(dir / "daten" / "echt.ini"), "neu\r\n");
    EXPECT_EQ(EntriesIn(dir / "daten"), 2u);

    // A link into a folder that does not exist, and a loop: refused.
    std::filesystem::create_symlink("fehlt/x.ini", dir / "weg.ini");
    EXPECT_FALSE(WriteFileAtomically(dir / "weg.ini", "x"));
    std::filesystem::create_symlink("kreis2", dir / "kreis1");
    std::filesystem::create_symlink("kreis1", dir / "kreis2");
    EXPECT_FALSE(WriteFileAtomically(dir / "kreis1", "x"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "kreis1"));
}

TEST(TextFile, AnotherUsersLinkInASharedFolderIsFollowedOnlyWhereTheKernelWould)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user can only be made as root";
    constexpr uid_t Other = 4321;
    TestDir dir;
    const auto own = dir / "eigen"; // the user's own folder, which the links aim at
    std::filesystem::create_directory(own);
    const struct {
        const char* What;
        mode_t FolderMode;
        uid_t FolderOwner;
        uid_t LinkOwner;
        bool Followed;
    } cases[] = {
        { "another user's link in a sticky world-writable folder", 01777, 0, Other, false },
        { "the same link in a folder without the sticky bit", 0777, 0, Other, true },
        { "the same link in a sticky folder only its group may write", 01775, 0, Other, true },
        { "the link of the folder's owner", 01777, Other, Other, true },
        { "the user's own link", 01777, 0, 0, true },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto shared = dir / ("geteilt" + std::to_string(++n));
        std::filesystem::create_directory(shared);
        ASSERT_EQ(chown(shared.c_str(), c.FolderOwner, 0), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.FolderMode), 0);
        const auto existing = own / ("bashrc" + std::to_string(n));
        const auto missing = own / ("neu" + std::to_string(n));
        Spit(existing, "alt\r\n");
        for (const auto& [name, aim] : { std::pair { "Trelvo.ini", existing }, std::pair { "Loks.tfz", missing } }) {
            std::filesystem::create_symlink(aim, shared / name);
            ASSERT_EQ(lchown((shared / name).c_str(), c.LinkOwner, c.LinkOwner), 0);
        }
        // A folder on the way, reached through the link of another user.
        std::filesystem::create_directory_symlink(own, shared / "ordner");
        ASSERT_EQ(lchown((shared / "ordner").c_str(), c.LinkOwner, c.LinkOwner), 0);
        const std::size_t ownEntries = EntriesIn(own);

        EXPECT_EQ(WriteFileAtomically(shared / "Trelvo.ini", "neu\r\n"), c.Followed);
        EXPECT_EQ(WriteFileAtomically(shared / "Loks.tfz", "neu\r\n"), c.Followed);
        EXPECT_EQ(WriteFileAtomically(shared / "ordner" / existing.filename(), "neu\r\n"), c.Followed);
        // A link of our own that leads on through theirs.
        std::filesystem::create_symlink(shared / "Trelvo.ini", dir / "weiter.ini");
        EXPECT_EQ(WriteFileAtomically(dir / "weiter.ini", "neu\r\n"), c.Followed);
        std::filesystem::remove(dir / "weiter.ini");

        EXPECT_EQ(Slurp(existing), c.Followed ? "neu\r\n" : "alt\r\n");
        EXPECT_EQ(EntriesIn(own), ownEntries + (c.Followed ? 1 : 0)) << "the missing file made, and nothing else";
        EXPECT_TRUE(std::filesystem::is_symlink(shared / "Trelvo.ini"));
        EXPECT_TRUE(std::filesystem::is_symlink(shared / "Loks.tfz"));
        EXPECT_EQ(EntriesIn(shared), 3u) << "no temporary file left in the shared folder";
    }
}

#endif
