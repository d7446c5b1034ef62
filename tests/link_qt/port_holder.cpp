// Holds a serial port open from another process until killed, so tests can
// check that a port is taken exclusively. With "--as UID" it only tries to
// open the port as that user and tells how it went: "opened", "busy" with
// the lock that cannot be taken over, or "failed" with the device this user
// may not open.
#include "qt_serial_port.h"

#include <QCoreApplication>

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--as") == 0) {
        const auto id = static_cast<uid_t>(std::atoi(argv[2]));
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
            return 3;
        tvx::QtSerialPort port;
        if (port.Open(argv[3]))
            std::puts("opened");
        else if (port.OpenFoundBusy())
            std::printf("busy %s\n", port.StuckLock().c_str());
        else
            std::printf("failed %s %s\n", port.DeniedDevice().Device.c_str(), port.DeniedDevice().Group.c_str());
        return 0;
    }
    if (argc != 2)
        return 2;
    tvx::QtSerialPort port;
    if (!port.Open(argv[1])) {
        std::puts("failed");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
