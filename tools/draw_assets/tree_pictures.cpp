// Small pictures of the help window's topic tree: each shows the kind of
// control the topic explains.

#include "paint_kit.h"
#include "picture_painters.h"

namespace tvx::pictures {

namespace {

// The shared backdrop for the three drive-button tree pictures, so that Left, Right and Stop
// match.
void DrawMiniButton(QPainter& p)
{
    QPainterPath button;
    button.addRoundedRect(PixelBox(0, 2, 16, 12), 2.0, 2.0);
    FillOutlined(p, button, Colors::Paper, Colors::Grey);
}

void DrawMiniArrow(QPainter& p, bool left)
{
    DrawMiniButton(p);
    // The left and right arrows mirror about x = 8: their tails 12.5 and 3.5 and their tips 2.5
    // and 13.5 each sum to 16.
    FillOutlined(p, BlockArrow(QPointF(left ? 12.5 : 3.5, 8.0), QPointF(left ? 2.5 : 13.5, 8.0), 3.0, 8.0, 5.0),
        Colors::Blue, Colors::BlueDark);
}

} // namespace

void PaintTreeWindow(QPainter& p, const QSize&)
{
    // The frame is drawn first. The blue title bar is inset half a pixel inside it, and the small
    // paper square sits at its right end.
    FillOutlined(p, PixelBox(1, 2, 14, 12), Colors::Paper, Colors::Ink);
    // save and restore keep the NoPen setting and the brushes from leaking into later drawing on
    // the same painter.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Blue);
    p.drawRect(QRectF(1.5, 2.5, 13.0, 3.0));
    p.setBrush(Colors::Paper);
    p.drawRect(QRectF(11.0, 3.0, 2.0, 2.0));
    p.setBrush(Colors::GreyLight);
    p.drawRect(QRectF(3.0, 7.0, 4.0, 5.0));
    p.restore();
}

void PaintTreeDropDown(QPainter& p, const QSize&)
{
    // The field with its button, and the list dropped open below it.
    FillOutlined(p, PixelBox(2, 7, 12, 9), Colors::Paper, Colors::Grey);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::BlueLight);
    p.drawRect(QRectF(3.0, 10.0, 10.0, 2.0));
    p.setBrush(Colors::Line);
    p.drawRect(QRectF(4.0, 13.0, 7.0, 1.0));
    p.restore();
    FillOutlined(p, PixelBox(0, 1, 16, 7), Colors::Paper, Colors::Ink);
    // The button is drawn over the field's right end, and its triangle narrows from x 11–15 down
    // to a point at (13, 6).
    FillOutlined(p, PixelBox(10, 1, 6, 7), Colors::GreyLight, Colors::Ink);
    QPainterPath tri;
    tri.moveTo(11.0, 3.5);
    tri.lineTo(15.0, 3.5);
    tri.lineTo(13.0, 6.0);
    tri.closeSubpath();
    // The outline width of 0.0 is passed here, unlike the other calls to FillOutlined.
    FillOutlined(p, tri, Colors::Ink, Colors::Ink, 0.0);
    p.save();
    p.setPen(InkPen(Colors::Ink));
    // A short ink line stands in for the field's text.
    p.drawLine(QPointF(2.5, 4.5), QPointF(7.5, 4.5));
    p.restore();
}

void PaintTreeNumberField(QPainter& p, const QSize&)
{
    FillOutlined(p, PixelBox(0, 3, 16, 11), Colors::Paper, Colors::Grey);
    // The label box repeats the field's numbers, so the "123" is laid out inside the same area the
    // field occupies.
    DrawLabel(p, QRectF(0.0, 3.0, 16.0, 11.0), QStringLiteral("123"), 9.0, true, Colors::BlueDark);
}

void PaintTreeLeft(QPainter& p, const QSize&)
{
    DrawMiniArrow(p, true);
}

void PaintTreeRight(QPainter& p, const QSize&)
{
    DrawMiniArrow(p, false);
}

void PaintTreeStop(QPainter& p, const QSize&)
{
    DrawMiniButton(p);
    QPainterPath square;
    square.addRoundedRect(PixelBox(5, 5, 6, 6), 1.0, 1.0);
    // The red square is drawn on the shared mini button, just as the arrows are.
    FillOutlined(p, square, Colors::Red, Colors::RedDark);
}

void PaintTreeSlider(QPainter& p, const QSize&)
{
    FillOutlined(p, PixelBox(1, 7, 14, 3), Colors::GreyLight, Colors::Grey);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Red);
    // The red fill stops at x 9, under the knob, which spans x 7.5 to 11.5.
    p.drawRect(QRectF(2.0, 8.0, 7.0, 1.0));
    p.setPen(InkPen(Colors::Grey));
    // The tick marks sit below the groove, at y 13.5 to 14.5.
    for (const qreal x : { 1.5, 5.5, 9.5, 14.5 }) {
        p.drawLine(QPointF(x, 13.5), QPointF(x, 14.5));
    }
    p.restore();
    QPainterPath knob;
    // The knob is drawn last so it covers the groove and the end of the fill; its point is at
    // (9.5, 12.5).
    knob.moveTo(7.5, 3.5);
    knob.lineTo(11.5, 3.5);
    knob.lineTo(11.5, 10.5);
    knob.lineTo(9.5, 12.5);
    knob.lineTo(7.5, 10.5);
    knob.closeSubpath();
    FillOutlined(p, knob, Colors::BlueLight, Colors::BlueDark);
}

void PaintTreeInfo(QPainter& p, const QSize&)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(8.0, 8.0), 7.0, 7.0);
    FillOutlined(p, disc, Colors::Blue, Colors::BlueDark);
    // The "i" is filled with paper colour and a 0.0 outline, so it shows as a light cut-out on the
    // disc.
    FillOutlined(p, CentredGlyphs(QRectF(1.0, 1.5, 14.0, 13.0), QStringLiteral("i"), 12.0, true), Colors::Paper,
        Colors::Paper, 0.0);
}

void PaintTreeExit(QPainter& p, const QSize&)
{
    // The case is drawn first and the door is painted over it.
    FillOutlined(p, PixelBox(2, 1, 8, 14), Colors::Case, Colors::Ink);
    QPainterPath door;
    door.moveTo(2.5, 1.5);
    // The door's left edge spans y 1.5–14.5 and its right edge spans y 3.0–16.0; this skew makes
    // the door look swung open.
    door.lineTo(7.0, 3.0);
    door.lineTo(7.0, 16.0);
    door.lineTo(2.5, 14.5);
    door.closeSubpath();
    FillOutlined(p, door, Colors::Wood, Colors::WoodDark);
    // The arrow runs from x 8.0 to 15.5, starting at the case's side and pointing out to the
    // right.
    FillOutlined(p, BlockArrow(QPointF(8.0, 8.0), QPointF(15.5, 8.0), 2.5, 6.5, 3.5), Colors::Red, Colors::RedDark);
}

} // namespace tvx::pictures
