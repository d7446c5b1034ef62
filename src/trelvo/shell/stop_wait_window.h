// The small "Bitte warten..." window shown while stopped throttles' vehicles
// are halted.
#pragma once

#include <QWidget>

namespace tvx {

class StopWaitWindow final : public QWidget {
    Q_OBJECT
public:
    explicit StopWaitWindow(QWidget* parent = nullptr);

    // Shows the window and paints it at once: the caller blocks afterwards.
    void ShowPainted();
};

} // namespace tvx
