// Holds a serial port open from another process until killed, so tests can
// check that a port is taken exclusively.
#include "qt_serial_port.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
