// Safe saving: a file is replaced by its new bytes in one step, through a
// temporary file beside it, so that a crash or a full disk leaves either the
// old file or the complete new one.
#pragma once

#include <filesystem>
#include <string>

namespace tvx {

// Replaces the file with the bytes so that it is either the old file or the
// complete new one: written to a temporary file beside it and renamed into
// place. The file keeps its permission bits (and owner and group where they
// can be kept). A file the user may not write is not replaced. Where no
// temporary file can be made or renamed (a folder the user may not write),
// an existing writable file is written in place. False on any failure; the
// old file then stays as it was.
// Through symbolic links the file they lead to is written and the links
// stay, also where that file does not exist yet. Only a plain file is ever
// replaced: a device, a named pipe or a folder is refused and left alone.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Where a write to the path lands: every symbolic link on the way followed
// (also to a file that does not exist yet), but on POSIX systems only where
// the kernel's fs.protected_symlinks rule would follow it: the user's own
// link, a link in a folder that is not both sticky and world-writable, or
// the link of that folder's owner. False for any other link, a loop or a
// missing folder. WriteFileAtomically writes there.
bool ResolveWriteTarget(const std::filesystem::path& path, std::filesystem::path& target);

// The temporary file of a save on Windows, and the start of the names of a
// save's temporary files elsewhere (which end in a random part and ".tmp",
// are created new for each save and never reused): beside the file, short,
// so that any file name leaves room for it.
std::filesystem::path SaveTemporaryPath(const std::filesystem::path& target);

} // namespace tvx
