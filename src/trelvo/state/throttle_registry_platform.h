// What the record of started Trelvi needs from the system: processes, the
// machine, the run folder and the reading of one record. One file per
// platform implements it (throttle_registry_posix.cpp,
// throttle_registry_windows.cpp).
#pragma once

#include "throttle_registry.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tvx {

// Our own process: its number.
long OwnProcessId();
// The start time of a running process; false when it does not run (or only
// its exit status is left) or the system does not tell.
bool ProcessStartTime(long pid, std::uint64_t& started);
// The full path of the program file a running process runs, links resolved,
// without the " (deleted)" an updated program leaves; empty when unknown.
std::filesystem::path ProcessProgram(long pid);
// Whether a process's program file (as ProcessProgram names it) is the
// program file given (its full path, links resolved).
bool SameProgramFile(const std::filesystem::path& running, const std::filesystem::path& program);
// This machine's name and the identity of its current boot ("" if unknown).
std::string HostName();
std::string BootId();
// A polite end (the program's close) or the kill; false when not sent.
bool SignalProcess(long pid, bool kill);
// The run folder as FindRegistryFolder describes it.
RegistryFolder PlatformRegistryFolder();
// The bytes of a record file of ours: a plain file (not a link) owned by
// this user, at most maxBytes long; false otherwise.
bool ReadRecordFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes);

} // namespace tvx
