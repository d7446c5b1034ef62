// Safe saving on POSIX systems: a temporary file of a random name beside the
// target, renamed over it, and the links on the way checked as the kernel
// checks them.
#include "atomic_replace_platform.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#ifdef __linux__
#include <sys/random.h>
#endif
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tvx {

namespace {

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Where no temporary file can be made: as a plain save would, over the
// old bytes, then cut to the new length. Not safe against a crash, but the
// file keeps its owner, rights and links.
bool WriteInPlace(const std::filesystem::path& target, const std::string& bytes)
{
    // Never through a link: in a shared folder another user could have put
    // one in the file's place since it was looked at.
    const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const int flags = ok ? fcntl(fd, F_GETFL) : -1;
    ok = ok && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    // Room for the longer file first: a full disk halfway through would leave
    // neither the old nor the new file (no temporary file is made just when
    // the disk has no room for one).
    if (ok && static_cast<off_t>(bytes.size()) > st.st_size) {
        const int reserved = posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        ok = reserved == 0 || reserved == EOPNOTSUPP;
    }
    ok = ok && WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    return ok;
}

// Names of this file's temporary files: a prefix of its own, a random part
// nobody can predict, so that nobody can plant a file there first.
std::string TemporaryStem(const std::filesystem::path& target)
{
    std::string stem = SaveTemporaryPath(target).filename().string();
    stem.resize(stem.size() - 4); // ".tmp"
    return stem;
}

// 48 bits from the system's random source: nobody can predict the next
// name from earlier ones, as they could from a generator with a small seed.
unsigned long long RandomBits48()
{
    unsigned char bytes[6] = {};
    std::size_t got = 0;
#ifdef __linux__
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
#endif
    if (got < sizeof bytes) {
        // No getrandom (an old kernel, another system): the random device.
        std::random_device device;
        const unsigned long long high = device();
        const unsigned long long low = device();
        return ((high << 32) | (low & 0xFFFFFFFFull)) & 0xFFFFFFFFFFFFull;
    }
    unsigned long long value = 0;
    for (const unsigned char b : bytes)
        value = (value << 8) | b;
    return value;
}

std::filesystem::path RandomTemporaryPath(const std::filesystem::path& target)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%012llx.tmp", RandomBits48());
    return target.parent_path() / (TemporaryStem(target) + suffix);
}

// Removes what killed saves of this file left: only our own plain files that
// no running save holds (a save locks its temporary file while it writes).
// Whatever else carries the name (another user's file, a link) is left
// alone and never opened as a file to write.
void RemoveLeftovers(const std::filesystem::path& target)
{
    const std::string stem = TemporaryStem(target);
    const std::filesystem::path folder = target.parent_path();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < stem.size() + 4 || name.compare(0, stem.size(), stem) != 0
            || name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::filesystem::path leftover = folder / name;
        struct stat named;
        if (lstat(leftover.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid())
            continue;
        const int fd = open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
            && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat again;
            if (lstat(leftover.c_str(), &again) == 0 && again.st_dev == opened.st_dev && again.st_ino == opened.st_ino)
                unlink(leftover.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

// Creates a new temporary file of our own, locked while the save runs; -1
// when none can be made. Created exclusively and never through a link, so
// an existing file (planted, or another save's) is never taken over.
int OpenTemporary(const std::filesystem::path& target, std::filesystem::path& temp)
{
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        temp = RandomTemporaryPath(target);
        const int fd
            = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            return -1;
        }
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return -1;
        }
        // A cleanup of leftovers in another process may have removed it
        // between its creation and the lock: then make another.
        struct stat named;
        if (lstat(temp.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            close(fd);
            continue;
        }
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            unlink(temp.c_str());
            close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

// The rights a plain new file would get. The mask is read where the system
// shows it, since setting and restoring it races with other threads.
mode_t NewFileMode()
{
    mode_t mask = 0;
    bool known = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned value = 0;
        while (!known && std::fgets(line, sizeof line, status))
            known = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        mask = static_cast<mode_t>(value);
    }
    if (!known) {
        mask = umask(022);
        umask(mask);
    }
    return 0666 & ~mask;
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The rule the kernel applies with fs.protected_symlinks: a link is followed
// when it is the user's own, when its folder is not both sticky and
// world-writable, or when it belongs to the folder's owner. The save reads
// each link itself, so the kernel's guard never sees them; without the rule
// another user's link in a shared folder such as /tmp would make the save
// write wherever it points.
bool MayFollowLink(const struct stat& link, const struct stat& folder)
{
    if (link.st_uid == geteuid())
        return true;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return folder.st_uid == link.st_uid;
}

} // namespace

bool ReplacePlainFile(const std::filesystem::path& target, const std::string& bytes)
{
    struct stat old;
    const bool exists = lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    // Only a plain file is ever replaced: a device, a named pipe or a folder
    // stays as it is (renaming over /dev/null as root would replace it).
    if (exists && !S_ISREG(old.st_mode))
        return false;
    // The rule a plain write obeys (root may write anything but an immutable file).
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    const bool canWriteInPlace = exists;

    RemoveLeftovers(target);
    std::filesystem::path temp;
    const int fd = OpenTemporary(target, temp);
    if (fd < 0)
        return canWriteInPlace && WriteInPlace(target, bytes);

    bool keepsOwner = true;
    if (exists && fchown(fd, old.st_uid, old.st_gid) != 0) {
        struct stat now;
        keepsOwner = fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
    }
    if (!keepsOwner) {
        // Renaming would hand the file to us: write it in place instead.
        unlink(temp.c_str());
        close(fd);
        return canWriteInPlace && WriteInPlace(target, bytes);
    }
    // Best effort: some file systems (FAT) have no permission bits to set.
    fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode());
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    bool renamed = false;
    if (ok)
        renamed = rename(temp.c_str(), target.c_str()) == 0;
    if (!renamed)
        unlink(temp.c_str());
    ok = (close(fd) == 0) && ok;
    if (renamed) {
        SyncFolder(target.parent_path());
        return ok;
    }
    // A folder that lets us create but not replace (a sticky folder and
    // another user's file): a plain write still works.
    return ok && canWriteInPlace && WriteInPlace(target, bytes);
}

// A path without links: each part of the path is looked at in turn and every
// link followed (also one whose file does not exist yet, so that a save keeps
// the link and writes its target), but only where MayFollowLink allows it.
// False for a loop, a link not to be followed, a missing folder or a name
// ending in "/".
bool ResolveWriteTarget(const std::filesystem::path& path, std::filesystem::path& target)
{
    if (path.empty() || !path.has_filename())
        return false;
    std::error_code ec;
    const std::filesystem::path whole = path.is_absolute() ? path : std::filesystem::current_path(ec) / path;
    if (ec)
        return false;
    const std::filesystem::path parts = whole.relative_path();
    std::deque<std::filesystem::path> rest(parts.begin(), parts.end());
    std::filesystem::path done = whole.root_path();
    int links = 0;
    while (!rest.empty()) {
        const std::filesystem::path part = rest.front();
        rest.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            done = done.parent_path(); // done holds no links, so this is the real parent
            continue;
        }
        const std::filesystem::path next = done / part;
        struct stat st;
        if (lstat(next.c_str(), &st) != 0) {
            // A new file; every folder on the way must exist.
            if (errno != ENOENT || !rest.empty())
                return false;
            target = next;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat folder;
            if (++links > MaxLinks || lstat(done.c_str(), &folder) != 0 || !MayFollowLink(st, folder))
                return false;
            const std::filesystem::path to = std::filesystem::read_symlink(next, ec);
            if (ec || to.empty())
                return false;
            const std::filesystem::path toParts = to.relative_path();
            rest.insert(rest.begin(), toParts.begin(), toParts.end());
            if (to.is_absolute())
                done = to.root_path();
            continue;
        }
        done = next;
    }
    target = done;
    return true;
}

} // namespace tvx
