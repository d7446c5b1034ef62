// The small "Bitte warten..." window shown while stopped throttles' vehicles
// are halted.
#pragma once

#include "serial_port.h"

#include <QWidget>

#include <functional>

namespace tvx {

class StopWaitWindow final : public QWidget {
    Q_OBJECT
public:
    explicit StopWaitWindow(QWidget* parent = nullptr);

    // Shows the window and paints it, and every other visible window, at
    // once: the caller blocks afterwards.
    void ShowPainted();
    // Waits ms on the clock while keeping the windows painted; user input
    // waits until afterwards. afterSlice, when given, runs after each slice
    // with the milliseconds waited so far.
    void Wait(Clock& clock, int ms, const std::function<void(int waitedMs)>& afterSlice = {});
};

} // namespace tvx
