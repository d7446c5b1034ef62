// Start window (menu buttons, separator, logo, device picture) and the
// printout's logo.

#include "paint_kit.h"
#include "picture_painters.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace tvx::pictures {

namespace {

const QString WordMark = QStringLiteral("Trelvo");

// The menu buttons carry their action as a word; the icon beside it tells
// them apart at a glance.
void DrawMenuText(QPainter& p, const QSize& size, const QString& text)
{
    DrawLabel(p, QRectF(24.0, 0.0, size.width() - 27.0, size.height()), text, 12.0, true, Colors::Ink,
        Qt::AlignVCenter | Qt::AlignLeft);
}

void DrawLocomotive(QPainter& p, const QRectF& box)
{
    // Drawn on a 20 x 16 grid, scaled into box.
    p.save();
    // translate comes before scale, so grid points are scaled first and then moved to the box
    // corner; PaintMenuDrive passes a 20 x 16 box at (2, 3), which gives scale 1 and a shift of
    // (2, 3).
    p.translate(box.topLeft());
    p.scale(box.width() / 20.0, box.height() / 16.0);
    // The low hood runs from x 1.5 to 11.5 at height 6.5 and the cab rises to 2.5 between 11.5 and
    // 18.5; the half-unit coordinates put edges on pixel centres when the scale is 1.
    QPainterPath body;
    body.moveTo(1.5, 12.5);
    body.lineTo(1.5, 6.5);
    body.lineTo(11.5, 6.5);
    body.lineTo(11.5, 2.5);
    body.lineTo(18.5, 2.5);
    body.lineTo(18.5, 12.5);
    body.closeSubpath();
    FillOutlined(p, body, Colors::Blue, Colors::BlueDark);
    // The bottom of this box meets the hood top at 6.5, so it stands on the hood; the next box
    // lies inside the cab.
    FillOutlined(p, QRectF(3.5, 3.0, 2.5, 3.5), Colors::Case, Colors::Ink);
    FillOutlined(p, QRectF(13.5, 4.0, 3.5, 3.0), Colors::BlueLight, Colors::BlueDark);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Red);
    // The stripe spans x 2 to 18, inside the body's 1.5 to 18.5.
    p.drawRect(QRectF(2.0, 9.5, 16.0, 1.5));
    p.restore();
    // The wheels are drawn after the body so they cover its bottom edge at 12.5; at radius 2
    // around y 13.5 they reach 15.5, still inside the 16-unit grid.
    for (const qreal x : { 4.5, 9.0, 15.0 }) {
        QPainterPath wheel;
        wheel.addEllipse(QPointF(x, 13.5), 2.0, 2.0);
        FillOutlined(p, wheel, Colors::Case, Colors::Ink, 0.8);
    }
    // Undoes the translate and scale, so the caller's painter is left as it was.
    p.restore();
}

// Two rails with sleepers, the railway under the word mark.
void DrawTrack(QPainter& p, qreal left, qreal right, qreal top, qreal gauge, qreal rail, const QColor& railColor,
    const QColor& sleeperColor, qreal sleeperPitch)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(sleeperColor);
    // Each sleeper is 40% of the pitch wide and at least 1 wide; a pitch of 4 gives 1.6.
    const qreal sleeperW = std::max(1.0, sleeperPitch * 0.4);
    // The first sleeper starts 0.3 pitch in, and the loop stops before a sleeper would pass right.
    // In the logo the first sleeper is at 7.2, then 11.2, and so on.
    for (qreal x = left + sleeperPitch * 0.3; x + sleeperW <= right; x += sleeperPitch) {
        // The sleeper runs from one rail thickness above the upper rail to one below the lower
        // rail's bottom. In the logo that is y 19 to 25, the grid's bottom edge.
        p.drawRect(QRectF(x, top - rail, sleeperW, gauge + 3.0 * rail));
    }
    // The rails are painted after the sleepers so they lie across them.
    p.setBrush(railColor);
    p.drawRect(QRectF(left, top, right - left, rail));
    p.drawRect(QRectF(left, top + gauge, right - left, rail));
    p.restore();
}

