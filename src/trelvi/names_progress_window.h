// "Tfz-Namen werden von TVX geladen": the small window that shows how far
// the names load has come.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QProgressBar;

namespace tvx {

class NamesProgressWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Title = "Tfz-Namen werden von TVX geladen";

    // Placed 10 right of and 130 below the drive window's outer corner.
    explicit NamesProgressWindow(QWidget* driveWindow);

    // Shows and activates the window and notes vehicle n (1..255) for the bar.
    void ShowVehicle(int n);
    // Runs while a reply is on the line: moves the bar and lets the window
    // system draw what changed; the user's input waits.
    void Paint();
    // The vehicle the bar shows once drawn.
    int Value() const;

private:
    static constexpr int PaintIntervalMs = 30;
    static constexpr int LastVehicle = 255;

    QProgressBar* bar_ = nullptr;
    QElapsedTimer sincePaint_;
    int vehicle_ = 1;
};

} // namespace tvx
