// Editing the records of a vehicle file: one family of table-row icons for
// the record operations, plus the editor's own buttons.

#include "paint_kit.h"
#include "picture_painters.h"

#include <cmath>

namespace tvx::pictures {

namespace {

// Row geometry shared by the cut, insert and move icons: rows span x 10.5 to 22.5, which is 12 px
// wide, and are 5 px high.
constexpr qreal RowLeft = 10.5;
constexpr qreal RowRight = 22.5;
constexpr qreal RowHeight = 5.0;

// Draws in a frame moved to pivot and turned by angle degrees; restore undoes that transform along
// with the pen and brush changes below.
void DrawScissors(QPainter& p, QPointF pivot, qreal angle)
{
    p.save();
    p.translate(pivot);
    p.rotate(angle);
    // Blades open along +x; each runs from the loop on the other side.
    const QPointF upperTip(7.0, -3.6);
    const QPointF lowerTip(7.0, 3.6);
    const QPointF upperLoop(-3.4, -3.4);
    const QPointF lowerLoop(-3.4, 3.4);
    QPainterPath upper;
    // Each blade starts at 0.45 of the opposite loop's offset; the upper blade, for example, runs
    // from (-1.53, 1.53) to (7.0, -3.6). The two blades mirror each other about the x axis, so
    // they cross on it at about x = 1.
    upper.moveTo(lowerLoop * 0.45);
    upper.lineTo(upperTip);
    QPainterPath lower;
    lower.moveTo(upperLoop * 0.45);
    lower.lineTo(lowerTip);
    // The lower blade is stroked first so that the upper one lies over it where they cross.
    RimmedStroke(p, lower, Colors::GreyLight, Colors::Ink, 1.4);
    RimmedStroke(p, upper, Colors::GreyLight, Colors::Ink, 1.4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colors::Red, 1.5));
    // The brush is cleared so the loops are open rings, drawn after the blades so they cover the
    // blades' ends.
    p.drawEllipse(upperLoop, 2.0, 1.8);
    p.drawEllipse(lowerLoop, 2.0, 1.8);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Ink);
    // The pivot dot is drawn last so it sits on top of both blades.
    p.drawEllipse(QPointF(0.0, 0.0), 0.9, 0.9);
    p.restore();
}

void DrawDashedRow(QPainter& p, const QRectF& row)
{
    p.save();
    // The marked row, with the dashed line it is cut out along.
    p.setBrush(Colors::BlueLight);
    QPen pen(Colors::Ink, 1.0, Qt::CustomDashLine);
    // Qt measures dash patterns in pen widths; with a 1.0-wide pen this gives 1.5 px dashes and
    // 1.5 px gaps.
    pen.setDashPattern({ 1.5, 1.5 });
    p.setPen(pen);
    p.drawRect(row);
    p.restore();
}

void DrawMoveIcon(QPainter& p, bool up)
{
    // With RowHeight 5, these tops give rows at y 3.5–8.5, 10.5–15.5 and 17.5–22.5, with 2 px gaps
    // between them.
    const qreal tops[3] = { 3.5, 10.5, 17.5 };
    // The index argument is 0 for up and 2 for down, which are the first and last entries of tops.
    DrawRows(p, RowLeft, RowRight, tops, 3, RowHeight, up ? 0 : 2, Colors::BlueLight);
    // The arrow stands at x 5.5, left of the rows. Up runs from y 21.5 to 2.0 and down mirrors it,
    // from 3.5 to 23.0.
    const QPointF tail(5.5, up ? 21.5 : 3.5);
    const QPointF tip(5.5, up ? 2.0 : 23.0);
    FillOutlined(p, BlockArrow(tail, tip, 3.5, 9.0, 6.0), Colors::Blue, Colors::BlueDark);
}

} // namespace

void PaintEdit(QPainter& p, const QSize&)
{
    // A text line being written.
    p.save();
    // The blue stroke is drawn first so that the pencil, which DrawPencil is given starting at
    // (3.0, 21.5), is painted over its left end.
    p.setPen(QPen(Colors::Blue, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.0, 22.0), QPointF(9.0, 22.0));
    p.restore();
    DrawPencil(p, QPointF(3.0, 21.5), QPointF(22.0, 2.5), 5.5);
}

void PaintCopy(QPainter& p, const QSize&)
{
    DrawSheet(p, PixelBox(2, 2, 12, 15), 4.0, true);
    // The second sheet is drawn after the first, so it covers the first where they overlap.
    DrawSheet(p, PixelBox(10, 8, 13, 16), 4.0, true);
}

void PaintPaste(QPainter& p, const QSize&)
{
    QPainterPath board;
    board.addRoundedRect(PixelBox(3, 4, 17, 20), 1.5, 1.5);
    // Drawing order matters: the board, then a sheet on it, then the clip over its top, and
    // finally the incoming record in front of everything.
    FillOutlined(p, board, Colors::Wood, Colors::WoodDark);
    DrawSheet(p, PixelBox(6, 7, 11, 14), 0.0, true);
    QPainterPath clip;
    clip.addRoundedRect(PixelBox(7, 2, 9, 5), 1.5, 1.5);
    FillOutlined(p, clip, Colors::GreyLight, Colors::Ink);
    // The record going in.
    DrawSheet(p, PixelBox(13, 12, 10, 12), 3.0, true);
}