// The word mark on a track ending at a red signal lamp, laid out on a
// 135 x 25 grid and scaled into box.
void DrawLogoMark(QPainter& p, const QRectF& box)
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 135.0, box.height() / 25.0);
    // The rails lie at y 20 and 23 from x 6 to 125; the word and lamp are placed against these
    // numbers.
    DrawTrack(p, 6.0, 125.0, 20.0, 3.0, 1.0, Colors::CaseLight, Colors::GreyLight, 4.0);
    QPainterPath lamp;
    // At radius 3 the lamp spans x 126 to 132, just past the track end at 125.
    lamp.addEllipse(QPointF(129.0, 21.5), 3.0, 3.0);
    FillOutlined(p, lamp, Colors::Red, Colors::RedDark, 0.8);
    QFont font = PictureFont(23.0, true);
    font.setItalic(true);
    // Without hinting, the glyph outlines are not fitted to a pixel grid that the later scaling
    // would not keep.
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath word;
    // Text added at the origin has its baseline at y 0, so the glyphs lie at negative y until
    // translated.
    word.addText(0.0, 0.0, font, WordMark);
    // The centre of the inked bounds is used, not the text advance. 65.5 is the middle of the
    // track from 6 to 125, and 18 sets the baseline two units above the upper rail at 20.
    const QRectF ink = word.boundingRect();
    // Baseline just above the track, centred over it.
    word.translate(65.5 - ink.center().x(), 18.0);
    FillOutlined(p, word, Colors::BlueDark, Colors::BlueDark, 0.0);
    p.restore();
}

} // namespace

void PaintMenuConnect(QPainter& p, const QSize& size)
{
    // A throttle on its cable.
    DrawMiniThrottle(p, PixelBox(7, 5, 15, 10));
    p.save();
    p.setPen(QPen(Colors::Ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(7.0, 10.0);
    cable.cubicTo(2.0, 10.0, 3.0, 19.0, 8.0, 19.0);
    cable.lineTo(12.0, 19.0);
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Ink);
    p.drawRoundedRect(QRectF(11.5, 16.5, 5.0, 5.0), 1.0, 1.0);
    p.drawRect(QRectF(16.5, 17.3, 2.5, 1.0));
    p.drawRect(QRectF(16.5, 19.7, 2.5, 1.0));
    p.restore();
    DrawMenuText(p, size, QStringLiteral("Verbinden"));
}

void PaintMenuManage(QPainter& p, const QSize& size)
{
    // The vehicle table.
    FillOutlined(p, PixelBox(3, 4, 18, 17), Colors::Paper, Colors::Ink);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Blue);
    // A blue header row and a light blue row stand for a selected vehicle. The vertical line at x
    // 8.5 splits off a narrow first column.
    p.drawRect(QRectF(3.5, 4.5, 17.0, 3.0));
    p.setBrush(Colors::BlueLight);
    p.drawRect(QRectF(3.5, 12.0, 17.0, 3.0));
    p.setPen(InkPen(Colors::Line));
    p.drawLine(QPointF(8.5, 7.5), QPointF(8.5, 20.0));
    for (const qreal y : { 10.5, 16.5, 18.5 }) {
        p.drawLine(QPointF(4.0, y), QPointF(20.0, y));
    }
    p.restore();
    DrawMenuText(p, size, QStringLiteral("Verwalten"));
}

void PaintMenuDrive(QPainter& p, const QSize& size)
{
    // The box matches the 20 x 16 grid, so the locomotive is drawn at one unit per pixel.
    DrawLocomotive(p, QRectF(2.0, 3.0, 20.0, 16.0));
    FillOutlined(p, PixelBox(1, 20, 22, 2), Colors::Case, Colors::Case);
    DrawMenuText(p, size, QStringLiteral("Fahren"));
}

void PaintSeparator(QPainter& p, const QSize& size)
{
    // An etched groove, as the platform draws a sunken line.
    p.save();
    // With antialiasing, a one-pixel line at a whole y straddles two rows and blurs. Off, the grey
    // row 2 and white row 3 stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawLine(0, 2, size.width() - 1, 2);
    p.setPen(Colors::Paper);
    p.drawLine(0, 3, size.width() - 1, 3);
    p.restore();
}

