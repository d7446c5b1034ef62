// The record of started Trelvi on Windows: processes by handle, the close
// message for the polite end, and a run folder in the user's local
// application data.
#include "throttle_registry_platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>

namespace tvx {

namespace {

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h)
        : h_(h == INVALID_HANDLE_VALUE ? nullptr : h)
    {
    }
    ~Handle()
    {
        if (h_)
            ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HANDLE h_;
};

// A real folder: not a file, and no link or junction (a reparse point) that
// could lead the record somewhere else.
bool RealFolder(const std::filesystem::path& folder)
{
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool MakeRealFolder(const std::filesystem::path& folder)
{
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    return RealFolder(folder);
}

std::filesystem::path EnvironmentPath(const wchar_t* name)
{
    const wchar_t* value = ::_wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// The identity of a file: its volume and its number there.
bool FileIdentity(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info)
{
    const Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
    return file && ::GetFileInformationByHandle(file.Get(), &info);
}

struct WindowsOf {
    DWORD Pid;
    int Posted;
};

BOOL CALLBACK PostClose(HWND window, LPARAM data)
{
    auto* target = reinterpret_cast<WindowsOf*>(data);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == target->Pid && ::PostMessageW(window, WM_CLOSE, 0, 0))
        ++target->Posted;
    return TRUE;
}

} // namespace

long OwnProcessId()
{
    return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessStartTime(long pid, std::uint64_t& started)
{
    if (pid <= 0)
        return false;
    const Handle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
    // A process that has ended stays while anyone holds a handle to it (as
    // Trelvo holds its Trelvi's): it has ended all the same.
    if (!process || ::WaitForSingleObject(process.Get(), 0) != WAIT_TIMEOUT)
        return false;
    FILETIME creation {}, exit {}, kernel {}, user {};
    if (!::GetProcessTimes(process.Get(), &creation, &exit, &kernel, &user))
        return false;
    started = (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
    return started != 0;
}

std::filesystem::path ProcessProgram(long pid)
{
    if (pid <= 0)
        return {};
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process)
        return {};
    wchar_t name[32768];
    DWORD size = sizeof name / sizeof name[0];
    if (!::QueryFullProcessImageNameW(process.Get(), 0, name, &size))
        return {};
    return std::filesystem::path(std::wstring(name, size));
}

bool SameProgramFile(const std::filesystem::path& running, const std::filesystem::path& program)
{
    // Windows names one file in many ways (case, short names, / or \), so
    // the files themselves are compared.
    BY_HANDLE_FILE_INFORMATION a {}, b {};
    if (running.empty() || !FileIdentity(running, a) || !FileIdentity(program, b))
        return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
        && a.nFileIndexLow == b.nFileIndexLow;
}

std::string HostName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!::GetComputerNameA(name, &size))
        return {};
    return std::string(name, size);
}

std::string BootId()
{
    // The time the system started, as the system keeps it (there is no boot
    // identity on Windows); in whole seconds since 1601.
    struct TimeOfDay {
        LARGE_INTEGER BootTime;
        LARGE_INTEGER CurrentTime;
        LARGE_INTEGER TimeZoneBias;
        ULONG TimeZoneId;
        ULONG Reserved;
        ULONGLONG BootTimeBias;
        ULONGLONG SleepTimeBias;
    };
    using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll
        ? reinterpret_cast<Query>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQuerySystemInformation")))
        : nullptr;
    constexpr int SystemTimeOfDayInformation = 3;
    TimeOfDay time {};
    ULONG got = 0;
    if (!query || query(SystemTimeOfDayInformation, &time, sizeof time, &got) != 0 || time.BootTime.QuadPart <= 0)
        return {};
    return "boot " + std::to_string(time.BootTime.QuadPart / 10000000);
}

bool SignalProcess(long pid, bool killIt)
{
    if (pid <= 0)
        return false;
    if (killIt) {
        const Handle process(::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
        return process && ::TerminateProcess(process.Get(), 1);
    }
    // The polite end as QProcess::terminate asks for it: the close message
    // to the process's windows, which Trelvi takes as its close box.
    WindowsOf target { static_cast<DWORD>(pid), 0 };
    ::EnumWindows(PostClose, reinterpret_cast<LPARAM>(&target));
    return target.Posted > 0;
}

RegistryFolder PlatformRegistryFolder()
{
    RegistryFolder found;
    const std::filesystem::path own = EnvironmentPath(L"TRELVO_RUN_DIR");
    if (!own.empty() && own.is_absolute()) {
        found.Tried = own.u8string();
        if (MakeRealFolder(own))
            found.Path = own;
        return found;
    }
    // The user's local application data lies in the profile, which Windows
    // keeps to its user; no step on the way may be a link elsewhere.
    const std::filesystem::path local = EnvironmentPath(L"LOCALAPPDATA");
    const std::filesystem::path folder
        = (local.empty() ? std::filesystem::path("%LOCALAPPDATA%") : local) / "Trelvo" / "run";
    found.Tried = folder.u8string();
    if (local.empty() || !local.is_absolute() || !RealFolder(local) || !MakeRealFolder(local / "Trelvo")
        || !MakeRealFolder(folder))
        return found;
    found.Path = folder;
    return found;
}

bool ReadRecordFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes)
{
    // The link itself, not what it leads to; a folder does not open.
    const Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!file || ::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.Get(), &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
        || info.nFileSizeHigh != 0 || info.nFileSizeLow > maxBytes)
        return false;
    std::string data(maxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < data.size()) {
        DWORD n = 0;
        if (!::ReadFile(file.Get(), &data[got], static_cast<DWORD>(data.size() - got), &n, nullptr))
            return false;
        if (n == 0)
            break;
        got += n;
    }
    // A record that grew while it was read is as damaged as a large one.
    if (got > maxBytes)
        return false;
    data.resize(got);
    bytes = std::move(data);
    return true;
}

} // namespace tvx
