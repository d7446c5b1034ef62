// Lock files of serial ports as UUCP programs and Qt write them
// ("LCK..ttyUSB0" holding the holder's process number).
#pragma once

#include <string>
#include <vector>

namespace tvx {

// The folders where Qt's serial port may keep lock files, in Qt's order.
std::vector<std::string> PortLockFolders();

// "LCK..ttyUSB0" for "/dev/ttyUSB0", "LCK..pts_3" for "/dev/pts/3".
std::string PortLockName(const std::string& devicePath);

// The process number a lock file names: its first line in decimal, blanks
// around it allowed (UUCP writes "%10d\n", Qt "PID\nprogram\nhost\n"), or the
// four-byte binary number of old UUCP locks; 0 when it names none.
long PortLockPid(const std::string& bytes);

// The lock file Qt's serial port uses for the device, chosen as Qt chooses
// it: in the first of the folders that this user may read and that holds
// the file already or may be written, named by the folder's real path.
// Locks elsewhere mean nothing to the port (and anybody may put one into
// /tmp). Empty when no folder fits.
std::string PortLockPath(const std::string& devicePath, const std::vector<std::string>& folders);

enum class PortLockState {
    Free, // no lock, or one that the port takes over (its process has ended)
    Live, // the lock of a running process
    Stuck, // a lock that this user can neither honour nor take over
};

// What the lock file means for opening the port. Qt takes over some locks
// of programs that still run (one older than 30 s that nobody holds with
// flock, or one naming another program); a running process's lock must keep
// the port all the same. The lock of an ended process is taken over only
// where this user may remove the file: another user's lock in a sticky
// folder (a crashed "sudo trelvo") stays, and the port with it. A lock that
// is not a plain file is never read through (it may be a link or a pipe) and
// counts as stuck.
PortLockState CheckPortLock(const std::string& lockPath);

// The process has ended, or only its exit status is left (a zombie, which
// still answers kill(pid, 0): the lock of a killed Trelvi that nobody reaped
// would keep its port busy for ever).
bool ProcessEnded(long pid);

} // namespace tvx