void PaintCutRecord(QPainter& p, const QSize&)
{
    const qreal tops[2] = { 3.5, 17.5 };
    // Only the outer tops are given, leaving the 10.5 slot for the dashed row. The index argument
    // is -1 here, where the move icons pass 0 or 2.
    DrawRows(p, RowLeft, RowRight, tops, 2, RowHeight, -1, Colors::BlueLight);
    DrawDashedRow(p, QRectF(RowLeft, 10.5, RowRight - RowLeft, RowHeight));
    // The pivot's y of 13.0 is the dashed row's centre (10.5 + 5 / 2), so the blades, opening
    // along +x at angle 0, point along that row.
    DrawScissors(p, QPointF(7.5, 13.0), 0.0);
}

void PaintInsertRecord(QPainter& p, const QSize&)
{
    const qreal tops[3] = { 3.5, 10.5, 17.5 };
    // The index argument 1 is the middle entry of tops.
    DrawRows(p, RowLeft, RowRight, tops, 3, RowHeight, 1, QColor(0xC6, 0xE5, 0xBF));
    FillOutlined(
        p, BlockArrow(QPointF(1.5, 13.0), QPointF(10.0, 13.0), 3.5, 9.0, 5.0), Colors::Green, Colors::GreenDark);
}

void PaintMoveUp(QPainter& p, const QSize&)
{
    DrawMoveIcon(p, true);
}

void PaintMoveDown(QPainter& p, const QSize&)
{
    DrawMoveIcon(p, false);
}

void PaintLibrary(QPainter& p, const QSize&)
{
    struct Book {
        qreal x, top, width;
        QColor color, rim;
    };
    const Book books[] = {
        { 2.5, 5.5, 4.0, Colors::Blue, Colors::BlueDark },
        { 6.5, 3.5, 5.0, Colors::Red, Colors::RedDark },
        { 11.5, 6.5, 4.0, Colors::Green, Colors::GreenDark },
    };
    for (const Book& b : books) {
        // Each spine runs from its own top down to y 20.5, so all the books stand on one baseline;
        // the first book, for example, is 20.5 - 5.5 = 15 px tall.
        const QRectF spine(b.x, b.top, b.width, 20.5 - b.top);
        FillOutlined(p, spine, b.color, b.rim);
        p.save();
        p.setPen(InkPen(Colors::Paper));
        // Two paper bands sit 2.5 px from each spine's top and bottom, inset 1 px from its sides.
        p.drawLine(QPointF(spine.left() + 1.0, spine.top() + 2.5), QPointF(spine.right() - 1.0, spine.top() + 2.5));
        p.drawLine(
            QPointF(spine.left() + 1.0, spine.bottom() - 2.5), QPointF(spine.right() - 1.0, spine.bottom() - 2.5));
        p.restore();
    }
    // One book leaning on the others.
    p.save();
    // Rotating 18 degrees about (16.0, 20.5) keeps the leaning book's lower-left corner on the
    // same baseline. Its rectangle spans y -15 to 0, so the book rises from that corner.
    p.translate(16.0, 20.5);
    p.rotate(18.0);
    FillOutlined(p, QRectF(0.0, -15.0, 4.5, 15.0), Colors::Amber, Colors::AmberDark);
    p.restore();
    // The shelf is drawn last so it covers the bottoms of all the books.
    FillOutlined(p, PixelBox(1, 21, 23, 3), Colors::WoodDark, Colors::WoodDark);
}

void PaintResetDefaults(QPainter& p, const QSize&)
{
    // Circular arrow turning back to the start.
    const QPointF c(12.5, 14.0);
    const qreal r = 7.0;
    const qreal startDeg = 170.0;
    const qreal spanDeg = 265.0;
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPainterPath arc;
    arc.arcMoveTo(ring, startDeg);
    // Qt measures arc angles counter-clockwise from three o'clock. Starting at 170 degrees and
    // sweeping 265 ends at 435, which is the same direction as 75 degrees.
    arc.arcTo(ring, startDeg, spanDeg);
    RimmedStroke(p, arc, Colors::Blue, Colors::BlueDark, 2.6);
    // Head at the end of the arc, along its turn (counter-clockwise).
    const qreal a = (startDeg + spanDeg) * M_PI / 180.0;
    // The sine is subtracted because y grows downward. For a = 75 degrees the end is (12.5 + 7 ×
    // 0.259, 14 - 7 × 0.966), about (14.31, 7.24).
    const QPointF end(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    // along is the derivative of end with respect to a, so it points the way the arc turns. across
    // is the outward radius.
    const QPointF along(-std::sin(a), -std::cos(a));
    const QPointF across(std::cos(a), -std::sin(a));
    QPainterPath head;
    // The tip lies 5 px ahead along the turn, and the base lies 1.5 px behind, spreading 4.5 px to
    // each side of the arc.
    head.moveTo(end + along * 5.0);
    head.lineTo(end - along * 1.5 + across * 4.5);
    head.lineTo(end - along * 1.5 - across * 4.5);
    head.closeSubpath();
    FillOutlined(p, head, Colors::Blue, Colors::BlueDark);
}

void PaintTakeOver(QPainter& p, const QSize&)
{
    // CheckPath and CrossPath are stroked at 3.5, thicker than any other stroke in this file.
    RimmedStroke(p, CheckPath(QRectF(4.5, 5.5, 16.0, 14.0)), Colors::Green, Colors::GreenDark, 3.5);
}

void PaintCancel(QPainter& p, const QSize&)
{
    RimmedStroke(p, CrossPath(QRectF(6.0, 6.0, 13.0, 13.0)), Colors::Red, Colors::RedDark, 3.5);
}

} // namespace tvx::pictures
