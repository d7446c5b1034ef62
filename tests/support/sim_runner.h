// The one starter of tvxsim for the tests and the benchmarks: the built
// simulator as a child process in a private folder (its port links, its
// log), and its pseudo-terminals reached with plain POSIX calls. Qt tests
// use it through SimProcess.
#pragma once

#include "link_frame.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx {

using Bytes = std::vector<std::uint8_t>;

class SimRunner {
public:
    SimRunner();
    ~SimRunner();
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    // Starts tvxsim with --port-dir, --log and --control - before `args`
    // (unless `standardArgs` is false) and waits for "ready". False when it
    // exits first; ExitCode() and ErrorText() tell why.
    bool Start(const std::vector<std::string>& args, bool standardArgs = true);
    // SIGTERM, then the exit code (-1 when it did not exit normally). One
    // that has not ended 10 s after the signal is killed and gives -1.
    int Stop();
    int ExitCode() const { return exitCode_; }
    std::string ErrorText() const;
    // Its error output goes to the caller's instead of ErrorText (set
    // before Start), so that a test's log shows the simulator's complaints.
    bool ForwardErrors = false;

    // One control line on standard input and the answer line.
    std::string Control(const std::string& line);
    // The next line on standard output.
    std::string ReadLine(int timeoutMs = 5000);
    // Writes to its standard input as much as fits now, without waiting
    // for the answers; the bytes written.
    std::size_t SendWithoutWaiting(const std::string& text);
    // Bytes on its standard output that nobody has read yet.
    int UnreadOutput() const;
    // Drops what it wrote and nobody has read yet.
    void DiscardOutput();

    std::string Dir() const { return dir_; }
    std::string PortDir() const { return dir_ + "/ports"; }
    std::string LinkPath(const std::string& port) const { return PortDir() + "/" + port; }
    std::string LogPath() const { return dir_ + "/sim.log"; }
    std::vector<std::string> LogLines() const;

private:
    std::string dir_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
    int exitCode_ = -1;
    std::string outBuffer_;
};

// Opens a port link raw, as a serial client would; -1 on failure.
int OpenPort(const std::string& path);
void WriteBytes(int fd, const Bytes& bytes);
// Reads until `count` bytes came or `timeoutMs` passed without them.
Bytes ReadBytes(int fd, std::size_t count, int timeoutMs = 3000);
// Writes the frame and reads up to 11 bytes of the reply.
Bytes Exchange(int fd, const LinkFrame& request, int timeoutMs = 3000);
LinkFrame ToFrame(const Bytes& bytes, std::size_t offset = 0);
inline Bytes AsBytes(const LinkFrame& frame)
{
    return Bytes(frame.begin(), frame.end());
}
std::string ReadFile(const std::string& path);

} // namespace tvx
