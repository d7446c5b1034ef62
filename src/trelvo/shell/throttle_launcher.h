// Starts one Trelvi process: the program file, its three arguments and the
// shared working directory.
#pragma once

#include "settings.h"
#include "trelvo_state.h"

#include <QString>

#include <array>
#include <filesystem>
#include <memory>

namespace tvx {

class ThrottleHandle;
class ThrottleWatcher;

// Trelvi beside Trelvo's own executable, else on the search path; the bare
// file name when neither has it (the start then fails).
QString FindTrelviProgram();

class ThrottleLauncher {
public:
    ThrottleLauncher();

    // Tests put a recording program in Trelvi's place.
    void SetProgram(const QString& program) { program_ = program; }
    const QString& Program() const { return program_; }

    // Runs the program with the arguments index, x and y (never through a
    // shell) in workDir, with the line channel on its standard input and
    // output, under the watcher, and does not wait for it. comPort is the
    // device's port, the one the process drives until it says otherwise;
    // devicePorts: each device entry's port. Null when it did not start.
    const ThrottleHandle* Start(ThrottleWatcher& watcher, int deviceIndex, int comPort, ScreenPoint slot,
        const std::filesystem::path& workDir, const std::array<int, DeviceCount>& devicePorts) const;

private:
    QString program_;
};

} // namespace tvx
