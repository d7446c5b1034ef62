// Esc stops every train from every Trelvo window where Esc has no other
// meaning, also while a transfer keeps the window thread busy.
#pragma once

#include <functional>

class QWidget;

namespace tvx {

// Esc in the window (whichever of its controls has the focus) calls
// stopAll, when there is one to call.
void BindStopAllKey(QWidget* window, std::function<void()> stopAll);

// Esc in a popup that takes the keyboard while it is open (a context menu)
// keeps its own meaning there, closing it, and calls stopAll as well.
void PassStopAllKey(QWidget* popup, std::function<void()> stopAll);

// While it lives (a transfer blocks the window thread), the user's clicks
// and keys are dropped as they arrive, except Esc, which calls stopAll.
// Held back instead, they would act on whatever window is active when the
// work is done: a key pressed during a transfer answered a warning that had
// appeared meanwhile, unseen.
class StopKeyDuringWork {
public:
    explicit StopKeyDuringWork(std::function<void()> stopAll);
    ~StopKeyDuringWork();
    StopKeyDuringWork(const StopKeyDuringWork&) = delete;
    StopKeyDuringWork& operator=(const StopKeyDuringWork&) = delete;

    // Whether one is in force: the work then lets all events through,
    // knowing that no input but Esc gets anywhere.
    static bool Active();
};

} // namespace tvx
