/*
 * Tests the throttle registry. Each record is formatted and parsed as CRLF text lines and stored
 * as one file per process id in a run folder. A file is read back only when it is a plain, small,
 * correctly named file of the current user. FindAbandonedThrottles splits the records of this
 * host, boot and work folder whose owner has gone into those still running the expected program
 * and those that have ended. AskThrottleToEnd and KillThrottle act only after the id, the start
 * time and the program file all match. The run-folder tests check which folder the environment
 * selects and that a folder others could write is refused.
 */
#include "env_guard.h"
#include "test_dir.h"
#include "text_file.h"
#include "throttle_registry.h"
#include "throttle_registry_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <cwctype>
#else
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tvx;

namespace {

// Sets every field to a value other than its default, so a round trip that dropped or swapped any
// field fails the equality check. The driven port 9999 is the widest port the parser accepts,
// since a port of 10000 is rejected below.
RegisteredThrottle Entry(long pid, const std::string& workDir)
{
    RegisteredThrottle t;
    t.Pid = pid;
    t.Started = 123456;
    t.OwnerPid = 77;
    t.OwnerStarted = 654321;
    t.Host = "anlage";
    t.BootId = "5f0c7b1e-0000-4000-8000-000000000001";
    t.DeviceIndex = 4;
    t.ComPort = 3;
    t.Driven = { { 4, 3 }, { 9, 9 }, { 16, 9999 } };
    t.WorkDir = workDir;
    return t;
}

} // namespace

TEST(ThrottleRegistry, EntriesRoundTripAndDamagedOnesAreIgnored)
{
    const RegisteredThrottle t = Entry(4711, "/home/lok/anlage");
    const std::string good = FormatRegistryEntry(t);
    RegisteredThrottle read;
    ASSERT_TRUE(ParseRegistryEntry(good, read));
    EXPECT_EQ(read, t);
    // An empty Driven list must also survive the round trip, so the parser has to accept an empty
    // ports line.
    RegisteredThrottle nothingDriven = Entry(4711, "/x");
    nothingDriven.Driven.clear();
    ASSERT_TRUE(ParseRegistryEntry(FormatRegistryEntry(nothingDriven), read));
    EXPECT_EQ(read, nothingDriven);

    // Line n of the good entry replaced by text.
    const auto with = [&good](std::size_t n, const std::string& text) {
        std::vector<std::string> lines = SplitLines(good);
        lines[n] = text;
        return JoinCrLf(lines);
    };
    // Each input differs from the good entry in one way: nothing at all, a lone line, extra
    // trailing text, a wrong header, an id that is zero, negative, non-numeric or too large, a
    // start time of 2^64 or more, an out-of-range index or port, a malformed port list (missing
    // colon, port 0, index 17, double space), an empty last line, or an 8 MB last line.
    const std::string damaged[]
        = { "", "4711\r\n", good + "mehr\r\n", with(0, "trelvo-run 1"), with(1, "0"), with(1, "-4711"), with(1, "47x1"),
              with(1, "1200000000"), with(2, "18446744073709551616"), with(2, "99999999999999999999"), with(7, "17"),
              with(8, "10000"), with(9, "4:3 9"), with(9, "4:0"), with(9, "17:3"), with(9, "4:3  9:9"), with(10, ""),
              // A line of megabytes costs no more than a short damaged entry.
              with(10, std::string(8u << 20, 'x')) };
    for (const std::string& bytes : damaged) {
        // A failed parse must leave the output record untouched, so each case starts from a copy
        // of t and compares against t afterwards.
        RegisteredThrottle kept = t;
        EXPECT_FALSE(ParseRegistryEntry(bytes, kept)) << bytes.substr(0, 200);
        EXPECT_EQ(kept, t);
    }

    std::vector<DrivenPort> ports;
    for (const DrivenPort p : { DrivenPort { 2, 3 }, DrivenPort { 2, 0 }, DrivenPort { 9, 9 }, DrivenPort { 2, 3 } })
        AddDrivenPort(ports, p);
    // Of the four inputs only {2,3} and {9,9} remain, in first-seen order. The {2,0} entry and the
    // repeated {2,3} are dropped.
    EXPECT_EQ(ports, (std::vector<DrivenPort> { { 2, 3 }, { 9, 9 } }));
}

#ifndef _WIN32

