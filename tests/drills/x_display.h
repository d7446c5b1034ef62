// A private X server for drills that work a Trelvi process's window the way
// a user does, with xdotool: Xvfb on a free display number, without a window
// manager, so that each window sits exactly where it was asked to.
// TRELVO_DRILL_DISPLAYS="110-119" keeps it to those display numbers (on a
// machine shared with others); otherwise the server picks a free one.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {

class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() { Stop(); }

    // Ends the server: every program on it loses its display.
    void Stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // Xvfb and xdotool are there (the setup installs both).
    static bool Available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }

    bool Start()
    {
        // One drill at a time picks a number and waits for its server: two
        // servers starting on one number at once spoil each other's sockets.
        StartLock lock;
        const QString range = qEnvironmentVariable("TRELVO_DRILL_DISPLAYS");
        if (range.isEmpty())
            return StartOn({});
        const QStringList ends = range.split(QLatin1Char('-'));
        const int first = ends.value(0).toInt();
        const int last = ends.size() > 1 ? ends.value(1).toInt() : first;
        for (int n = first; n <= last; ++n) {
            if (!InUse(n) && StartOn(QStringLiteral(":%1").arg(n)))
                return true;
        }
        return false;
    }

    // ":N", for DISPLAY.
    const QString& Name() const { return name_; }

    // The windows of that title on this display (xdotool search).
    int CountWindows(const QString& title) const
    {
        return CountVisible({ QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$') });
    }
    // The windows a process shows, its drop-down lists included.
    int CountWindowsOf(long pid) const { return CountVisible({ QStringLiteral("--pid"), QString::number(pid) }); }

    // Runs xdotool on this display and waits for it.
    bool Xdotool(const QStringList& arguments) const
    {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit
            && xdotool.exitCode() == 0;
    }

private:
    int CountVisible(const QStringList& criteria) const
    {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"),
            QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + criteria);
        if (!xdotool.waitForFinished(10000))
            return 0;
        return static_cast<int>(
            QString::fromLatin1(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    // Held while a server starts, by drills as root and as a plain user alike.
    class StartLock {
    public:
        StartLock()
        {
            const char* path = "/tmp/trelvo-drill-xvfb.lock";
            fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
                if (fd_ >= 0)
                    ::fchmod(fd_, 0666);
            }
            if (fd_ >= 0)
                ::flock(fd_, LOCK_EX);
        }
        ~StartLock()
        {
            if (fd_ >= 0)
                ::close(fd_);
        }
        StartLock(const StartLock&) = delete;
        StartLock& operator=(const StartLock&) = delete;

    private:
        int fd_ = -1;
    };

    // A server answers on display n (Linux: its abstract socket).
    static bool InUse(int n)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        std::copy(name.begin(), name.end(), address.sun_path + 1);
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
        ::close(fd);
        return answers;
    }

    // display: ":N", or empty for any free number.
    bool StartOn(const QString& display)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        const std::string number = display.toStdString();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
            ::close(fds[0]);
            // -noreset: without it the server starts over each time its last
            // client leaves, and a program connecting just then (Trelvo
            // starting while xdotool looks for its window) is refused.
            if (number.empty())
                ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    "-noreset", static_cast<char*>(nullptr));
            else
                ::execlp("Xvfb", "Xvfb", number.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string got;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            got += c;
        ::close(fds[0]);
        if (got.empty()) {
            // Taken, or no server: it has ended or ends now.
            if (pid_ > 0)
                ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return false;
        }
        name_ = QStringLiteral(":") + QString::fromStdString(got);
        return true;
    }

    pid_t pid_ = -1;
    QString name_;
};

} // namespace tvx::test
