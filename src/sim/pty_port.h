// One pseudo-terminal standing in for a throttle's serial port, reachable
// through a "COMn" symbolic link in the port folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Opens a fresh pseudo-terminal in raw mode and points `linkPath` at its
    // slave, replacing whatever link was there.
    bool Open(const std::string& linkPath, std::string& error);
    // Removes the link and closes the terminal completely, so that clients
    // see the device vanish.
    void Close();

    bool IsOpen() const { return master_ >= 0; }
    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }

    // Non-blocking read of what clients wrote; 0 when nothing is waiting.
    std::size_t Read(std::uint8_t* buffer, std::size_t size);
    // Non-blocking write; bytes that do not fit are lost, as on a line
    // nobody listens to.
    void Write(const std::uint8_t* data, std::size_t size);

private:
    int master_ = -1;
    // Kept open so that clients opening and closing the slave never hang
    // up the master.
    int ownSlave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
};

} // namespace tvx
