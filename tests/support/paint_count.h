// Counts the paint events of one widget, for the windows that must not draw
// between a reply and the next request.
#pragma once

#include <QEvent>
#include <QObject>

namespace tvx {

class PaintCount final : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        Paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace tvx
