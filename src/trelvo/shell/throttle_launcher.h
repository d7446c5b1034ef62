// Starts one Trelvi process: the program file, its three arguments and the
// shared working directory.
#pragma once

#include "trelvo_state.h"

#include <QString>

#include <filesystem>
#include <memory>

namespace tvx {

class ThrottleProcess;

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
    // output, and does not wait for it. comPort is the device's port, the
    // one the process drives until it says otherwise. Null when it did not
    // start.
    std::shared_ptr<ThrottleProcess> Start(
        int deviceIndex, int comPort, ScreenPoint slot, const std::filesystem::path& workDir) const;

private:
    QString program_;
};

} // namespace tvx
