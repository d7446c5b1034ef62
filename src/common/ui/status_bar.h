// The status bar of the fixed-size windows, made alike in both programs.
#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QStatusBar;
class QWidget;

namespace tvx {

struct StatusBarParts {
    QStatusBar* Bar = nullptr;
    QLabel* Field = nullptr; // the one field, over the bar's whole width
};

// A status bar at rect without a size grip (the window has a fixed size),
// set off from the window by a line above it.
StatusBarParts MakeStatusBar(QWidget* parent, const QRect& rect, const QString& barName, const QString& fieldName);

} // namespace tvx
