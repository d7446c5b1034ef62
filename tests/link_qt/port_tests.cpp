/*
 * Exercises the Qt serial port on real pseudo-terminals, reached through COMn links in a temporary
 * port folder. The tests check how names resolve, that opening is exclusive across processes
 * through lock files, which stale locks are taken over and which keep the port busy and are named,
 * what a user without permission is told, and how Qt errors map to line errors. Several tests run
 * the port_holder helper as a second process, some as user 65534, which needs root; those tests
 * skip otherwise.
 */
#include "env_guard.h"
#include "port_lock.h"
#include "port_resolver.h"
#include "qt_serial_port.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tvx;

namespace {

// A pseudo-terminal pair owned by the test; COMn links point at its slave.
class Pty {
public:
    // Opens a master, unlocks its slave and keeps a descriptor on the slave; if any step fails,
    // Slave() stays empty, and tests check that first.
    Pty()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            slave_ = QString::fromLocal8Bit(ptsname(master_));
            ownSlave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    }
    ~Pty()
    {
        if (ownSlave_ >= 0)
            ::close(ownSlave_);
        if (master_ >= 0)
            ::close(master_);
    }
    QString Slave() const { return slave_; }
    // A killed client leaves the terminal exclusive, which only root ignores.
    void ClearExclusive() { ::ioctl(ownSlave_, TIOCNXCL); }

private:
    int master_ = -1;
    // The test's own descriptor on the slave, which ClearExclusive needs for the TIOCNXCL ioctl.
    int ownSlave_ = -1;
    QString slave_;
};

// Points the port resolver at a temporary folder and turns off system ports, so the only ports are
// the COMn links made by Link; EnvGuard puts both variables back after each test.
class PortDirTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        env.Set("TRELVO_PORT_DIR", dir.path().toStdString());
        env.Set("TRELVO_NO_SYSTEM_PORTS", "1");
    }
    void TearDown() override { env.Restore(); }
    EnvGuard env;
    // Creates a symbolic link named like a port, e.g. COM4, inside the folder; its target need not
    // exist.
    void Link(const QString& name, const QString& target) { QFile::link(target, QDir(dir.path()).filePath(name)); }
};

} // namespace

