// File operations of the management window.

#include "paint_kit.h"
#include "picture_painters.h"

namespace tvx::pictures {

namespace {

// Four-pointed sparkle: the "new" mark.
void DrawSparkle(QPainter& p, QPointF c, qreal r)
{
    // k sets how far the four inner corners sit from the centre along each axis: r = 5 gives k =
    // 1.5, so the points reach 5 out and the waist pinches to 1.5.
    const qreal k = r * 0.3;
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.lineTo(c.x() + k, c.y() - k);
    star.lineTo(c.x() + r, c.y());
    star.lineTo(c.x() + k, c.y() + k);
    star.lineTo(c.x(), c.y() + r);
    star.lineTo(c.x() - k, c.y() + k);
    star.lineTo(c.x() - r, c.y());
    star.lineTo(c.x() - k, c.y() - k);
    star.closeSubpath();
    FillOutlined(p, star, Colors::Amber, Colors::AmberDark, 1.0);
}

void DrawFloppy(QPainter& p, const QRectF& box)
{
    // The top right corner is cut by 16 percent of the width: a box 18 wide loses about 2.9 pixels
    // on each leg of the cut.
    const qreal cut = box.width() * 0.16;
    QPainterPath shell;
    shell.moveTo(box.left(), box.top());
    shell.lineTo(box.right() - cut, box.top());
    shell.lineTo(box.right(), box.top() + cut);
    shell.lineTo(box.right(), box.bottom());
    shell.lineTo(box.left(), box.bottom());
    shell.closeSubpath();
    FillOutlined(p, shell, Colors::Blue, Colors::BlueDark);
    // Metal shutter with its window.
    const QRectF shutter(box.left() + box.width() * 0.22, box.top(), box.width() * 0.5, box.height() * 0.34);
    FillOutlined(p, shutter, Colors::GreyLight, Colors::BlueDark);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Case);
    // The shutter's dark window sits 38 percent in from the shutter's right edge, 22 percent wide
    // and 1.5 pixels in from its top and bottom.
    p.drawRect(QRectF(
        shutter.right() - shutter.width() * 0.38, shutter.top() + 1.5, shutter.width() * 0.22, shutter.height() - 3.0));
    p.restore();
    // Label.
    const QRectF label(box.left() + 2.5, box.top() + box.height() * 0.5, box.width() - 5.0, box.height() * 0.5 - 0.0);
    FillOutlined(p, label, Colors::Paper, Colors::BlueDark);
    p.save();
    p.setPen(InkPen(Colors::Line));
    // Rules are drawn every 2 pixels, starting 2.5 below the label's top and stopping more than a
    // pixel above its bottom.
    for (qreal y = label.top() + 2.5; y < label.bottom() - 1.0; y += 2.0) {
        p.drawLine(QPointF(label.left() + 2.0, y), QPointF(label.right() - 2.0, y));
    }
    p.restore();
}

// Sheets come first so the body covers their lower part; with allRecords two more sheets show
// behind, each 2 pixels further right and 1 higher.
void DrawPrinter(QPainter& p, bool allRecords)
{
    // Paper feeding in at the back.
    if (allRecords) {
        DrawSheet(p, PixelBox(9, 1, 11, 8), 0.0, false);
        DrawSheet(p, PixelBox(7, 2, 11, 8), 0.0, false);
    }
    DrawSheet(p, PixelBox(5, 3, 11, 8), 0.0, false);
    // Body.
    QPainterPath body;
    body.addRoundedRect(PixelBox(2, 9, 21, 9), 2.0, 2.0);
    FillOutlined(p, body, Colors::GreyLight, Colors::Ink);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Green);
    // A green lamp near the right of the body and a grey slot from which the printout comes.
    p.drawEllipse(QPointF(19.5, 12.0), 1.2, 1.2);
    p.setBrush(Colors::Grey);
    p.drawRect(QRectF(4.0, 14.5, 17.0, 1.5));
    p.restore();
    // The printout, with what it lists.
    const QRectF out = PixelBox(5, 15, 15, 9);
    FillOutlined(p, out, Colors::Paper, Colors::Ink);
    if (allRecords) {
        DrawLabel(p, QRectF(5.0, 16.0, 15.0, 8.0), QStringLiteral("255"), 8.0, true, Colors::BlueDark);
    } else {
        p.save();
        p.setPen(InkPen(Colors::Line));
        p.drawLine(QPointF(7.5, 18.5), QPointF(17.5, 18.5));
        p.drawLine(QPointF(7.5, 20.5), QPointF(14.5, 20.5));
        p.restore();
    }
}

} // namespace

