#include "progress_window.h"

#include "fonts.h"
#include "stop_key.h"
#include "window_flags.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

namespace tvx {

namespace {

// Repainting after every record would cost more than the line itself;
// about 30 pictures a second look just as smooth.
constexpr qint64 PaintIntervalMs = 30;
constexpr int LastValue = 255;

} // namespace

ProgressWindow::ProgressWindow(
    QWidget* parent, const QString& objectName, const QString& barName, const QString& labelName)
    : QWidget(parent, ToolWindowFlags)
{
    setObjectName(objectName);
    setFont(ControlFont());
    setFixedSize(220, labelName.isEmpty() ? 40 : 65);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(barName);
    bar_->setGeometry(10, 10, 200, 20);
    bar_->setRange(1, LastValue);
    bar_->setValue(1);
    bar_->setTextVisible(false);
    if (!labelName.isEmpty()) {
        label_ = new QLabel(this);
        label_->setObjectName(labelName);
        label_->setGeometry(10, 35, 200, 25);
        label_->setAlignment(Qt::AlignCenter);
        label_->setTextFormat(Qt::PlainText);
    }
}

void ProgressWindow::KeepAbove(QWidget* window)
{
    if (!window->windowHandle())
        return;
    winId();
    if (windowHandle())
        windowHandle()->setTransientParent(window->windowHandle());
}

void ProgressWindow::NoteValue(int n)
{
    value_ = n;
    if (n == LastValue)
        lastValueShown_ = false;
}

void ProgressWindow::AwaitingReply()
{
    if (bar_->value() != value_)
        bar_->setValue(value_);
    if (!lastValueShown_ || !sincePaint_.isValid() || sincePaint_.elapsed() >= PaintIntervalMs) {
        lastValueShown_ = true;
        Paint();
    }
}

void ProgressWindow::Paint()
{
    // The offscreen platform has no stacking order (and says so on each call).
    if (raiseOnPaint_ && QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    // Window-system events (expose, paint) only: the user's clicks wait and
    // are dropped on the disabled windows afterwards. Where Esc is to stop
    // every train meanwhile, the input comes through and all of it but Esc
    // is dropped at once.
    QCoreApplication::processEvents(
        StopKeyDuringWork::Active() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    sincePaint_.start();
}

} // namespace tvx