namespace {

// A child running "sleep 60"; killed and reaped when the test ends.
class Sleeper {
public:
    // posix_spawnp takes the program from the argument and always passes argv "sleep 60", so a
    // copy under another path still runs as sleep. pid_ stays 0 when spawning fails, which callers
    // check through Pid().
    explicit Sleeper(const char* program = "sleep")
    {
        char name[] = "sleep";
        char seconds[] = "60";
        char* argv[] = { name, seconds, nullptr };
        if (posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0)
            pid_ = 0;
    }
    ~Sleeper() { End(); }
    long Pid() const { return pid_; }
    void End()
    {
        if (pid_ <= 0)
            return;
        // SIGKILL and then waitpid, so no zombie is left behind. Clearing pid_ turns a second End,
        // or the one in the destructor, into a no-op.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    // Waits for its end; the signal that ended it, 0 when it did not end so.
    int Reap()
    {
        int status = 0;
        // Returns 0 without waiting when the child has already been ended. After a successful wait
        // pid_ is cleared, so the destructor never signals an id that may have been reused.
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_)
            return 0;
        pid_ = 0;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t pid_ = 0;
};

std::filesystem::path SleepProgram()
{
    // Asks ProcessProgram about a short-lived Sleeper. The temporary is killed and reaped at the
    // end of the return expression, and an empty result means the spawn or the lookup failed.
    return ProcessProgram(Sleeper().Pid());
}

} // namespace

TEST(ThrottleRegistry, RecordsAreReadOnlyFromPlainSmallFilesOfOurOwn)
{
    // Only the record written by RegisterThrottle may count. Every other file is skipped: one
    // whose name gives 12 while it holds 13, unparsable text, an 8 MB record, and a symlink to the
    // good record.
    TestDir dir;
    const RegisteredThrottle t = Entry(4711, "/x");
    ASSERT_TRUE(RegisterThrottle(dir.Path(), t));
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-12.run", FormatRegistryEntry(Entry(13, "/x")))); // wrong name
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-14.run", "kaputt\r\n"));
    // An 8 MB record is refused without being read whole.
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-15.run", FormatRegistryEntry(Entry(15, std::string(8u << 20, 'x')))));
    std::filesystem::create_symlink(dir / "trelvi-4711.run", dir / "trelvi-16.run");
    const auto entries = ReadThrottleRegistry(dir.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], t);
    // As root the test can hand a valid record to uid 1, and the registry must then still hold
    // only the first record.
    if (geteuid() == 0) {
        RegisteredThrottle other = Entry(17, "/x");
        ASSERT_TRUE(RegisterThrottle(dir.Path(), other));
        ASSERT_EQ(chown((dir / "trelvi-17.run").c_str(), 1, 1), 0);
        EXPECT_EQ(ReadThrottleRegistry(dir.Path()).size(), 1u) << "another user's record is not ours to act on";
    }
    // Removing the file by pid empties the registry. An empty folder path gives an empty result
    // instead of reading the current directory.
    UnregisterThrottle(dir.Path(), t.Pid);
    EXPECT_EQ(ReadThrottleRegistry(dir.Path()).size(), 0u);
    EXPECT_TRUE(ReadThrottleRegistry({}).empty()) << "no folder, no registry";
}

