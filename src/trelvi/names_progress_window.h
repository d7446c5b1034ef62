// "Tfz-Namen werden von TVX geladen": the small window that shows how far
// the names load has come.
#pragma once

#include <QWidget>

class QProgressBar;

namespace tvx {

class NamesProgressWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Title = "Tfz-Namen werden von TVX geladen";

    // Placed 10 right of and 130 below the drive window's outer corner.
    explicit NamesProgressWindow(QWidget* driveWindow);

    // Shows and activates the window and sets the bar to vehicle n (1..255).
    void ShowVehicle(int n);
    // Lets the window system draw what changed; the user's input waits.
    void Paint();
    int Value() const;

private:
    QProgressBar* bar_ = nullptr;
};

} // namespace tvx
