// Trelvi's drive window: the three drive buttons and the status picture.
// Every status picture is a lamp-like pill whose colour tells the state at a
// glance (green ready, amber pending, grey off, orange and red faults).

#include "paint_kit.h"
#include "picture_painters.h"

namespace tvx::pictures {

namespace {

// Used only by the two warning pictures, current limit and over temperature.
const QColor Orange { 0xE0, 0x7A, 0x1F };
const QColor OrangeDark { 0x9C, 0x4E, 0x0C };

// Pill inset one pixel from each side of the canvas, with a corner radius of half its height so
// the ends are semicircles; a 25-pixel-high size gives a box 22 high and a radius of 11.
void DrawPill(QPainter& p, const QSize& size, const QColor& fill, const QColor& rim)
{
    QPainterPath pill;
    const QRectF box = PixelBox(1, 1, size.width() - 2, size.height() - 2);
    pill.addRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    FillOutlined(p, pill, fill, rim);
    // A faint upper highlight, as on a lit lamp.
    p.save();
    // The clip keeps the highlight inside the rounded ends.
    p.setClipPath(pill);
    p.setPen(Qt::NoPen);
    QColor shine = Colors::Paper;
    // An alpha of 45 out of 255 makes the white only a faint tint over the fill.
    shine.setAlpha(45);
    p.setBrush(shine);
    // The highlight covers the top 40 percent of the box, 3 pixels in from each side and 1.5 below
    // the top.
    p.drawRoundedRect(QRectF(box.left() + 3.0, box.top() + 1.5, box.width() - 6.0, box.height() * 0.4), 4.0, 4.0);
    p.restore();
}

// Text is drawn as filled glyph outlines centred on their ink, with no pen.
void DrawWhiteText(QPainter& p, const QRectF& box, const QString& text, qreal pixelSize)
{
    FillOutlined(p, CentredGlyphs(box, text, pixelSize, true), Colors::Paper, Colors::Paper, 0.0);
}

// Both arrows are mirror images about x = 25: left runs 37 to 11, right 13 to 39, each 26 long
// with an 11-long head.
void DrawDriveArrow(QPainter& p, bool left)
{
    const QPointF tail(left ? 37.0 : 13.0, 15.0);
    const QPointF tip(left ? 11.0 : 39.0, 15.0);
    FillOutlined(p, BlockArrow(tail, tip, 7.0, 19.0, 11.0), Colors::Blue, Colors::BlueDark);
}

void DrawPlug(QPainter& p, QPointF at, const QColor& color)
{
    // Plug body with two pins, cable to the left.
    p.save();
    // After the translation every coordinate below is relative to at: cable from -8 to -4, body
    // from -4.5 to 2.5 with bevelled left corners, and pins out to 6.5.
    p.translate(at);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-8.0, 0.0), QPointF(-4.0, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath body;
    body.moveTo(-4.5, -2.0);
    body.lineTo(-2.5, -4.5);
    body.lineTo(2.5, -4.5);
    body.lineTo(2.5, 4.5);
    body.lineTo(-2.5, 4.5);
    body.lineTo(-4.5, 2.0);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(2.5, -3.0, 4.0, 1.6));
    p.drawRect(QRectF(2.5, 1.4, 4.0, 1.6));
    p.restore();
}

void DrawThermometer(QPainter& p, QPointF bulb, const QColor& glass, const QColor& fluid)
{
    QPainterPath tube;
    tube.addRoundedRect(QRectF(bulb.x() - 2.2, bulb.y() - 14.0, 4.4, 13.0), 2.2, 2.2);
    tube.addEllipse(bulb, 3.6, 3.6);
    // A QPainterPath fills with the odd-even rule by default, so where the tube and bulb overlap
    // they would leave a hole; simplified() merges them into one outline.
    tube = tube.simplified();
    FillOutlined(p, tube, glass, glass, 0.0);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fluid);
    // The fluid is a smaller disc in the bulb plus a 1.8-wide column up the tube, leaving a rim of
    // glass around both.
    p.drawEllipse(bulb, 2.2, 2.2);
    p.drawRect(QRectF(bulb.x() - 0.9, bulb.y() - 11.5, 1.8, 11.0));
    p.restore();
}

} // namespace

void PaintDriveLeft(QPainter& p, const QSize&)
{
    DrawDriveArrow(p, true);
}

void PaintDriveRight(QPainter& p, const QSize&)
{
    DrawDriveArrow(p, false);
}

void PaintDriveStop(QPainter& p, const QSize&)
{
    QPainterPath square;
    // An 18-pixel square with corners rounded by 2.5.
    square.addRoundedRect(PixelBox(16, 6, 18, 18), 2.5, 2.5);
    FillOutlined(p, square, Colors::Red, Colors::RedDark);
}

void PaintStatusOk(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Colors::Green, Colors::GreenDark);
    QPen pen(Colors::Paper, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.save();
    p.setPen(pen);
    // The check is stroked, not filled, with round caps and joins, in a 10 by 9 box at the left
    // end of the pill; the text sits to its right from x = 21.
    p.drawPath(CheckPath(QRectF(9.0, 8.0, 10.0, 9.0)));
    p.restore();
    DrawWhiteText(p, QRectF(21.0, 2.0, 22.0, 21.0), QStringLiteral("OK"), 12.0);
}