TEST(ThrottleRegistry, AnEndedTrelvoLeavesItsRunningAndItsEndedWindowsToTheNextOne)
{
    TestDir run;
    TestDir work;
    const std::filesystem::path sleep = SleepProgram();
    ASSERT_FALSE(sleep.empty());
    Sleeper orphan, ownedByUs, otherFolder, otherHost, gone;
    ASSERT_GT(orphan.Pid(), 0);
    const RegisteredThrottle us = OwnedRecord();
    const std::string folder = RegistryWorkDir(work.Path()).string();
    // Gives each record this host's name, this boot id and the child's real start time. A record
    // owned by someone live copies the owner id and start time of OwnedRecord(); any other record
    // gets zeros there.
    auto record = [&](long pid, bool ownedBySomeoneLive, const std::string& workDir) {
        RegisteredThrottle t = Entry(pid, workDir);
        t.Host = us.Host;
        t.BootId = us.BootId;
        EXPECT_TRUE(ProcessStartTime(pid, t.Started)) << pid;
        t.OwnerPid = ownedBySomeoneLive ? us.OwnerPid : 0;
        t.OwnerStarted = ownedBySomeoneLive ? us.OwnerStarted : 0;
        EXPECT_TRUE(RegisterThrottle(run.Path(), t));
        return t;
    };
    const RegisteredThrottle running = record(orphan.Pid(), false, folder);
    record(ownedByUs.Pid(), true, folder);
    record(otherFolder.Pid(), false, run.Path().string());
    // Registering the same pid again overwrites its file, so this record finally differs only in
    // its host. The total of seven checked below depends on that overwrite.
    RegisteredThrottle elsewhere = record(otherHost.Pid(), false, folder);
    elsewhere.Host = "nachbar";
    ASSERT_TRUE(RegisterThrottle(run.Path(), elsewhere));
    const RegisteredThrottle ended = record(gone.Pid(), false, folder);
    // Ended only after it was registered, so the recorded id and start time no longer name a live
    // process.
    gone.End();
    // Our own number, recorded with another start time: a reused number, ended.
    RegisteredThrottle reused = Entry(OwnProcessId(), folder);
    reused.Host = us.Host;
    reused.BootId = us.BootId;
    reused.OwnerPid = 0;
    ASSERT_TRUE(RegisterThrottle(run.Path(), reused));
    // Recorded before a reboot: whatever runs under its number now, it ended.
    Sleeper rebooted;
    RegisteredThrottle beforeBoot = record(rebooted.Pid(), false, folder);
    // The overwrite keeps the real start time, so only the boot id marks this record as ended.
    beforeBoot.BootId = "ein anderer Start";
    ASSERT_TRUE(RegisterThrottle(run.Path(), beforeBoot));

    const AbandonedThrottles found = FindAbandonedThrottles(run.Path(), work.Path(), sleep);
    ASSERT_EQ(found.Running.size(), 1u);
    EXPECT_EQ(found.Running[0], running);
    std::vector<long> endedPids;
    for (const RegisteredThrottle& t : found.Ended)
        endedPids.push_back(t.Pid);
    std::sort(endedPids.begin(), endedPids.end());
    std::vector<long> expected { ended.Pid, reused.Pid, beforeBoot.Pid };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(endedPids, expected);
    EXPECT_EQ(ReadThrottleRegistry(run.Path()).size(), 7u) << "finding changes nothing";

    // A running window is signalled only while it runs this very program.
    EXPECT_TRUE(FindAbandonedThrottles(run.Path(), work.Path(), "/usr/lib/trelvo/trelvi").Running.empty());
    // Signalling also needs the program to match: a wrong path or an empty one is refused, and the
    // reused record fails on its start time.
    EXPECT_FALSE(AskThrottleToEnd(running, "/usr/lib/trelvo/trelvi"));
    EXPECT_FALSE(AskThrottleToEnd(running, {}));
    EXPECT_FALSE(AskThrottleToEnd(reused, sleep)) << "never signalled";
    EXPECT_TRUE(AskThrottleToEnd(running, sleep));
    // SIGTERM ends the orphan. After that its id and start time name no process, so the following
    // checks see it as gone.
    EXPECT_EQ(orphan.Reap(), SIGTERM);
    EXPECT_FALSE(IsSameProcess(running.Pid, running.Started, sleep));
    EXPECT_FALSE(KillThrottle(running, sleep)) << "an ended process is left alone";
}

TEST(ThrottleRegistry, ADifferentProgramOfTheSameNameIsNeverSignalled)
{
    // A byte-identical copy of sleep, run from the test folder, has its own canonical path.
    // Because the match goes by program file and not by name, neither signal reaches it.
    // IsSameProcess given the copy's own path still matches.
    TestDir dir;
    const std::filesystem::path sleep = SleepProgram();
    const std::filesystem::path copy = dir / "sleep";
    std::filesystem::copy_file(sleep, copy);
    Sleeper other(copy.c_str());
    ASSERT_GT(other.Pid(), 0);
    RegisteredThrottle t = Entry(other.Pid(), "/x");
    ASSERT_TRUE(ProcessStartTime(t.Pid, t.Started));
    EXPECT_EQ(ProcessProgram(t.Pid), std::filesystem::canonical(copy));
    EXPECT_FALSE(AskThrottleToEnd(t, sleep));
    EXPECT_FALSE(KillThrottle(t, sleep));
    EXPECT_TRUE(IsSameProcess(t.Pid, t.Started, copy));
}

