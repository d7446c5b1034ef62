/*
 * Runs the simulator as a child process with pipes on its standard input and output, in a fresh
 * folder under /tmp. Start waits for its "ready" line, and Stop ends it and collects the exit
 * code. outBuffer_ carries partial output lines from one ReadLine call to the next, and
 * DiscardOutput empties it. The free functions open a port link raw and exchange frames with it,
 * with a poll timeout on each wait.
 */
#include "sim_runner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tvx {

SimRunner::SimRunner()
{
    // A simulator that died must fail the test, not kill it on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/tvxsim-test-XXXXXX";
    // mkdtemp replaces the XXXXXX with a unique name; when it fails dir_ stays empty and the
    // destructor removes nothing.
    if (mkdtemp(pattern))
        dir_ = pattern;
    mkdir(PortDir().c_str(), 0755);
}

SimRunner::~SimRunner()
{
    Stop();
    std::error_code ignored;
    if (!dir_.empty())
        std::filesystem::remove_all(dir_, ignored);
}

bool SimRunner::Start(const std::vector<std::string>& args, bool standardArgs)
{
    outBuffer_.clear();
    std::vector<std::string> all = { TVX_BIN_DIR "/tvxsim" };
    if (standardArgs)
        all.insert(all.end(), { "--port-dir", PortDir(), "--log", LogPath(), "--control", "-" });
    all.insert(all.end(), args.begin(), args.end());

    // Everything the child needs is made before the fork: a test program
    // with threads (Qt's) may only make async-signal-safe calls in it. The
    // pipes close on exec, so no program started later holds them open.
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = dir_ + "/stderr.txt";
    // With ForwardErrors the child keeps the caller's standard error; otherwise stderr.txt is
    // emptied for each start and ErrorText reads it.
    const int errFile = ForwardErrors ? -1 : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return false;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        if (errFile >= 0)
            dup2(errFile, STDERR_FILENO);
        execv(argv[0], argv.data());
        // When the exec fails the child exits with 127; the parent then sees end of file instead
        // of "ready", and Stop records 127.
        _exit(127);
    }
    if (errFile >= 0)
        close(errFile);
    // The parent closes the child's pipe ends, so its reads see end of file once the child exits
    // instead of waiting out the timeout.
    close(in[0]);
    close(out[1]);
    if (pid_ < 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    stdinFd_ = in[1];
    stdoutFd_ = out[0];
    const std::string first = ReadLine(10000);
    if (first == "ready")
        return true;
    Stop();
    return false;
}

std::string SimRunner::ErrorText() const
{
    return ReadFile(dir_ + "/stderr.txt");
}

int SimRunner::Stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        pid_t ended = 0;
        // The child is checked every 5 ms until 10000 ms have passed, about 2000 checks.
        for (int waited = 0; (ended = waitpid(pid_, &status, WNOHANG)) == 0 && waited < 10000; waited += 5)
            usleep(5000);
        if (ended == 0) {
            // It did not hear the signal: a failure of the test, not a hang.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            status = -1;
        }
        // An end by a signal, the SIGKILL included, gives -1.
        exitCode_ = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
    }
    for (int* fd : { &stdinFd_, &stdoutFd_ }) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    return exitCode_;
}

std::string SimRunner::ReadLine(int timeoutMs)
{
    for (;;) {
        // Complete lines already buffered are returned before anything more is read, so two lines
        // arriving in one read come out over two calls.
        const auto newline = outBuffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = outBuffer_.substr(0, newline);
            outBuffer_.erase(0, newline + 1);
            return line;
        }
        pollfd p { stdoutFd_, POLLIN, 0 };
        // The timeout applies to each wait, not to the whole line. A timeout, end of file or no
        // pipe gives an empty string, which cannot be told apart from an empty line.
        if (stdoutFd_ < 0 || poll(&p, 1, timeoutMs) <= 0)
            return {};
        char buffer[256];
        const ssize_t n = read(stdoutFd_, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        outBuffer_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::size_t SimRunner::SendWithoutWaiting(const std::string& text)
{
    const int flags = fcntl(stdinFd_, F_GETFL);
    // Non-blocking, a full pipe makes write fail at once and ends the loop instead of blocking;
    // the old flags are restored afterwards.
    fcntl(stdinFd_, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(stdinFd_, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    fcntl(stdinFd_, F_SETFL, flags);
    return done;
}

int SimRunner::UnreadOutput() const
{
    int waiting = 0;
    // The count adds the bytes still in the pipe to those already buffered here; it is 0 when
    // there is no pipe or ioctl fails.
    return stdoutFd_ >= 0 && ioctl(stdoutFd_, FIONREAD, &waiting) == 0 ? waiting + static_cast<int>(outBuffer_.size())
                                                                       : 0;
}

void SimRunner::DiscardOutput()
{
    outBuffer_.clear();
    char buffer[256];
    pollfd p { stdoutFd_, POLLIN, 0 };
    // Polls with zero timeout, so it stops at the first moment nothing is waiting rather than
    // waiting for more.
    while (stdoutFd_ >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && read(stdoutFd_, buffer, sizeof buffer) > 0) {
    }
}

std::string SimRunner::Control(const std::string& line)
{
    const std::string text = line + "\n";
    if (write(stdinFd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return {};
    return ReadLine();
}

std::vector<std::string> SimRunner::LogLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(LogPath()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int OpenPort(const std::string& path)
{
    // O_NONBLOCK lets open return without waiting, and cfmakeraw turns off echo and line editing
    // so frame bytes pass through unchanged.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios tio {};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void WriteBytes(int fd, const Bytes& bytes)
{
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort(); // a pseudo-terminal takes 11 bytes at once
}

Bytes ReadBytes(int fd, std::size_t count, int timeoutMs)
{
    Bytes result;
    while (result.size() < count) {
        pollfd p { fd, POLLIN, 0 };
        // Each wait restarts the timeout, so a slow trickle of bytes can take longer than
        // timeoutMs in all.
        if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
            break;
        std::uint8_t buffer[64];
        // Reads no more than the bytes still needed, so the bytes of a following frame stay in the
        // port.
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - result.size()));
        if (n <= 0)
            break;
        result.insert(result.end(), buffer, buffer + n);
    }
    return result;
}

Bytes Exchange(int fd, const LinkFrame& request, int timeoutMs)
{
    WriteBytes(fd, AsBytes(request));
    return ReadBytes(fd, FrameSize, timeoutMs);
}

LinkFrame ToFrame(const Bytes& bytes, std::size_t offset)
{
    LinkFrame frame {};
    // Short input leaves the rest of the frame zero: 5 bytes at offset 0 fill bytes 0 to 4 only.
    for (std::size_t i = 0; i < FrameSize && offset + i < bytes.size(); ++i)
        frame[i] = bytes[offset + i];
    return frame;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string.
    text << in.rdbuf();
    return text.str();
}

} // namespace tvx
