/*
 * A push button whose style draws only its frame and face, without text or icon, and whose own
 * pixmap is painted on top at its natural size, centred and clipped inside the border. Two helpers
 * create either such a button or a plain label with a centred picture, each with an object name, a
 * geometry and a picture from Picture.
 */
#include "picture_button.h"

#include "assets.h"

#include <QIcon>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tvx {

namespace {

// The button's own border, left visible around the picture.
constexpr int ButtonBorder = 2;

} // namespace

PictureButton::PictureButton(const QPixmap& picture, QWidget* parent)
    : QPushButton(parent)
    , picture_(picture)
{
    // Tab focus only, so a click does not move the keyboard focus to the button.
    setFocusPolicy(Qt::TabFocus);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With text and icon removed, the style draws only the button's frame and face.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    if (picture_.isNull())
        return;
    const QRect inside = rect().adjusted(ButtonBorder, ButtonBorder, -ButtonBorder, -ButtonBorder);
    // Dividing by the device pixel ratio gives the logical size: a 50x50 pixmap at ratio 2 covers
    // 25x25 on screen.
    QRect target(QPoint(0, 0), picture_.size() / picture_.devicePixelRatio());
    target.moveCenter(rect().center());
    if (isDown())
        target.translate(1, 1); // the face sinks while pressed
    // For a 25x25 button, the clip is the 21x21 area from (2,2), so an oversized picture never
    // covers the border.
    painter.setClipRect(inside);
    // When disabled, QIcon derives the greyed look from the picture.
    const QPixmap shown = isEnabled() ? picture_ : QIcon(picture_).pixmap(picture_.size(), QIcon::Disabled);
    painter.drawPixmap(target.topLeft(), shown);
}

PictureButton* MakePictureButton(
    QWidget* parent, const QString& objectName, const QRect& rect, const QString& pictureName, const QString& toolTip)
{
    auto* button = new PictureButton(tvx::Picture(pictureName), parent);
    button->setObjectName(objectName);
    button->setGeometry(rect);
    button->setToolTip(toolTip);
    return button;
}

QLabel* MakePictureLabel(QWidget* parent, const QString& objectName, const QRect& rect, const QString& pictureName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(tvx::Picture(pictureName));
    return label;
}

} // namespace tvx