void PaintFileNew(QPainter& p, const QSize&)
{
    // The sparkle, centred near the sheet's folded top right corner, is drawn last so it sits over
    // the fold.
    DrawSheet(p, PixelBox(5, 3, 14, 19), 5.0, true);
    DrawSparkle(p, QPointF(17.5, 6.5), 5.0);
}

void PaintFileOpen(QPainter& p, const QSize&)
{
    // Back of the folder with its tab.
    QPainterPath back;
    // The back outline steps up at the left for the folder tab, from 7.5 to 5.5 between x 10.5 and
    // 8.5.
    back.moveTo(2.5, 20.5);
    back.lineTo(2.5, 5.5);
    back.lineTo(8.5, 5.5);
    back.lineTo(10.5, 7.5);
    back.lineTo(19.5, 7.5);
    back.lineTo(19.5, 20.5);
    back.closeSubpath();
    FillOutlined(p, back, Colors::AmberDark, Colors::AmberDark);
    // The sheet is drawn between the back and the front flap, so the flap hides its lower part.
    DrawSheet(p, PixelBox(5, 4, 12, 12), 0.0, true);
    // Front flap, opened towards the viewer.
    QPainterPath front;
    // The flap's top edge is shifted 4 pixels right of its bottom, which makes it look tilted
    // open.
    front.moveTo(2.5, 20.5);
    front.lineTo(6.5, 11.5);
    front.lineTo(23.5, 11.5);
    front.lineTo(19.5, 20.5);
    front.closeSubpath();
    FillOutlined(p, front, Colors::Amber, Colors::AmberDark);
}

void PaintFileSave(QPainter& p, const QSize&)
{
    DrawFloppy(p, PixelBox(3, 3, 19, 19));
}

void PaintFileSaveAs(QPainter& p, const QSize&)
{
    // The smaller floppy leaves the lower right free for the pencil, tip at (11, 23), running up
    // to (23.5, 10.5).
    DrawFloppy(p, PixelBox(2, 2, 16, 16));
    DrawPencil(p, QPointF(11.0, 23.0), QPointF(23.5, 10.5), 4.5);
}

void PaintExport(QPainter& p, const QSize&)
{
    // The vehicle file goes out as a table.
    DrawSheet(p, PixelBox(2, 2, 10, 13), 3.0, true);
    const QRectF table = PixelBox(10, 10, 13, 13);
    // Table overlapping the sheet's lower right: a 3-pixel green header band, then two column and
    // two row lines.
    FillOutlined(p, table, Colors::Paper, Colors::GreenDark);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Green);
    p.drawRect(QRectF(10.5, 10.5, 12.0, 3.0));
    p.setPen(InkPen(Colors::Green));
    p.drawLine(QPointF(14.5, 13.5), QPointF(14.5, 22.0));
    p.drawLine(QPointF(18.5, 13.5), QPointF(18.5, 22.0));
    p.drawLine(QPointF(11.0, 16.5), QPointF(22.0, 16.5));
    p.drawLine(QPointF(11.0, 19.5), QPointF(22.0, 19.5));
    p.restore();
    // The arrow is drawn last, from the sheet into the table.
    FillOutlined(p, BlockArrow(QPointF(4.5, 20.5), QPointF(12.5, 20.5), 3.0, 7.0, 4.0), Colors::Blue, Colors::BlueDark);
}

void PaintPrintUsed(QPainter& p, const QSize&)
{
    DrawPrinter(p, false);
}

void PaintPrintAll(QPainter& p, const QSize&)
{
    DrawPrinter(p, true);
}

void PaintExit(QPainter& p, const QSize&)
{
    // Door frame, the door swung open, and the way out.
    FillOutlined(p, PixelBox(4, 2, 12, 21), Colors::Case, Colors::Ink);
    QPainterPath door;
    door.moveTo(4.5, 2.5);
    door.lineTo(11.5, 5.0);
    door.lineTo(11.5, 24.0);
    door.lineTo(4.5, 22.5);
    door.closeSubpath();
    FillOutlined(p, door, Colors::Wood, Colors::WoodDark);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::AmberLight);
    p.drawEllipse(QPointF(10.0, 13.5), 0.9, 0.9);
    p.restore();
    // The arrow leaves the doorway to the right, from x 12.5 to 23.5.
    FillOutlined(p, BlockArrow(QPointF(12.5, 12.5), QPointF(23.5, 12.5), 3.0, 8.0, 4.5), Colors::Red, Colors::RedDark);
}

} // namespace tvx::pictures
