#include "stop_wait_window.h"

#include <QCoreApplication>
#include <QLabel>

namespace tvx {

StopWaitWindow::StopWaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("StopWaitWindow"));
    setWindowTitle(QStringLiteral("Bitte warten..."));
    setFixedSize(200, 50);
    auto* text = new QLabel(QStringLiteral("Fahrzeuge werden angehalten!"), this);
    text->setObjectName(QStringLiteral("StopWaitText"));
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(10, 10, 180, 40);
    move(150, 200);
}

void StopWaitWindow::ShowPainted()
{
    show();
    // Let the window system map the window, but take no user input: the
    // wait that follows must not run any of the user's actions.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

} // namespace tvx
