// Holds a COM port open from another process until it is ended, so the
// Windows tests can meet a port that another program holds. Says "held" or
// "failed" on its standard output.
#include "win32_serial_port.h"

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    tvx::Win32SerialPort port;
    if (!port.Open(argv[1])) {
        std::puts("failed");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        ::Sleep(1000);
}