TEST(PortNames, OnlyComFollowedByAPositiveNumber)
{
    struct Case {
        const char* name;
        int number;
    };
    // Only upper-case COM followed by a positive number, with no leading zero and no trailing
    // text, counts; everything else gives 0.
    const Case cases[] = { { "COM1", 1 }, { "COM12", 12 }, { "COM99", 99 }, { "COM0", 0 }, { "COM", 0 }, { "COM04", 0 },
        { "com3", 0 }, { "COM3 ", 0 }, { "/dev/ttyS0", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(PortNumberFromName(QString::fromLatin1(c.name)), c.number) << c.name;
}

TEST_F(PortDirTest, FolderEntriesResolveToTheirDevice)
{
    Pty pty;
    ASSERT_FALSE(pty.Slave().isEmpty());
    Link(QStringLiteral("COM4"), pty.Slave());
    Link(QStringLiteral("COM5"), QStringLiteral("/nonexistent/device"));
    // A link resolves to the canonical path of its target; a dangling, absent or COM0 entry gives
    // an empty path.
    EXPECT_EQ(ResolvePortPath(QStringLiteral("COM4")), QFileInfo(pty.Slave()).canonicalFilePath());
    EXPECT_TRUE(ResolvePortPath(QStringLiteral("COM5")).isEmpty()) << "a dangling link is a missing port";
    EXPECT_TRUE(ResolvePortPath(QStringLiteral("COM6")).isEmpty());
    EXPECT_TRUE(ResolvePortPath(QStringLiteral("COM0")).isEmpty());

    QtSerialPort port;
    EXPECT_TRUE(port.Open("COM4"));
    EXPECT_TRUE(port.IsOpen());
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Open("COM5"));
    EXPECT_FALSE(port.Open("COM0"));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(PortDirTest, OpeningIsExclusiveAcrossProcesses)
{
    Pty pty;
    Link(QStringLiteral("COM2"), pty.Slave());
    // Two names for the same device still share one lock.
    Link(QStringLiteral("COM3"), pty.Slave());

    // port_holder opens COM2, prints held and sleeps until killed, so this process meets a port
    // held elsewhere.
    QProcess holder;
    holder.start(QStringLiteral(TVX_BIN_DIR "/port_holder"), { QStringLiteral("COM2") });
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");

    QtSerialPort port;
    EXPECT_FALSE(port.Open("COM2"));
    EXPECT_FALSE(port.Open("COM3"));
    // Held is not forbidden: no permission hint for a busy port.
    EXPECT_EQ(port.DeniedDevice().Device, "");

    // Once the holder is gone (killed, leaving its lock behind) the port opens again.
    holder.kill();
    holder.waitForFinished(5000);
    // Clearing the exclusive flag leaves only the holder's lock file in the way, so the open below
    // tests the takeover.
    pty.ClearExclusive();
    EXPECT_TRUE(port.Open("COM2"));

    QtSerialPort second;
    EXPECT_FALSE(second.Open("COM3")) << "a second opener in the same process fails too";
}

TEST_F(PortDirTest, TheLockOfAKilledHolderNobodyReapedIsTakenOver)
{
    Pty pty;
    Link(QStringLiteral("COM2"), pty.Slave());
    // The holder is forked directly rather than started by QProcess, so no one reaps it after the
    // kill and its number stays taken.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execl(TVX_BIN_DIR "/port_holder", "port_holder", "COM2", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char held[5] = {};
    ASSERT_EQ(::read(out[0], held, 4), 4);
    ::close(out[0]);
    ASSERT_STREQ(held, "held");
    // Killed and not reaped: its number still answers kill(pid, 0).
    ::kill(holder, SIGKILL);
    bool zombie = false;
    // Polls up to 500 × 10 ms, 5 s in all, until ProcessEnded reports that the holder ended.
    for (int i = 0; i < 500 && !zombie; ++i) {
        zombie = ProcessEnded(holder);
        if (!zombie)
            ::usleep(10000);
    }
    ASSERT_TRUE(zombie);
    ASSERT_EQ(::kill(holder, 0), 0);
    pty.ClearExclusive();

    QtSerialPort port;
    // The lock names a number that still exists as an unreaped process, yet the port opens and is
    // not reported busy.
    EXPECT_TRUE(port.Open("COM2"));
    EXPECT_FALSE(port.OpenFoundBusy());
    port.Close();
    ::waitpid(holder, nullptr, 0);
}

TEST(PortLocks, LockFilesNameTheirProcess)
{
    struct Case {
        std::string bytes;
        long pid;
    };
    // Both text forms give 4711: right-justified to ten characters, or a first line followed by
    // more lines. The four-byte binary form gives 4711 too. Empty text, text that is no number, or
    // an empty first line give 0.
    const Case cases[] = { { "      4711\n", 4711 }, { "4711\ntrelvi\nhost\n", 4711 },
        { std::string("\x67\x12\0\0", 4), 4711 }, { "", 0 }, { "frei\n", 0 }, { "\n4711\n", 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(PortLockPid(c.bytes), c.pid) << c.bytes;
    // As both examples show, a lock name is LCK.. followed by the device path below /dev, with its
    // slashes turned into underscores.
    EXPECT_EQ(PortLockName("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(PortLockName("/dev/pts/3"), "LCK..pts_3");
}

TEST_F(PortDirTest, ALockOfALiveProgramKeepsThePortInEveryForm)
{
    // Qt takes over a lock nobody holds with flock when it is older than
    // 30 s or names another program; a live program's lock must hold all the same.
    Pty pty;
    Link(QStringLiteral("COM2"), pty.Slave());
    // The lock is written straight into /var/lock under the name PortLockName gives; where that
    // folder is not writable, the test is skipped.
    const QString lockDir = QStringLiteral("/var/lock");
    if (!QFileInfo(lockDir).isWritable())
        GTEST_SKIP() << "the lock folder is not writable here";
    const QString lock = lockDir + QLatin1Char('/') + QString::fromStdString(PortLockName(pty.Slave().toStdString()));
    QProcess live;
    live.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(live.waitForStarted(5000));
    // A running sleep supplies a live process number for every lock form.
    const QByteArray pid = QByteArray::number(live.processId());

    struct Case {
        const char* what;
        QByteArray bytes;
        int ageSeconds;
    };
    const Case cases[] = {
        { "UUCP lock, fresh", pid.rightJustified(10, ' ') + "\n", 0 },
        { "UUCP lock, two minutes old", pid.rightJustified(10, ' ') + "\n", 120 },
        { "lock naming another program", pid + "\nminicom\n" + QSysInfo::machineHostName().toUtf8() + "\n", 0 },
        { "Qt lock, 40 s old", pid + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n", 40 },
    };
    for (const Case& c : cases) {
        {
            // Written in its own scope, so the file is closed and the write done before its time
            // is set below.
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        // Backdates the modification time by ageSeconds, reopening without truncating so the
        // contents stay as written.
        const QDateTime when = QDateTime::currentDateTime().addSecs(-c.ageSeconds);
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(when, QFileDevice::FileModificationTime);
        f.close();

        QProcess holder;
        holder.start(QStringLiteral(TVX_BIN_DIR "/port_holder"), { QStringLiteral("COM2") });
        ASSERT_TRUE(holder.waitForReadyRead(5000)) << c.what;
        // The holder cannot open the port in any of the forms, so it prints failed and ends; the
        // kill below only makes sure it is gone.
        EXPECT_EQ(holder.readAllStandardOutput().trimmed(), "failed") << c.what;
        holder.kill();
        holder.waitForFinished(5000);
        QFile after(lock);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(after.readAll(), c.bytes) << c.what << ": the lock stays as it was";

        QtSerialPort port;
        EXPECT_FALSE(port.Open("COM2")) << c.what;
        // In this process too, the port is refused and reported busy rather than forbidden.
        EXPECT_TRUE(port.OpenFoundBusy()) << c.what;
    }

    // Its program gone, the lock is taken over.
    live.kill();
    live.waitForFinished(5000);
    QtSerialPort port;
    // Once the sleep has ended, the same lock file names an ended process and is taken over.
    EXPECT_TRUE(port.Open("COM2"));
    EXPECT_FALSE(port.OpenFoundBusy());
    port.Close();
    QFile::remove(lock);
}

namespace {

// The number of a process that has ended.
long EndedPid()
{
    // The child exits at once and is reaped, so the number returned belongs to no running process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void WriteLock(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed assertion here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace

TEST_F(PortDirTest, OnlyTheLockFileThePortUsesCountsAndItIsNeverReadThroughALink)
{
    Pty pty;
    Link(QStringLiteral("COM2"), pty.Slave());
    const std::string device = QFileInfo(pty.Slave()).canonicalFilePath().toStdString();
    // This is the lock path the port itself uses, found in the folders PortLockFolders lists; it
    // must not be empty.
    const QString lock = QString::fromStdString(PortLockPath(device, PortLockFolders()));
    ASSERT_FALSE(lock.isEmpty());
    QProcess live;
    live.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(live.waitForStarted(5000));
    // The live process's number, right-justified to ten characters and followed by a newline, the
    // form PortLockPid reads.
    const QByteArray pid = QByteArray::number(live.processId()).rightJustified(10, ' ') + "\n";

    // A lock in a folder the port does not use (anybody may write /tmp):
    // it holds nothing.
    const QString elsewhere = QStringLiteral("/tmp/") + QString::fromStdString(PortLockName(device));
    // Skipped when the port's own lock folder is /tmp, where this lock would be the real one.
    if (!lock.startsWith(QStringLiteral("/tmp/"))) {
        WriteLock(elsewhere, pid);
        QtSerialPort port;
        EXPECT_TRUE(port.Open("COM2"));
        port.Close();
        QFile::remove(elsewhere);
    }

    // A link in the lock's place, to a file naming a running process: not
    // read through, it keeps the port and is named.
    const QString named = QDir(dir.path()).filePath(QStringLiteral("pid"));
    WriteLock(named, pid);
    // A symbolic link at the lock path, pointing at a file in the temporary folder that names the
    // live sleep.
    ASSERT_TRUE(QFile::link(named, lock));
    QtSerialPort port;
    EXPECT_FALSE(port.Open("COM2"));
    EXPECT_TRUE(port.OpenFoundBusy());
    // The stuck lock reported is the link's own path, not the file it points at.
    EXPECT_EQ(port.StuckLock(), lock.toStdString());
    EXPECT_TRUE(QFileInfo(lock).isSymLink()) << "left as it is";
    QFile::remove(lock);
    live.kill();
    live.waitForFinished(5000);
}

TEST_F(PortDirTest, AnotherUsersLockOfAnEndedProgramKeepsThePortAndIsNamed)
{
    // A crashed "sudo trelvo" left its lock: another user cannot remove it
    // from the sticky lock folder, so the port stays busy, with the file
    // named; root may remove it and takes it over.
    Pty pty;
    Link(QStringLiteral("COM2"), pty.Slave());
    // The folder is opened to others so that user 65534 can reach the COM2 link in it.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to leave a lock of another user and to try the port as a third";
    // Mode 0666 lets anyone open the device, so only the lock can keep user 65534 out.
    ASSERT_EQ(::chmod(pty.Slave().toLocal8Bit().constData(), 0666), 0);
    const std::string device = QFileInfo(pty.Slave()).canonicalFilePath().toStdString();
    const QString lock = QString::fromStdString(PortLockPath(device, PortLockFolders()));
    ASSERT_FALSE(lock.isEmpty());
    // Runs only where the lock folder is writable by every user; otherwise the test is skipped.
    if (!(QFileInfo(QFileInfo(lock).path()).permissions() & QFileDevice::WriteOther))
        GTEST_SKIP() << "the lock folder is not shared by all users here";

    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {
        { "UUCP lock of an ended process",
            QByteArray::number(static_cast<qlonglong>(EndedPid())).rightJustified(10, ' ') + "\n" },
        { "Qt lock of an ended process",
            QByteArray::number(static_cast<qlonglong>(EndedPid())) + "\ntrelvo\n" + QSysInfo::machineHostName().toUtf8()
                + "\n" },
        { "lock naming no process", QByteArray("frei\n") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteLock(lock, c.Bytes);
        // The lock is owned by 4321, which is neither root nor the user 65534 that tries the port
        // next.
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 4321, 4321), 0);
        QProcess p;
        p.start(QStringLiteral(TVX_BIN_DIR "/port_holder"),
            { QStringLiteral("--as"), QStringLiteral("65534"), QStringLiteral("COM2") });
        p.waitForFinished(10000);
        // The third user is told busy with the lock's path, whether the lock names an ended
        // process or no process at all.
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), "busy " + lock.toLocal8Bit());
        QFile after(lock);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), c.Bytes) << "the lock stays as it was";
    }

    // Rewritten in the first form and still owned by 4321, for root to take over.
    WriteLock(lock, cases[0].Bytes);
    QtSerialPort port;
    EXPECT_TRUE(port.Open("COM2")) << "root takes it over";
    EXPECT_EQ(port.StuckLock(), "");
    port.Close();
    QFile::remove(lock);
}

TEST_F(PortDirTest, AUserWithoutPermissionLearnsTheDevice)
{
    Pty pty;
    ASSERT_FALSE(pty.Slave().isEmpty());
    Link(QStringLiteral("COM2"), pty.Slave());
    Link(QStringLiteral("COM3"), QStringLiteral("/nonexistent/device"));
    // Another user may read the folder but not the device (root's, mode 0600).
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to try the port as another user";
    // Mode 0600 on the slave, owned by root here, shuts user 65534 out, with no group that could
    // open it.
    ASSERT_EQ(::chmod(pty.Slave().toLocal8Bit().constData(), 0600), 0);

    const auto tryAsNobody = [](const char* name) {
        QProcess p;
        p.start(QStringLiteral(TVX_BIN_DIR "/port_holder"),
            { QStringLiteral("--as"), QStringLiteral("65534"), QString::fromLatin1(name) });
        p.waitForFinished(10000);
        // Returns port_holder's trimmed output, e.g. failed followed by the device and the group.
        return p.readAllStandardOutput().trimmed();
    };
    const QByteArray device = QFileInfo(pty.Slave()).canonicalFilePath().toLocal8Bit();
    // Root's alone: no group to name.
    EXPECT_EQ(tryAsNobody("COM2"), "failed " + device);
    EXPECT_EQ(tryAsNobody("COM3"), "failed") << "a missing port is no permission problem";
    // Open to a group the user is not in: that group is named, whatever it is.
    ASSERT_EQ(::chown(device.constData(), 0, 20), 0); // Debian's "dialout"
    ASSERT_EQ(::chmod(device.constData(), 0660), 0);
    const QByteArray group = QFileInfo(pty.Slave()).group().toLocal8Bit();
    // With group read and write, the group is named, or given as its number 20 when it has no name
    // on this machine.
    EXPECT_EQ(tryAsNobody("COM2"), "failed " + device + " " + (group.isEmpty() ? QByteArray("20") : group));
    ASSERT_EQ(::chmod(device.constData(), 0640), 0); // the group may read but not write
    // A group that may only read would not help, so no group is named.
    EXPECT_EQ(tryAsNobody("COM2"), "failed " + device);

    QtSerialPort port;
    EXPECT_TRUE(port.Open("COM2")) << "root may";
    EXPECT_EQ(port.DeniedDevice().Device, "");
}

TEST_F(PortDirTest, AMachinePortIsUnassignedOnlyWhileTheFolderNamesOthers)
{
    EXPECT_FALSE(IsUnassignedSystemPort(QStringLiteral("COM1"))) << "an empty folder: the machine numbers every port";
    Link(QStringLiteral("COM3"), QStringLiteral("/nonexistent/device"));
    // Once the folder holds any COMn entry, even a dangling one, the machine port COM1 counts as
    // unassigned.
    EXPECT_TRUE(IsUnassignedSystemPort(QStringLiteral("COM1")));
    EXPECT_FALSE(IsUnassignedSystemPort(QStringLiteral("COM3"))) << "named by the folder, even gone";
    QFile notAPort(QDir(dir.path()).filePath(QStringLiteral("COM3.bak")));
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("COM3"))));
    ASSERT_TRUE(notAPort.open(QIODevice::WriteOnly));
    // COM3.bak is no COMn entry, so with COM3 gone the folder names no port again.
    EXPECT_FALSE(IsUnassignedSystemPort(QStringLiteral("COM1"))) << "no entry COMn";
}

TEST_F(PortDirTest, OpeningAsksForLowLatencyAndGoesOnWithoutIt)
{
    Pty pty;
    ASSERT_FALSE(pty.Slave().isEmpty());
    Link(QStringLiteral("COM4"), pty.Slave());
    std::vector<PortHandle> asked;
    // The callback receives the handle of each opened port, records it and reports failure; the
    // open must still succeed.
    QtSerialPort port([&asked](PortHandle handle) {
        asked.push_back(handle);
        return false; // a driver that cannot
    });
    ASSERT_TRUE(port.Open("COM4"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_GE(asked[0], 0);
    EXPECT_FALSE(RequestLowLatency(asked[0])) << "a pseudo-terminal has no latency timer";
    const std::uint8_t byte = 0x55;
    EXPECT_TRUE(port.Write(&byte, 1)) << "the port works without it";
    EXPECT_FALSE(port.Open("COM5"));
    EXPECT_EQ(asked.size(), 1u) << "only an open port is asked";
}

TEST(PortErrors, QtErrorsMapToLineErrorsOrNone)
{
    // A line error makes the exchange report PortError and reopen the port;
    // a vanished device releases it at once. The rest is no line error, so a
    // reply that does not come ends as NoReply.
    const struct {
        QSerialPort::SerialPortError error;
        bool lineError;
        bool gone;
    } cases[] = {
        { QSerialPort::NoError, false, false },
        { QSerialPort::DeviceNotFoundError, false, false },
        { QSerialPort::PermissionError, false, false },
        { QSerialPort::OpenError, false, false },
        { QSerialPort::WriteError, true, false },
        { QSerialPort::ReadError, true, true },
        { QSerialPort::ResourceError, true, true },
        { QSerialPort::UnsupportedOperationError, false, false },
        { QSerialPort::UnknownError, true, false },
        { QSerialPort::TimeoutError, false, false },
        { QSerialPort::NotOpenError, false, false },
    };
    // Per the table, write, read, resource and unknown errors are line errors, and only read and
    // resource errors also mean the device is gone.
    for (const auto& c : cases) {
        const tvx::PortErrorEffect effect = tvx::EffectOf(c.error);
        EXPECT_EQ(effect.LineError, c.lineError) << c.error;
        EXPECT_EQ(effect.DeviceGone, c.gone) << c.error;
    }
}
