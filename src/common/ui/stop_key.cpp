#include "stop_key.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <utility>

namespace tvx {

namespace {

class InputDropper final : public QObject {
public:
    explicit InputDropper(std::function<void()> stopAll)
        : stopAll_(std::move(stopAll))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
                && !static_cast<QKeyEvent*>(event)->isAutoRepeat() && stopAll_)
                stopAll_();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> stopAll_;
};

InputDropper* activeDropper = nullptr;

} // namespace

void BindStopAllKey(QWidget* window, std::function<void()> stopAll)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [stopAll = std::move(stopAll)] {
        if (stopAll)
            stopAll();
    });
}

StopKeyDuringWork::StopKeyDuringWork(std::function<void()> stopAll)
{
    if (activeDropper || !QCoreApplication::instance() || !stopAll)
        return;
    activeDropper = new InputDropper(std::move(stopAll));
    QCoreApplication::instance()->installEventFilter(activeDropper);
}

StopKeyDuringWork::~StopKeyDuringWork()
{
    if (!activeDropper)
        return;
    QCoreApplication::instance()->removeEventFilter(activeDropper);
    delete activeDropper;
    activeDropper = nullptr;
}

bool StopKeyDuringWork::Active()
{
    return activeDropper != nullptr;
}

} // namespace tvx