void PaintLogo(QPainter& p, const QSize& size)
{
    // The mark is stretched to the whole size, so sizes not in the 135:25 ratio distort it.
    DrawLogoMark(p, QRectF(0.0, 0.0, size.width(), size.height()));
}

void PaintPrintLogo(QPainter& p, const QSize& size)
{
    // The page header puts the box at the right margin, above the right-aligned
    // date line: the mark sits right too.
    const qreal scale = size.height() / 25.0;
    // The width follows from the height so the 135:25 ratio holds; a height of 50 gives scale 2
    // and width 270.
    const qreal width = 135.0 * scale;
    DrawLogoMark(p, QRectF(size.width() - width, 0.0, width, size.height()));
}

void PaintThrottlePicture(QPainter& p, const QSize& size)
{
    // Only the backdrop follows size; every other shape uses fixed coordinates, with the case
    // reaching x 160.5.
    const qreal w = size.width();
    const qreal h = size.height();
    QLinearGradient backdrop(0.0, 0.0, 0.0, h);
    backdrop.setColorAt(0.0, QColor(0xFA, 0xFB, 0xFC));
    backdrop.setColorAt(1.0, QColor(0xDD, 0xE2, 0xE8));
    p.fillRect(QRectF(0.0, 0.0, w, h), backdrop);

    // Cable to the PC, leaving on the left.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x2A, 0x30, 0x36), 3.0, Qt::SolidLine, Qt::RoundCap));
    QPainterPath cable;
    cable.moveTo(26.0, 46.0);
    // The cable ends at x -2, past the left edge, so its round cap is cut off.
    cable.cubicTo(8.0, 46.0, 14.0, 78.0, -2.0, 80.0);
    p.drawPath(cable);
    p.restore();

    // Shadow on the table.
    QRadialGradient shadow(QPointF(92.0, 80.0), 70.0);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.save();
    // Scaling about (92, 80) keeps the shadow's centre in place. The 70-unit circle becomes 8.4
    // high, spanning y 71.6 to 88.4.
    p.translate(92.0, 80.0);
    p.scale(1.0, 0.12);
    p.translate(-92.0, -80.0);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(92.0, 80.0), 70.0, 70.0);
    p.restore();

    // Case.
    const QRectF caseBox(24.5, 10.5, 136.0, 66.0);
    QLinearGradient caseFill(0.0, caseBox.top(), 0.0, caseBox.bottom());
    caseFill.setColorAt(0.0, QColor(0x5E, 0x67, 0x72));
    caseFill.setColorAt(1.0, QColor(0x3A, 0x41, 0x49));
    p.save();
    p.setPen(QPen(QColor(0x22, 0x27, 0x2D), 1.0));
    p.setBrush(caseFill);
    p.drawRoundedRect(caseBox, 9.0, 9.0);
    p.setPen(QPen(QColor(0x86, 0x90, 0x9B), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(caseBox.adjusted(1.0, 1.0, -1.0, -1.0), 8.0, 8.0);
    p.restore();

    // Display with vehicle and voltage.
    const QRectF lcd(34.5, 19.5, 58.0, 24.0);
    p.save();
    p.setPen(QPen(QColor(0x22, 0x27, 0x2D), 1.0));
    p.setBrush(QColor(0x2A, 0x30, 0x36));
    // A dark bezel 2 pixels wider on each side frames the green field.
    p.drawRoundedRect(lcd.adjusted(-2.0, -2.0, 2.0, 2.0), 2.0, 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Lcd);
    p.drawRect(lcd);
    p.restore();
    DrawLabel(p, QRectF(lcd.left() + 3.0, lcd.top() + 1.0, lcd.width() - 6.0, 11.0), QStringLiteral("Tfz 5"), 9.0, true,
        Colors::LcdInk, Qt::AlignLeft | Qt::AlignVCenter);
    DrawLabel(p, QRectF(lcd.left() + 3.0, lcd.top() + 12.0, lcd.width() - 6.0, 11.0), QStringLiteral("8.5 V"), 9.0,
        true, Colors::LcdInk, Qt::AlignRight | Qt::AlignVCenter);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::LcdInk);
    // This bar fills the left of the second text line, which the right-aligned voltage leaves
    // free.
    p.drawRect(QRectF(lcd.left() + 3.0, lcd.top() + 15.0, 20.0, 5.0));
    p.restore();

    // Direction switch with its two arrows.
    const QRectF rocker(44.5, 53.5, 36.0, 12.0);
    FillOutlined(p, rocker, QColor(0x2A, 0x30, 0x36), QColor(0x22, 0x27, 0x2D), 3.0);
    QPainterPath lever;
    // The lever covers only the right half of the track, inset 1.5, so the switch shows one
    // direction set.
    lever.addRoundedRect(
        QRectF(rocker.center().x(), rocker.top() + 1.5, rocker.width() / 2.0 - 1.5, rocker.height() - 3.0), 2.0, 2.0);
    QLinearGradient leverFill(0.0, rocker.top(), 0.0, rocker.bottom());
    leverFill.setColorAt(0.0, QColor(0xE8, 0xEB, 0xEE));
    leverFill.setColorAt(1.0, QColor(0xA9, 0xB1, 0xBA));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(leverFill);
    p.drawPath(lever);
    p.restore();
    for (const bool left : { true, false }) {
        // Each arrow sits 6 pixels outside its end of the switch. Its tip points outward 3 pixels
        // and its base lies 2 pixels back.
        const qreal x = left ? rocker.left() - 6.0 : rocker.right() + 6.0;
        QPainterPath tri;
        tri.moveTo(x + (left ? -3.0 : 3.0), rocker.center().y());
        tri.lineTo(x + (left ? 2.0 : -2.0), rocker.center().y() - 3.5);
        tri.lineTo(x + (left ? 2.0 : -2.0), rocker.center().y() + 3.5);
        tri.closeSubpath();
        FillOutlined(p, tri, QColor(0xD5, 0xDA, 0xDF), QColor(0xD5, 0xDA, 0xDF), 0.0);
    }

    // Speed knob on its scale.
    const QPointF knob(129.0, 41.0);
    p.save();
    p.setPen(QPen(QColor(0xD5, 0xDA, 0xDF), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i <= 10; ++i) {
        // There are 11 ticks 27° apart, from 225° down to -45°, a 270° sweep. y is negated because
        // screen y grows downward. Ticks 0, 5 and 10 start at 17 and so are longer.
        const qreal a = (225.0 - 27.0 * i) * M_PI / 180.0;
        const qreal inner = (i % 5 == 0) ? 17.0 : 18.0;
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(knob + dir * inner, knob + dir * 20.5);
    }
    p.restore();
    QRadialGradient knobFill(knob + QPointF(-4.0, -5.0), 19.0);
    knobFill.setColorAt(0.0, QColor(0xF4, 0xF6, 0xF8));
    knobFill.setColorAt(1.0, QColor(0x8E, 0x97, 0xA1));
    p.save();
    p.setPen(QPen(QColor(0x22, 0x27, 0x2D), 1.0));
    p.setBrush(knobFill);
    p.drawEllipse(knob, 14.0, 14.0);
    p.setPen(QPen(QColor(0x7A, 0x83, 0x8D), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(knob, 10.0, 10.0);
    // At 135° the pointer turns up to the left. It runs from radius 4 to 11.5, inside the knob's
    // 14.
    const qreal a = 135.0 * M_PI / 180.0;
    p.setPen(QPen(Colors::Red, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(knob + QPointF(std::cos(a), -std::sin(a)) * 4.0, knob + QPointF(std::cos(a), -std::sin(a)) * 11.5);
    p.restore();

    // Ready lamp and name plate.
    QPainterPath led;
    // The green lamp sits right of the display, which ends at x 92.5.
    led.addEllipse(QPointF(100.0, 22.0), 2.6, 2.6);
    FillOutlined(p, led, QColor(0x7C, 0xE0, 0x6A), QColor(0x22, 0x27, 0x2D), 1.0);
    DrawLabel(p, QRectF(109.0, 62.0, 40.0, 12.0), QStringLiteral("TVX"), 10.0, true, QColor(0xD5, 0xDA, 0xDF));
}

} // namespace tvx::pictures
