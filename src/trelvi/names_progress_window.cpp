#include "names_progress_window.h"

namespace tvx {

NamesProgressWindow::NamesProgressWindow(QWidget* driveWindow)
    : ProgressWindow(nullptr, QStringLiteral("namesProgressWindow"), QStringLiteral("namesProgress"))
{
    setWindowTitle(QString::fromUtf8(Title));
    if (driveWindow) {
        move(driveWindow->pos() + QPoint(10, 130));
        KeepAbove(driveWindow);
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
    NoteValue(n);
}

} // namespace tvx
