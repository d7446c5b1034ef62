// "Tfz-Namen werden von TVX geladen": the progress window that shows how far
// the names load has come.
#pragma once

#include "progress_window.h"

namespace tvx {

class NamesProgressWindow final : public ProgressWindow {
    Q_OBJECT
public:
    static constexpr const char* Title = "Tfz-Namen werden von TVX geladen";

    // Placed 10 right of and 130 below the drive window's outer corner, and
    // kept above it.
    explicit NamesProgressWindow(QWidget* driveWindow);

    // Shows and activates the window and notes vehicle n (1..255) for the bar.
    void ShowVehicle(int n);
};

} // namespace tvx
