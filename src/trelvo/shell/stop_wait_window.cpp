#include "stop_wait_window.h"
#include "window_flags.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QWindow>

namespace tvx {

StopWaitWindow::StopWaitWindow(QWidget* parent)
    : QWidget(parent, ToolWindowFlags)
{
    setObjectName(QStringLiteral("stopWaitWindow"));
    setWindowTitle(QStringLiteral("Bitte warten..."));
    setFixedSize(200, 50);
    auto* text = new QLabel(QStringLiteral("Fahrzeuge werden angehalten!"), this);
    text->setObjectName(QStringLiteral("stopWaitText"));
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(10, 10, 180, 40);
    move(150, 200);
}

namespace {

constexpr int ExposeWaitMs = 300; // the most the window system gets to map the windows
constexpr int PaintSliceMs = 10; // paint events are let through this often during the wait

// Every visible window shown and painted; window events only, no user input.
bool AllWindowsExposed()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowHandle() && !w->windowHandle()->isExposed())
            return false;
    }
    return true;
}

void PaintVisibleWindows()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->repaint();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void StopWaitWindow::ShowPainted()
{
    show();
    raise();
    // A window manager maps a new window (and one shown just before, such as
    // the connect window) only after a round trip: wait for that, so that no
    // window stays black or see-through while the program blocks.
    QElapsedTimer waited;
    waited.start();
    while (!AllWindowsExposed() && waited.elapsed() < ExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, PaintSliceMs);
        QThread::msleep(1);
    }
    PaintVisibleWindows();
}

void StopWaitWindow::Wait(Clock& clock, int ms, const std::function<void(int waitedMs)>& afterSlice)
{
    // In slices, letting paint events through between them (no user input):
    // a window uncovered during the wait is drawn again at once.
    int waited = 0;
    while (waited < ms) {
        const int slice = ms - waited < PaintSliceMs ? ms - waited : PaintSliceMs;
        clock.SleepMs(slice);
        waited += slice;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (afterSlice)
            afterSlice(waited);
    }
}

} // namespace tvx
