// Checks of Windows file names and handles that reading and saving share.
#pragma once

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <filesystem>
#include <windows.h>

namespace tvx {

// True for names that Windows opens as a device wherever they stand: CON,
// PRN, AUX, NUL, the console's, COM0-9 and LPT0-9, also with an extension or trailing
// blanks ("COM1.tfz" on older Windows), and paths into the device
// namespace. Opening the serial port of a throttle would already change its
// control lines, so such a name is refused before any open.
bool IsDeviceName(const std::filesystem::path& path);

// An open handle of a regular file on a disk (not a folder, pipe or device).
bool IsRegularFile(HANDLE handle);

} // namespace tvx

#endif
