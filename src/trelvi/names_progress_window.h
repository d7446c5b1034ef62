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

    // Shows vehicle n (1..255) and paints at once; input stays blocked.
    void ShowVehicle(int n);
    int Value() const;

private:
    QProgressBar* bar_ = nullptr;
};

} // namespace tvx
