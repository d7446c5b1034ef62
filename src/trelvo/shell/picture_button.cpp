/*
 * Builds the picture buttons and labels of the windows. Each gets its object name, fixed geometry
 * and the named picture from Picture, and the parent owns it through Qt's parent link.
 */
#include "picture_button.h"

#include "assets.h"

#include <QLabel>
#include <QPushButton>

namespace tvx {

namespace {

// Room for the button's own border around the picture.
constexpr int ButtonBorder = 2;

} // namespace

QPushButton* MakePictureButton(QWidget* parent, const QString& objectName, const QRect& rect,
                               const QString& pictureName, const QString& toolTip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setGeometry(rect);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::TabFocus);
    const QPixmap picture = Picture(pictureName);
    if (!picture.isNull()) {
        button->setIcon(QIcon(picture));
        // Never larger than the picture (no blurring), never beyond the border.
        const QSize room = rect.size() - QSize(2 * ButtonBorder, 2 * ButtonBorder);
        button->setIconSize(picture.size().boundedTo(room));
    }
    return button;
}

QLabel* MakePictureLabel(QWidget* parent, const QString& objectName, const QRect& rect, const QString& pictureName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Picture(pictureName));
    return label;
}

} // namespace tvx
