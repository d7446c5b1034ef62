/*
 * Creates a status bar at a fixed rect, with no size grip and a top border line, that holds one
 * label; stretch factor 1 widens that label to the bar's width.
 */
#include "status_bar.h"

#include <QLabel>
#include <QStatusBar>

namespace tvx {

StatusBarParts MakeStatusBar(QWidget* parent, const QRect& rect, const QString& barName, const QString& fieldName)
{
    StatusBarParts parts;
    parts.Bar = new QStatusBar(parent);
    parts.Bar->setObjectName(barName);
    parts.Bar->setSizeGripEnabled(false);
    parts.Bar->setGeometry(rect);
    parts.Bar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid palette(mid); }"));
    parts.Field = new QLabel(parts.Bar);
    parts.Field->setObjectName(fieldName);
    parts.Bar->addWidget(parts.Field, 1);
    return parts;
}

} // namespace tvx
