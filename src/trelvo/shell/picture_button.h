// Buttons that show a picture of the set instead of text, as all of
// Trelvo's windows use them.
#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tvx {

// A button at rect with the picture (nothing when the picture is missing)
// and the tooltip.
QPushButton* MakePictureButton(QWidget* parent, const QString& objectName, const QRect& rect,
                               const QString& pictureName, const QString& toolTip);

// A label at rect showing the picture centred.
QLabel* MakePictureLabel(QWidget* parent, const QString& objectName, const QRect& rect,
                         const QString& pictureName);

} // namespace tvx
