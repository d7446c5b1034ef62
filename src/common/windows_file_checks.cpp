/*
 * Windows-only checks that compile to nothing on other systems.
 */
#include "windows_file_checks.h"

#ifdef _WIN32

namespace tvx {

bool IsDeviceName(const std::filesystem::path& path)
{
    const std::wstring& full = path.native();
    if (full.rfind(L"\\\\.\\", 0) == 0 || full.rfind(L"//./", 0) == 0)
        return true;
    std::wstring stem = path.filename().native();
    // Only the part before the first dot counts, and trailing blanks and colons are dropped, so
    // "nul .txt" and "COM1:" both match.
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L':'))
        stem.pop_back();
    for (wchar_t& c : stem) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    for (const wchar_t* device : { L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$" }) {
        if (stem == device)
            return true;
    }
    // Exactly four characters are required, so "COM10" is not treated as a device.
    return stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) && stem[3] >= L'0'
        && stem[3] <= L'9';
}

bool IsRegularFile(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    // A disk file type alone also fits folders, so the directory attribute is checked as well.
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info)
        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace tvx

#endif
