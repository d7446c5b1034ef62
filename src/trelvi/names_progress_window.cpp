#include "names_progress_window.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QWindow>

namespace tvx {

NamesProgressWindow::NamesProgressWindow(QWidget* driveWindow)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("namesProgressWindow"));
    setWindowTitle(QString::fromUtf8(Title));
    setFixedSize(220, 40);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("namesProgress"));
    bar_->setGeometry(10, 10, 200, 20);
    bar_->setRange(1, 255);
    bar_->setValue(1);
    bar_->setTextVisible(false);
    if (driveWindow) {
        move(driveWindow->pos() + QPoint(10, 130));
        // Stays above the drive window it belongs to.
        if (driveWindow->windowHandle()) {
            winId();
            if (windowHandle())
                windowHandle()->setTransientParent(driveWindow->windowHandle());
        }
    }
}

void NamesProgressWindow::ShowVehicle(int n)
{
    if (!isVisible()) {
        show();
        raise();
    }
    // Asking the window manager again for a window it has already made
    // active would only keep it busy during the load.
    if (!isActiveWindow())
        activateWindow();
    // Only noted: the bar repaints itself at once when its value moves a
    // chunk, and this runs between a reply and the next request.
    vehicle_ = n;
}

void NamesProgressWindow::Paint()
{
    if (bar_->value() != vehicle_)
        bar_->setValue(vehicle_);
    // About 30 pictures a second; the last vehicle is always drawn.
    if (sincePaint_.isValid() && sincePaint_.elapsed() < PaintIntervalMs && vehicle_ != LastVehicle)
        return;
    sincePaint_.start();
    // Clicks and keys wait until the load is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int NamesProgressWindow::Value() const
{
    return vehicle_;
}

} // namespace tvx