void PaintStatusOff(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Colors::Grey, Colors::Case);
    // Power symbol.
    const QPointF c(13.0, 13.0);
    p.save();
    p.setPen(QPen(Colors::Paper, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The arc starts at 125 degrees and runs 290 degrees, ending at 55, which leaves a 70 degree
    // gap centred on the top; the vertical bar rises through that gap from 7 to 1.5 above the
    // centre.
    p.drawArc(QRectF(c.x() - 5.5, c.y() - 5.5, 11.0, 11.0), 125 * 16, 290 * 16);
    p.drawLine(QPointF(c.x(), c.y() - 7.0), QPointF(c.x(), c.y() - 1.5));
    p.restore();
    // Three letters get a box 2 pixels wider and a pixel size one smaller than the two of the OK
    // picture.
    DrawWhiteText(p, QRectF(21.0, 2.0, 24.0, 21.0), QStringLiteral("AUS"), 11.0);
}

void PaintStatusComError(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Colors::Red, Colors::RedDark);
    DrawPlug(p, QPointF(13.0, 12.5), Colors::Paper);
    DrawWhiteText(p, QRectF(22.0, 2.0, 23.0, 21.0), QStringLiteral("COM"), 10.0);
}

void PaintStatusCurrentLimit(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Orange, OrangeDark);
    // "I>", the overcurrent mark; a serif I so it does not read as a bar.
    QPainterPath letter;
    // The stem overlaps both serif bars; simplified() merges them so the odd-even fill does not
    // punch holes where they cross.
    letter.addRect(QRectF(17.0, 6.0, 3.0, 13.0));
    letter.addRect(QRectF(14.0, 5.0, 9.0, 2.5));
    letter.addRect(QRectF(14.0, 17.5, 9.0, 2.5));
    FillOutlined(p, letter.simplified(), Colors::Paper, Colors::Paper, 0.0);
    QPainterPath chevron;
    // The chevron is an open path stroked 2.8 wide; flat caps and a miter join give square ends
    // and a sharp point.
    chevron.moveTo(27.0, 6.5);
    chevron.lineTo(35.0, 12.5);
    chevron.lineTo(27.0, 18.5);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colors::Paper, 2.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(chevron);
    p.restore();
}

void PaintStatusOverTemperature(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Orange, OrangeDark);
    DrawThermometer(p, QPointF(16.0, 16.5), Colors::Paper, Colors::Red);
    // Heat rising beside it.
    p.save();
    p.setPen(QPen(Colors::Paper, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Three S-shaped waves, 5 pixels apart, each rising from y 19 to 5.5 through two cubic curves.
    for (const qreal x : { 25.0, 30.0, 35.0 }) {
        QPainterPath wave;
        wave.moveTo(x, 19.0);
        wave.cubicTo(x - 2.5, 16.0, x + 2.5, 12.0, x, 9.0);
        wave.cubicTo(x - 2.0, 7.5, x, 6.0, x, 5.5);
        p.drawPath(wave);
    }
    p.restore();
}

void PaintStatusEmergencyStop(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Colors::Red, Colors::RedDark);
    // STOP spans nearly the whole pill, from x 3 to 47.
    DrawWhiteText(p, QRectF(3.0, 2.0, 44.0, 21.0), QStringLiteral("STOP"), 12.0);
}

void PaintStatusSynchroStop(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Colors::Red, Colors::RedDark);
    // Here STOP keeps to x 4..36, a smaller size, leaving the right end for the tag at 35..45.
    DrawWhiteText(p, QRectF(4.0, 2.0, 32.0, 21.0), QStringLiteral("STOP"), 11.0);
    // "S" for the synchronised stop, as a white tag.
    QPainterPath tag;
    tag.addRoundedRect(QRectF(35.0, 6.5, 10.0, 12.0), 2.0, 2.0);
    FillOutlined(p, tag, Colors::Paper, Colors::Paper, 0.0);
    // The letter is centred in the same rectangle as the tag, in the dark red, so it reads as cut
    // out of the white.
    FillOutlined(p, CentredGlyphs(QRectF(35.0, 6.5, 10.0, 12.0), QStringLiteral("S"), 11.0, true), Colors::RedDark,
        Colors::RedDark, 0.0);
}

void PaintStatusLeft(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Colors::Green, Colors::GreenDark);
    // Leftward arrow from 38 to 10, the mirror about x = 25 of the rightward one from 12 to 40.
    FillOutlined(
        p, BlockArrow(QPointF(38.0, 12.5), QPointF(10.0, 12.5), 4.0, 12.0, 8.0), Colors::Paper, Colors::Paper, 0.0);
}

void PaintStatusRight(QPainter& p, const QSize& size)
{
    DrawPill(p, size, Colors::Green, Colors::GreenDark);
    FillOutlined(
        p, BlockArrow(QPointF(12.0, 12.5), QPointF(40.0, 12.5), 4.0, 12.0, 8.0), Colors::Paper, Colors::Paper, 0.0);
}

void PaintStatusToggle(QPainter& p, const QSize& size)
{
    // Direction change armed: either way.
    DrawPill(p, size, Colors::Amber, Colors::AmberDark);
    QPainterPath both = BlockArrow(QPointF(25.0, 12.5), QPointF(8.0, 12.5), 4.0, 12.0, 7.5);
    // Both arrows start at x = 25 and point outwards; united() makes them one outline so they fill
    // as a single shape with no seam along their shared tail edge.
    both = both.united(BlockArrow(QPointF(25.0, 12.5), QPointF(42.0, 12.5), 4.0, 12.0, 7.5));
    FillOutlined(p, both, Colors::Paper, Colors::Paper, 0.0);
}

} // namespace tvx::pictures
