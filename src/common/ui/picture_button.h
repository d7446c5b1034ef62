// Buttons that show a picture of the set instead of text, as all of
// Trelvo's and Trelvi's windows use them.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QString>

class QLabel;

namespace tvx {

// The picture is drawn at its own size, centred and clipped to the inside of
// the button's border, so pictures made to the button's size stay sharp.
class PictureButton final : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QPixmap& picture, QWidget* parent = nullptr);

    const QPixmap& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

// A button at rect with the picture (nothing when the picture is missing)
// and the tooltip.
PictureButton* MakePictureButton(
    QWidget* parent, const QString& objectName, const QRect& rect, const QString& pictureName, const QString& toolTip);

// A label at rect showing the picture centred.
QLabel* MakePictureLabel(QWidget* parent, const QString& objectName, const QRect& rect, const QString& pictureName);

} // namespace tvx
