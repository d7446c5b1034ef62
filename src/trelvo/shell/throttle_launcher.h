// Starts one Trelvi process: the program file, its three arguments and the
// shared working directory.
#pragma once

#include "trelvo_state.h"

#include <QString>

#include <filesystem>
#include <memory>

class QProcess;

namespace tvx {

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
    // shell) in workDir and does not wait for it. Null when it did not start.
    std::shared_ptr<QProcess> Start(int deviceIndex, ScreenPoint slot,
                                    const std::filesystem::path& workDir) const;

private:
    QString program_;
};

} // namespace tvx
