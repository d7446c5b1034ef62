/*
 * Esc reaches a stop-all callback in three ways. In a window it works through a shortcut. In a
 * popup an event filter only watches and passes everything on. During blocking work, one filter
 * installed on the application swallows every user input event and calls stopAll on each Esc
 * press. Active lets the work loop decide whether to process all events or to exclude user input.
 */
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

// A press of Esc, not its key repeat: one stop per press.
bool IsStopKeyPress(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && !key->isAutoRepeat();
}

// Lets every event through; Esc also calls stopAll.
class StopKeyWatcher final : public QObject {
public:
    StopKeyWatcher(QObject* parent, std::function<void()> stopAll)
        : QObject(parent)
        , stopAll_(std::move(stopAll))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (IsStopKeyPress(event) && stopAll_)
            stopAll_();
        // Returning false lets the popup still receive Esc and close itself.
        return false;
    }

private:
    std::function<void()> stopAll_;
};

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
            if (IsStopKeyPress(event) && stopAll_)
                stopAll_();
            // Every key press is swallowed, Esc too after stopAll, so no widget acts on it.
            return true;
        case QEvent::KeyRelease:
        // Shortcut events are dropped as well, so no shortcut can fire during the work.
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
        // Paint, expose, timer and other events pass, so the windows keep redrawing.
        default:
            return false;
        }
    }

private:
    std::function<void()> stopAll_;
};

// Set while a StopKeyDuringWork has its filter installed; a second one constructed meanwhile
// installs nothing.
InputDropper* activeDropper = nullptr;

} // namespace

void BindStopAllKey(QWidget* window, std::function<void()> stopAll)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // WindowShortcut fires wherever the focus lies inside this window.
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [stopAll = std::move(stopAll)] {
        if (stopAll)
            stopAll();
    });
}

void PassStopAllKey(QWidget* popup, std::function<void()> stopAll)
{
    popup->installEventFilter(new StopKeyWatcher(popup, std::move(stopAll)));
}

StopKeyDuringWork::StopKeyDuringWork(std::function<void()> stopAll)
{
    // Without an application or a callback nothing is installed and Active stays false.
    if (activeDropper || !QCoreApplication::instance() || !stopAll)
        return;
    activeDropper = new InputDropper(std::move(stopAll));
    // An application-level filter sees the events of every object before they are delivered.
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
