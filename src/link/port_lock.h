// Lock files of serial ports as UUCP programs and Qt write them
// ("LCK..ttyUSB0" holding the holder's process number).
#pragma once

#include <string>
#include <vector>

namespace tvx {

// The folders where lock files of serial ports are looked for, in Qt's order.
std::vector<std::string> PortLockFolders();

// "LCK..ttyUSB0" for "/dev/ttyUSB0", "LCK..pts_3" for "/dev/pts/3".
std::string PortLockName(const std::string& devicePath);

// The process number a lock file names: its first line in decimal, blanks
// around it allowed (UUCP writes "%10d\n", Qt "PID\nprogram\nhost\n"), or the
// four-byte binary number of old UUCP locks; 0 when it names none.
long PortLockPid(const std::string& bytes);

// True when a lock file in one of the folders names a process that still
// runs (our own included; a zombie has ended). Qt takes a lock over when it thinks it stale: a
// lock older than 30 s that nobody holds with flock, or one naming another
// program. A live program's lock must keep the port from us all the same;
// only the lock of a dead process is taken over.
bool PortLockedByLiveProcess(const std::string& devicePath, const std::vector<std::string>& folders);

// The process has ended, or only its exit status is left (a zombie, which
// still answers kill(pid, 0): the lock of a killed Trelvi that nobody reaped
// would keep its port busy for ever).
bool ProcessEnded(long pid);

} // namespace tvx
