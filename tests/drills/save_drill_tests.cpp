// Saving a vehicle file, "Trelvo.ini" or a names file when the process is
// killed at a random moment, and when the disk is full: the file is always
// the old or the new whole file, and a save that cannot finish says so.
#include "save_drill_contents.h"
#include "test_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tvx::drill {
namespace {

const SavedFile AllFiles[] = { SavedFile::Vehicles, SavedFile::Settings, SavedFile::Names };

std::string Bytes(const std::filesystem::path& file)
{
    std::string bytes;
    ReadFileBytes(file, bytes);
    return bytes;
}

// The two versions of a file as the save functions write them.
struct Versions {
    std::string Old, New;
};

Versions VersionsOf(SavedFile kind, const TestDir& dir)
{
    const std::filesystem::path file = dir / "reference";
    Versions v;
    EXPECT_TRUE(SaveVersion(kind, file, 0));
    v.Old = Bytes(file);
    EXPECT_TRUE(SaveVersion(kind, file, 1));
    v.New = Bytes(file);
    std::filesystem::remove(file);
    EXPECT_NE(v.Old, v.New);
    EXPECT_LT(v.Old.size(), v.New.size());
    return v;
}

std::size_t FilesIn(const std::filesystem::path& dir)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++count;
    return count;
}

TEST(SaveDrill, KilledWhileSavingLeavesTheOldOrTheNewWholeFile)
{
    constexpr int Kills = 30; // per file
    std::mt19937 random(20261214);
    for (SavedFile kind : AllFiles) {
        SCOPED_TRACE(SavedFileName(kind));
        TestDir dir;
        const Versions versions = VersionsOf(kind, dir);
        const std::filesystem::path file = dir / SavedFileName(kind);
        ASSERT_TRUE(SaveVersion(kind, file, 0));
        int seenOld = 0, seenNew = 0;
        for (int i = 0; i < Kills; ++i) {
            int out[2];
            ASSERT_EQ(pipe(out), 0);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                dup2(out[1], STDOUT_FILENO);
                close(out[0]);
                close(out[1]);
                execl(SAVE_LOOPER, SAVE_LOOPER, SavedFileName(kind), file.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            close(out[1]);
            // After one to three finished saves, at a random moment of the
            // next ones (a save takes a few milliseconds).
            const int saves = 1 + static_cast<int>(random() % 3);
            char done[3];
            int got = 0;
            while (got < saves) {
                const ssize_t n = read(out[0], done, static_cast<std::size_t>(saves - got));
                if (n <= 0)
                    break;
                got += static_cast<int>(n);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
            kill(pid, SIGKILL);
            close(out[0]);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the looper ended by itself: a save failed";
            const std::string now = Bytes(file);
            ASSERT_TRUE(now == versions.Old || now == versions.New)
                << "kill " << i << ": a file of " << now.size() << " bytes that is neither version";
            (now == versions.Old ? seenOld : seenNew)++;
        }
        // Temporary files of killed saves are taken over by the next save,
        // never piled up: at most one is left beside the file.
        EXPECT_LE(FilesIn(dir.Path()), 2u);
        // Both outcomes happen, or the kills did not hit the saves at all.
        EXPECT_GT(seenOld, 0);
        EXPECT_GT(seenNew, 0);
        std::printf("%s: %d kills left the old file, %d the new one\n", SavedFileName(kind), seenOld, seenNew);
    }
}

// A small file system of its own, mounted for the test; unmounted after.
class FullDiskDrill : public ::testing::Test {
protected:
    void Mount(const char* options)
    {
        Unmount();
        if (mount("tvxdrill", dir_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
            GTEST_SKIP() << "mounting a small tmpfs is not allowed here (" << std::strerror(errno)
                         << "); the full-disk drill needs root";
        }
        mounted_ = true;
    }
    void Unmount()
    {
        if (mounted_)
            umount2(dir_.Path().c_str(), MNT_DETACH);
        mounted_ = false;
    }
    void TearDown() override { Unmount(); }

    // Fills what room is left with one file.
    void Fill()
    {
        const int fd = open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) { }
        close(fd);
    }
    // Uses up the file system's last free inodes.
    void UseUpInodes()
    {
        for (int i = 0; i < 100000; ++i) {
            const int fd = open((dir_ / ("i" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0600);
            if (fd < 0)
                break;
            close(fd);
        }
    }

    TestDir dir_;
    TestDir scratch; // off the small file system
    bool mounted_ = false;
};

TEST_F(FullDiskDrill, ASaveOnAFullDiskFailsAndKeepsTheOldFile)
{
    struct Case {
        const char* what;
        const char* options;
        bool inodes; // no room for another file either, not only for bytes
    };
    const Case cases[] = {
        { "no free blocks", "size=256k,mode=0755", false },
        { "no free inodes", "size=1m,nr_inodes=8,mode=0755", true },
    };
    for (const Case& c : cases) {
        for (SavedFile kind : AllFiles) {
            SCOPED_TRACE(std::string(c.what) + ", " + SavedFileName(kind));
            Mount(c.options);
            if (IsSkipped())
                return;
            const std::filesystem::path file = dir_ / SavedFileName(kind);
            ASSERT_TRUE(SaveVersion(kind, file, 0));
            const std::string old = Bytes(file);
            if (c.inodes) {
                // The filler file first, while there is still an inode for it.
                const int fd = open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
                ASSERT_GE(fd, 0);
                close(fd);
                UseUpInodes();
            }
            Fill();
            const std::size_t files = FilesIn(dir_.Path());

            // A file that still fits the room it already takes may be
            // rewritten in place; anything else fails and says so.
            const bool saved = SaveVersion(kind, file, 1);
            const std::string now = Bytes(file);
            if (saved)
                EXPECT_TRUE(now == VersionsOf(kind, scratch).New) << "saved, so the new file is whole";
            else
                EXPECT_TRUE(now == old) << "the failure is reported and the old file stays whole";
            EXPECT_TRUE(saved == false || c.inodes) << "no room for the bytes, yet it says it saved";
            EXPECT_EQ(FilesIn(dir_.Path()), files) << "no temporary file is left";

            // Room again: the save goes through.
            std::filesystem::remove(dir_ / "filler");
            for (int i = 0; i < 8; ++i)
                std::filesystem::remove(dir_ / ("i" + std::to_string(i)));
            EXPECT_TRUE(SaveVersion(kind, file, 1));
            EXPECT_TRUE(Bytes(file) != old);
            Unmount();
        }
    }
}

} // namespace
} // namespace tvx::drill
