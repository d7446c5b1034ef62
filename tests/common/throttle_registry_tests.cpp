#include "env_guard.h"
#include "test_dir.h"
#include "text_file.h"
#include "throttle_registry.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tvx;

namespace {

RegisteredThrottle Entry(long pid, const std::string& workDir)
{
    RegisteredThrottle t;
    t.Pid = pid;
    t.Started = 123456;
    t.OwnerPid = 77;
    t.OwnerStarted = 654321;
    t.DeviceIndex = 4;
    t.ComPort = 3;
    t.DrivenComPort = 9;
    t.WorkDir = workDir;
    return t;
}

} // namespace

TEST(ThrottleRegistry, EntriesRoundTripAndDamagedOnesAreIgnored)
{
    const RegisteredThrottle t = Entry(4711, "/home/lok/anlage");
    RegisteredThrottle read;
    ASSERT_TRUE(ParseRegistryEntry(FormatRegistryEntry(t), read));
    EXPECT_EQ(read, t);

    const std::string good = FormatRegistryEntry(t);
    const std::string afterStarted = good.substr(good.find('\n', good.find('\n') + 1));
    const std::string damaged[] = { "", "4711\r\n", good + "mehr\r\n", "0" + good.substr(4), "-4711" + good.substr(4),
        "47x1" + good.substr(4), FormatRegistryEntry(Entry(4711, "")), FormatRegistryEntry(Entry(1200000000, "/x")),
        "4711\r\n18446744073709551616" + afterStarted, "4711\r\n99999999999999999999" + afterStarted };
    for (const std::string& bytes : damaged) {
        RegisteredThrottle kept = t;
        EXPECT_FALSE(ParseRegistryEntry(bytes, kept)) << bytes;
        EXPECT_EQ(kept, t);
    }

    TestDir dir;
    ASSERT_TRUE(RegisterThrottle(dir.Path(), t));
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-12.run", FormatRegistryEntry(Entry(13, "/x")))); // wrong name
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-14.run", "kaputt\r\n"));
    const auto entries = ReadThrottleRegistry(dir.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], t);
    UnregisterThrottle(dir.Path(), t.Pid);
    EXPECT_TRUE(ReadThrottleRegistry(dir.Path()).empty());
    EXPECT_TRUE(ReadThrottleRegistry({}).empty()) << "no folder, no registry";
}

#ifndef _WIN32

namespace {

// A child running "sleep 60"; killed and reaped when the test ends.
class Sleeper {
public:
    Sleeper()
    {
        char name[] = "sleep";
        char seconds[] = "60";
        char* argv[] = { name, seconds, nullptr };
        if (posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0)
            pid_ = 0;
    }
    ~Sleeper() { End(); }
    long Pid() const { return pid_; }
    // True when it ended through a signal.
    bool End()
    {
        if (pid_ <= 0)
            return false;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return true;
    }
    // Waits for its end; the signal that ended it, 0 when it did not end so.
    int Reap()
    {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_)
            return 0;
        pid_ = 0;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t pid_ = 0;
};

} // namespace

TEST(ThrottleRegistry, OnlyLiveWindowsOfAnEndedTrelvoOfTheFolderAreOrphans)
{
    TestDir run;
    TestDir work;
    Sleeper orphan, ownedByUs, otherFolder, gone;
    ASSERT_GT(orphan.Pid(), 0);
    auto live = [&](long pid, long owner, const std::filesystem::path& folder) {
        RegisteredThrottle t = Entry(pid, RegistryWorkDir(folder).string());
        EXPECT_TRUE(ProcessStartTime(pid, t.Started)) << pid;
        t.OwnerPid = owner;
        t.OwnerStarted = 0;
        if (owner == OwnProcessId()) {
            EXPECT_TRUE(ProcessStartTime(owner, t.OwnerStarted));
        }
        EXPECT_TRUE(RegisterThrottle(run.Path(), t));
        return t;
    };
    const RegisteredThrottle a = live(orphan.Pid(), 0, work.Path());
    live(ownedByUs.Pid(), OwnProcessId(), work.Path());
    live(otherFolder.Pid(), 0, run.Path());
    live(gone.Pid(), 0, work.Path());
    gone.End();
    // Our own number, recorded with another start time: a reused number.
    RegisteredThrottle reused = Entry(OwnProcessId(), RegistryWorkDir(work.Path()).string());
    reused.OwnerPid = 0;
    ASSERT_TRUE(RegisterThrottle(run.Path(), reused));

    const auto orphans = OrphanedThrottles(run.Path(), work.Path(), "sleep");
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0], a);
    EXPECT_EQ(ReadThrottleRegistry(run.Path()).size(), 3u) << "the ended one and the reused number are dropped";
    EXPECT_FALSE(AskThrottleToEnd(reused, "")) << "never signalled";

    // The program must be the recorded one as well.
    EXPECT_TRUE(OrphanedThrottles(run.Path(), work.Path(), "trelvi").empty());
    EXPECT_FALSE(AskThrottleToEnd(a, "trelvi"));

    EXPECT_TRUE(AskThrottleToEnd(a, "sleep"));
    EXPECT_EQ(orphan.Reap(), SIGTERM);
    EXPECT_FALSE(IsSameProcess(a.Pid, a.Started, "sleep"));
    EXPECT_FALSE(KillThrottle(a, "sleep")) << "an ended process is left alone";
}

TEST(ThrottleRegistry, TheRunFolderIsPrivate)
{
    TestDir dir;
    EnvGuard env("TRELVO_RUN_DIR", (dir / "run").string());
    EXPECT_EQ(ThrottleRegistryFolder(), dir / "run");
    struct stat st { };
    ASSERT_EQ(stat((dir / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Writable by others, or a link: no registry rather than a shared one.
    chmod((dir / "run").c_str(), 0777);
    EXPECT_TRUE(ThrottleRegistryFolder().empty());
    std::filesystem::create_symlink(dir.Path(), dir / "link");
    env.Set("TRELVO_RUN_DIR", (dir / "link").string());
    EXPECT_TRUE(ThrottleRegistryFolder().empty());
}

#endif
