// One pseudo-terminal standing in for a throttle's serial port, reachable
// through a "COMn" symbolic link in the port folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

// Watches who opens and closes the slaves of the simulator's terminals
// (one inotify instance for all ports). A real port is given free by its
// last close; a pseudo-terminal keeps the exclusive mode a killed client
// set for as long as its master lives, so the simulator clears it itself.
class PtyClientWatch {
public:
    PtyClientWatch();
    ~PtyClientWatch();
    PtyClientWatch(const PtyClientWatch&) = delete;
    PtyClientWatch& operator=(const PtyClientWatch&) = delete;

    // -1 where the system has no such watch.
    int Fd() const { return fd_; }
    // Watch id, or -1.
    int Add(const std::string& path);
    void Remove(int id);
    // The opens minus the closes seen since the last call, by watch id.
    std::vector<std::pair<int, int>> Take();

private:
    int fd_ = -1;
};

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Opens a fresh pseudo-terminal in raw mode and points `linkPath` at its
    // slave, replacing whatever link was there.
    bool Open(const std::string& linkPath, std::string& error);
    // From the next Open on, the clients of the slave are counted there.
    void SetClientWatch(PtyClientWatch* watch) { watch_ = watch; }
    int WatchId() const { return watchId_; }
    // Clients opened (positive) or closed (negative) the slave. When the last
    // one has gone, the exclusive mode it may have set is cleared, so that
    // the next client opens the port as it would a real one: a killed
    // client's mode stayed, and every later open by a user who is not root
    // failed with EBUSY.
    void ClientsChanged(int delta);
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
    PtyClientWatch* watch_ = nullptr;
    int watchId_ = -1;
    int clients_ = 0;
    std::string slavePath_;
    std::string linkPath_;
};

} // namespace tvx