TEST(ThrottleRegistry, AZombieHasEnded)
{
    // The child exits at once and stays unreaped until the end of the test.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    std::uint64_t started = 0;
    // Not reaped yet: only its exit status is left.
    for (int i = 0; i < 500; ++i) {
        if (!ProcessStartTime(child, started))
            break;
        usleep(10000);
    }
    EXPECT_FALSE(ProcessStartTime(child, started));
    // kill with signal 0 still succeeds because the zombie keeps its id. So the false result above
    // shows that a zombie counts as ended even though its id still exists.
    EXPECT_EQ(kill(child, 0), 0);
    waitpid(child, nullptr, 0);
}

class RunFolderTest : public ::testing::Test {
protected:
    // Clears TRELVO_RUN_DIR and points HOME at a fresh 0755 folder, so each test starts on the
    // home fallback unless it sets a variable itself.
    void SetUp() override
    {
        env.Set("TRELVO_RUN_DIR", std::nullopt);
        env.Set("HOME", (dir / "home").string());
        std::filesystem::create_directory(dir / "home");
        chmod((dir / "home").c_str(), 0755);
    }
    std::filesystem::path HomeRuns() const { return dir / "home" / ".local" / "state" / "trelvo"; }
    // Uses lstat so that a symlink reports its own mode and not its target's; a missing path gives
    // 0. Masking with 07777 keeps only the permission and special bits.
    static unsigned Mode(const std::filesystem::path& p)
    {
        struct stat st { };
        return lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    TestDir dir;
    EnvGuard env;
};

TEST_F(RunFolderTest, TheTestFolderIsPrivate)
{
    env.Set("TRELVO_RUN_DIR", (dir / "run").string());
    // The folder named by TRELVO_RUN_DIR does not exist beforehand, so ThrottleRegistryFolder
    // creates it and gives it mode 0700.
    EXPECT_EQ(ThrottleRegistryFolder(), dir / "run");
    EXPECT_EQ(Mode(dir / "run"), 0700u);
    // Writable by others, or a link: no registry rather than a shared one.
    chmod((dir / "run").c_str(), 0777);
    EXPECT_TRUE(ThrottleRegistryFolder().empty());
    std::filesystem::create_symlink(dir.Path(), dir / "link");
    env.Set("TRELVO_RUN_DIR", (dir / "link").string());
    EXPECT_TRUE(ThrottleRegistryFolder().empty());
}

TEST_F(RunFolderTest, TheSessionFolderOnlyWhenItIsOursAloneElseTheHome)
{
    const std::filesystem::path runtime = dir / "xdg";
    env.Set("XDG_RUNTIME_DIR", runtime.string());
    // Named but missing: not made, the home is used.
    EXPECT_EQ(ThrottleRegistryFolder(), HomeRuns());
    EXPECT_FALSE(std::filesystem::exists(runtime));
    EXPECT_EQ(Mode(HomeRuns()), 0700u);

    // An existing runtime folder at 0755 is refused. At 0700 the registry goes to a trelvo folder
    // inside it, which is also created with mode 0700.
    std::filesystem::create_directory(runtime);
    chmod(runtime.c_str(), 0755);
    EXPECT_EQ(ThrottleRegistryFolder(), HomeRuns()) << "a session folder others may enter is not used";
    chmod(runtime.c_str(), 0700);
    EXPECT_EQ(ThrottleRegistryFolder(), runtime / "trelvo");
    EXPECT_EQ(Mode(runtime / "trelvo"), 0700u);

    std::filesystem::create_symlink(runtime, dir / "xdg-link");
    env.Set("XDG_RUNTIME_DIR", (dir / "xdg-link").string());
    EXPECT_EQ(ThrottleRegistryFolder(), HomeRuns()) << "a link is not the user's own folder";
    env.Set("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(ThrottleRegistryFolder(), HomeRuns());
}

TEST_F(RunFolderTest, NoFolderWhereAnotherUserCouldHaveMadeItFirst)
{
    env.Set("XDG_RUNTIME_DIR", std::nullopt);
    // A home that everyone can write is refused before anything is created in it. Tried still
    // names the rejected path so that it can be reported.
    chmod((dir / "home").c_str(), 0777);
    const RegistryFolder none = FindRegistryFolder();
    EXPECT_TRUE(none.Path.empty());
    EXPECT_NE(none.Tried.find(HomeRuns().string()), std::string::npos) << none.Tried;
    EXPECT_FALSE(std::filesystem::exists(dir / "home" / ".local"));
    chmod((dir / "home").c_str(), 0755);
    // A relative HOME gives no folder. Tried then falls back to the tilde form for messages.
    env.Set("HOME", "relativ");
    EXPECT_EQ(FindRegistryFolder().Tried, "~/.local/state/trelvo") << "said, though the home is not usable";
    EXPECT_TRUE(ThrottleRegistryFolder().empty());
    env.Set("HOME", (dir / "home").string());

    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make folders of another user";
    // As root the test gives a folder on the way to uid 1, then the runtime folder itself; each is
    // refused.
    std::filesystem::create_directories(dir / "home" / ".local" / "state");
    ASSERT_EQ(chown((dir / "home" / ".local" / "state").c_str(), 1, 1), 0);
    EXPECT_TRUE(ThrottleRegistryFolder().empty()) << "a folder of another user on the way";
    std::filesystem::remove_all(dir / "home" / ".local");
    const std::filesystem::path runtime = dir / "xdg";
    std::filesystem::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    ASSERT_EQ(chown(runtime.c_str(), 1, 1), 0);
    env.Set("XDG_RUNTIME_DIR", runtime.string());
    EXPECT_EQ(ThrottleRegistryFolder(), HomeRuns()) << "another user's session folder is not used";
}

#endif

#ifdef _WIN32

namespace {

// The system's cmd.exe waiting for input on a pipe nobody writes: a
// process that runs until it is ended.
class Waiter {
public:
    // Runs the system's cmd.exe with stdin on a pipe. The write end is made non-inheritable so
    // that only this object holds it. The child's copy of the read end and the thread handle are
    // closed here, leaving process_.hProcess and input_ as the handles to release.
    Waiter()
    {
        wchar_t system[MAX_PATH] {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        program_ = std::filesystem::path(system) / "cmd.exe";
        SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE readEnd = nullptr;
        if (!::CreatePipe(&readEnd, &input_, &inherit, 0))
            return;
        ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = readEnd;
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring line = L"cmd.exe /q /k";
        if (::CreateProcessW(program_.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                &startup, &process_))
            ::CloseHandle(process_.hThread);
        ::CloseHandle(readEnd);
    }
    ~Waiter()
    {
        // Terminates the process, waits up to 10 s for it, then releases both handles. Each handle
        // is released only if it was actually obtained.
        if (process_.hProcess) {
            ::TerminateProcess(process_.hProcess, 1);
            ::WaitForSingleObject(process_.hProcess, 10000);
            ::CloseHandle(process_.hProcess);
        }
        if (input_)
            ::CloseHandle(input_);
    }
    long Pid() const { return static_cast<long>(process_.dwProcessId); }
    const std::filesystem::path& Program() const { return program_; }
    // Waits for its end; the process handle stays open, as Trelvo keeps its Trelvi's.
    bool WaitForEnd() { return ::WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0; }

private:
    std::filesystem::path program_;
    HANDLE input_ = nullptr;
    PROCESS_INFORMATION process_ {};
};

std::filesystem::path OwnProgram()
{
    // The test executable's own path, limited to MAX_PATH characters.
    wchar_t self[MAX_PATH] {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

} // namespace

TEST(ThrottleRegistry, RecordsAreReadOnlyFromPlainSmallFiles)
{
    TestDir dir;
    const RegisteredThrottle t = Entry(4711, "C:\\Anlage");
    ASSERT_TRUE(RegisterThrottle(dir.Path(), t));
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-12.run", FormatRegistryEntry(Entry(13, "C:\\x")))); // wrong name
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-14.run", "kaputt\r\n"));
    ASSERT_TRUE(WriteFileAtomically(dir / "trelvi-15.run", FormatRegistryEntry(Entry(15, std::string(8u << 20, 'x')))));
    // On Windows a directory stands in the record's place instead of a symlink, and it must be
    // skipped like the other bad files.
    std::filesystem::create_directory(dir / "trelvi-16.run");
    const auto entries = ReadThrottleRegistry(dir.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], t);
    UnregisterThrottle(dir.Path(), t.Pid);
    EXPECT_TRUE(ReadThrottleRegistry(dir.Path()).empty());
}

TEST(ThrottleRegistry, ProcessesAreKnownByNumberStartAndProgramFile)
{
    // Two reads of the same start time must agree, otherwise comparing a recorded start with a
    // live one could never succeed.
    EXPECT_EQ(OwnProcessId(), static_cast<long>(::GetCurrentProcessId()));
    std::uint64_t own = 0, again = 0;
    ASSERT_TRUE(ProcessStartTime(OwnProcessId(), own));
    ASSERT_TRUE(ProcessStartTime(OwnProcessId(), again));
    EXPECT_EQ(own, again);
    // One file, named in another case and with the other slashes.
    std::wstring other = OwnProgram().wstring();
    for (wchar_t& c : other)
        c = c == L'\\' ? L'/' : static_cast<wchar_t>(std::towupper(c));
    EXPECT_TRUE(SameProgramFile(ProcessProgram(OwnProcessId()), other));
    EXPECT_FALSE(SameProgramFile({}, other));
    EXPECT_FALSE(HostName().empty());
    EXPECT_FALSE(BootId().empty());
    EXPECT_EQ(BootId(), BootId());

    TestDir run;
    TestDir work;
    Waiter orphan;
    ASSERT_GT(orphan.Pid(), 0);
    // A record of this host and boot whose owner has gone, in our work folder, is what
    // FindAbandonedThrottles reports as Running.
    RegisteredThrottle t = OwnedRecord();
    t.Pid = orphan.Pid();
    ASSERT_TRUE(ProcessStartTime(t.Pid, t.Started));
    t.OwnerPid = 0; // its Trelvo has ended
    t.OwnerStarted = 0;
    t.DeviceIndex = 2;
    t.ComPort = 4;
    t.Driven = { { 2, 4 } };
    t.WorkDir = RegistryWorkDir(work.Path()).string();
    ASSERT_TRUE(RegisterThrottle(run.Path(), t));

    EXPECT_EQ(FindAbandonedThrottles(run.Path(), work.Path(), orphan.Program()).Running.size(), 1u);
    EXPECT_TRUE(FindAbandonedThrottles(run.Path(), work.Path(), OwnProgram()).Running.empty())
        << "another program under that number is never signalled";
    // The orphan runs cmd.exe, not the test executable, so KillThrottle refuses when given the
    // test's own program.
    EXPECT_FALSE(KillThrottle(t, OwnProgram()));
    EXPECT_FALSE(AskThrottleToEnd(t, orphan.Program())) << "a process without windows has no close box";
    // The kill goes ahead with the matching program. After that the record counts as Ended, even
    // though the Waiter still holds the process handle.
    EXPECT_TRUE(KillThrottle(t, orphan.Program()));
    ASSERT_TRUE(orphan.WaitForEnd());
    EXPECT_FALSE(IsSameProcess(t.Pid, t.Started, {})) << "ended, though its handle is still held";
    const AbandonedThrottles after = FindAbandonedThrottles(run.Path(), work.Path(), orphan.Program());
    EXPECT_TRUE(after.Running.empty());
    ASSERT_EQ(after.Ended.size(), 1u);
    EXPECT_EQ(after.Ended[0], t);
}

TEST(ThrottleRegistry, TheRunFolderIsInTheLocalApplicationDataAndNoLinkOnTheWay)
{
    TestDir dir;
    EnvGuard env("TRELVO_RUN_DIR", std::nullopt);
    env.Set("LOCALAPPDATA", dir.Path().string());
    EXPECT_EQ(ThrottleRegistryFolder(), dir / "Trelvo" / "run");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Trelvo" / "run"));

    env.Set("TRELVO_RUN_DIR", (dir / "tests").string());
    EXPECT_EQ(ThrottleRegistryFolder(), dir / "tests");
    env.Set("TRELVO_RUN_DIR", std::nullopt);

    TestDir blocked;
    // A plain file named Trelvo blocks the folder. The result is an empty path, with the attempted
    // location reported in Tried.
    std::ofstream(blocked / "Trelvo") << "a file in the folder's place";
    env.Set("LOCALAPPDATA", blocked.Path().string());
    const RegistryFolder none = FindRegistryFolder();
    EXPECT_TRUE(none.Path.empty());
    EXPECT_NE(none.Tried.find("run"), std::string::npos) << none.Tried;
    env.Set("LOCALAPPDATA", "relativ");
    // A relative or missing LOCALAPPDATA gives no folder. Tried then falls back to the unexpanded
    // variable form.
    EXPECT_TRUE(ThrottleRegistryFolder().empty());
    env.Set("LOCALAPPDATA", std::nullopt);
    EXPECT_TRUE(ThrottleRegistryFolder().empty());
    EXPECT_EQ(FindRegistryFolder().Tried, "%LOCALAPPDATA%\\Trelvo\\run") << "said, though there is none";
}

#endif
