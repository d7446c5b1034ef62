// Talking to throttles, help and the web.

#include "paint_kit.h"
#include "picture_painters.h"

namespace tvx::pictures {

namespace {

// Paper-filled window with a blue title bar; the bar is inset half a pixel on the left, right and
// top and is one pixel narrower than the box, so it starts at the inner edge of the 1-pixel
// outline and does not paint over it.
void DrawSmallWindow(QPainter& p, const QRectF& box, qreal titleHeight)
{
    FillOutlined(p, box, Colors::Paper, Colors::Ink);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::Blue);
    p.drawRect(QRectF(box.left() + 0.5, box.top() + 0.5, box.width() - 1.0, titleHeight));
    p.restore();
}

} // namespace

void PaintUpload(QPainter& p, const QSize&)
{
    // Data going into the throttle.
    DrawMiniThrottle(p, PixelBox(3, 2, 19, 10));
    // Arrow 13 long with a 6.5 head, pointing up; the throttle box ends at y 11.5, so the tip at
    // 10.5 overlaps the case by a pixel and, being drawn second, sits on top of it.
    FillOutlined(p, BlockArrow(QPointF(12.5, 23.5), QPointF(12.5, 10.5), 4.0, 11.0, 6.5), Colors::Red, Colors::RedDark);
}

void PaintDownload(QPainter& p, const QSize&)
{
    // Data coming out of the throttle.
    DrawMiniThrottle(p, PixelBox(3, 2, 19, 10));
    // Same arrow reversed: the tail at 11.0 starts just inside the case (bottom edge 11.5) and the
    // tip reaches 24.0 near the bottom of the picture.
    FillOutlined(
        p, BlockArrow(QPointF(12.5, 11.0), QPointF(12.5, 24.0), 4.0, 11.0, 6.5), Colors::Green, Colors::GreenDark);
}

void PaintDownloadNames(QPainter& p, const QSize&)
{
    // The vehicle names coming out of the throttle.
    DrawMiniThrottle(p, PixelBox(4, 1, 17, 8));
    // The throttle box ends at y 8.5, where the arrow starts; the arrow stops at 15.5, just inside
    // the letter strip that begins at 15.0.
    FillOutlined(
        p, BlockArrow(QPointF(12.5, 8.5), QPointF(12.5, 15.5), 3.0, 8.0, 4.0), Colors::Green, Colors::GreenDark);
    // Width 0 makes FillOutlined set no pen, so the glyphs are filled only and keep their shape at
    // this small size.
    FillOutlined(p, CentredGlyphs(QRectF(0.0, 15.0, 25.0, 10.0), QStringLiteral("ABC"), 10.0, true), Colors::Ink,
        Colors::Ink, 0.0);
}

void PaintSearch(QPainter& p, const QSize&)
{
    // The handle is drawn first, as a 4-wide dark stroke under a 2-wide lighter one inset half a
    // pixel at each end, which gives it a dark rim; the lens drawn afterwards covers its upper
    // end.
    p.save();
    p.setPen(QPen(Colors::Ink, 4.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.0, 15.0), QPointF(21.0, 21.0));
    p.setPen(QPen(Colors::CaseLight, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
    p.restore();
    QPainterPath lens;
    lens.addEllipse(QPointF(10.0, 10.0), 6.5, 6.5);
    FillOutlined(p, lens, Colors::BlueLight, Colors::Ink, 2.0);
    p.save();
    p.setPen(QPen(Colors::Paper, 1.3, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree: this is a 70 degree highlight starting at 100
    // degrees, on the upper left of the lens.
    p.drawArc(QRectF(6.0, 6.0, 8.0, 8.0), 100 * 16, 70 * 16);
    p.restore();
}

void PaintCheckThrottles(QPainter& p, const QSize&)
{
    DrawMiniThrottle(p, PixelBox(2, 4, 19, 11));
    // The badge, radius 6 at (17, 17.5), overlaps the lower right corner of the throttle, which
    // reaches 20.5 across and 14.5 down.
    DrawCheckBadge(p, QPointF(17.0, 17.5), 6.0);
}

void PaintHelp(QPainter& p, const QSize&)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(12.5, 12.5), 10.0, 10.0);
    FillOutlined(p, disc, Colors::Blue, Colors::BlueDark);
    FillOutlined(p, CentredGlyphs(QRectF(2.5, 2.5, 20.0, 20.0), QStringLiteral("?"), 17.0, true), Colors::Paper,
        Colors::Paper, 0.0);
}

void PaintInternet(QPainter& p, const QSize&)
{
    const QPointF c(12.5, 12.5);
    const qreal r = 10.0;
    QPainterPath globe;
    globe.addEllipse(c, r, r);
    FillOutlined(p, globe, QColor(0x6F, 0xA8, 0xDC), Colors::BlueDark);
    p.save();
    // The ellipse and the lines below run out to the globe's bounding square, so the clip keeps
    // them inside the disc.
    p.setClipPath(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colors::Paper, 1.0));
    // A 0.45 r wide ellipse with the vertical line gives the meridians; the three horizontal
    // lines, at the centre and half a radius above and below, give the parallels.
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x() - r, c.y() - r * 0.5), QPointF(c.x() + r, c.y() - r * 0.5));
    p.drawLine(QPointF(c.x() - r, c.y() + r * 0.5), QPointF(c.x() + r, c.y() + r * 0.5));
    p.restore();
    // The white lines are clipped at the disc's edge and paint over the rim drawn by FillOutlined,
    // so the rim is stroked again on top.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colors::BlueDark, 1.0));
    p.drawEllipse(c, r, r);
    p.restore();
}

void PaintCloseAllThrottles(QPainter& p, const QSize&)
{
    // All on-screen throttle windows go.
    DrawSmallWindow(p, PixelBox(2, 2, 16, 13), 3.0);
    DrawSmallWindow(p, PixelBox(5, 6, 16, 13), 3.0);
    DrawCrossBadge(p, QPointF(17.5, 17.5), 6.0);
}

} // namespace tvx::pictures
