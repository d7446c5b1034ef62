// Safe saving on Windows: a temporary file beside the target, moved over it.
#include "atomic_replace_platform.h"

#include "windows_file_checks.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

namespace tvx {

namespace {

constexpr auto TemporaryRetryDelay = std::chrono::milliseconds(10);
constexpr int RenameAttempts = 50; // 10 ms apart: the file is open elsewhere

bool WriteAll(HANDLE handle, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// Where no temporary file can be made: as a plain save would,
// over the old bytes, then cut to the new length. Not safe against a crash,
// but the file keeps its attributes and rights.
bool WriteInPlace(const std::filesystem::path& target, const std::string& bytes)
{
    const HANDLE handle = CreateFileW(target.c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool ok = IsRegularFile(handle) && GetFileSizeEx(handle, &size);
    LARGE_INTEGER length;
    length.QuadPart = static_cast<LONGLONG>(bytes.size());
    // Room for the longer file first, so that a full disk fails before any
    // old byte is overwritten.
    if (ok && length.QuadPart > size.QuadPart)
        ok = SetFilePointerEx(handle, length, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
    LARGE_INTEGER start;
    start.QuadPart = 0;
    ok = ok && SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && WriteAll(handle, bytes) && SetEndOfFile(handle)
        && FlushFileBuffers(handle);
    return CloseHandle(handle) && ok;
}

// Marks the open temporary file for deletion when its handle closes.
void DiscardOnClose(HANDLE handle)
{
    FILE_DISPOSITION_INFO discard;
    discard.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &discard, sizeof discard);
}

// Opens the temporary file, or INVALID_HANDLE_VALUE when none can be made.
// It is shared for reading and deleting only: another save of the same file
// cannot open it for writing and waits (the lock of the POSIX branch), while
// the rename through MoveFileExW still works with the handle open. A
// leftover of an interrupted save is taken over: its writer is gone, so is
// its handle; one that cannot be overwritten (read-only, hidden) is removed
// once.
HANDLE OpenTemporary(const std::filesystem::path& temp, DWORD attributes)
{
    bool cleared = false;
    bool vanished = false;
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
            nullptr, CREATE_ALWAYS, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            // Over a leftover, CREATE_ALWAYS adds the requested attributes to
            // the old ones (Wine, run as root, even writes a read-only
            // leftover): set exactly the wanted ones.
            FILE_BASIC_INFO basic {};
            basic.FileAttributes = attributes;
            const bool regular = IsRegularFile(handle);
            if (regular && SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic))
                return handle;
            if (regular)
                DiscardOnClose(handle);
            CloseHandle(handle);
            return INVALID_HANDLE_VALUE;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            std::this_thread::sleep_for(TemporaryRetryDelay);
            continue;
        }
        if (error != ERROR_ACCESS_DENIED)
            return INVALID_HANDLE_VALUE;
        // Access denied: a leftover we may not overwrite, one whose deletion
        // is still pending, a folder in its place, or a folder we may not
        // write.
        const DWORD found = GetFileAttributesW(temp.c_str());
        if (found == INVALID_FILE_ATTRIBUTES) {
            if (vanished)
                return INVALID_HANDLE_VALUE; // nothing there: the folder refuses new files
            vanished = true;
            continue;
        }
        if (found & FILE_ATTRIBUTE_DIRECTORY)
            return INVALID_HANDLE_VALUE;
        if (!cleared) {
            cleared = true;
            SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (DeleteFileW(temp.c_str()))
                continue;
        }
        std::this_thread::sleep_for(TemporaryRetryDelay);
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool ReplacePlainFile(const std::filesystem::path& target, const std::string& bytes)
{
    if (IsDeviceName(target))
        return false;
    const DWORD old = GetFileAttributesW(target.c_str());
    const bool exists = old != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    // The rule a plain write obeys: a read-only file is not written.
    if (exists && (old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return false;
    // The new file keeps the attributes a user can see (hidden, archive).
    constexpr DWORD Keep
        = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD kept = exists ? old & Keep : 0;

    const std::filesystem::path temp = SaveTemporaryPath(target);
    const HANDLE handle = OpenTemporary(temp, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE)
        return exists && WriteInPlace(target, bytes);

    bool ok = WriteAll(handle, bytes) && FlushFileBuffers(handle);
    // Replaces the old file in one step. Windows refuses to replace a file
    // while anyone has it open (a reader of the other program, a virus
    // scanner): tried again for a moment, then the save fails and the old
    // file stays. Writing in place instead would hand that reader a torn
    // file and lose the old one on a crash.
    bool renamed = false;
    for (int attempt = 0; ok && !renamed && attempt < RenameAttempts; ++attempt) {
        renamed = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!renamed)
            std::this_thread::sleep_for(TemporaryRetryDelay);
    }
    if (!renamed)
        DiscardOnClose(handle);
    return CloseHandle(handle) && ok && renamed;
}

// Each link followed in turn, also one whose file does not exist yet, so
// that the link stays and its target is written. False for a loop.
bool ResolveWriteTarget(const std::filesystem::path& path, std::filesystem::path& target)
{
    target = path;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
            return true;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            return false;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return false;
}

} // namespace tvx
