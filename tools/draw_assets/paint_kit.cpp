/*
 * Holds the drawing helpers that every picture painter calls: canvas and painter setup,
 * pixel-aligned boxes, a fill-and-outline primitive, and builders for arrows, check marks,
 * crosses, sheets, table rows, a throttle, a pencil, badges and text. FillOutlined on a path is
 * the common drawing step; the rectangle overload, sheets, rows, badges, pencil and throttle build
 * paths and pass them through it. BlockArrow, CheckPath, CrossPath and CentredGlyphs only return
 * paths and draw nothing. Every drawing helper except PrepareSmooth leaves the caller's pen, brush
 * and transform as it found them, either by save/restore or by going through FillOutlined.
 */
#include "paint_kit.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tvx::pictures {

QImage NewCanvas(const QSize& size, const QColor& background)
{
    // RGB32 has no alpha, so the BMP writer stores 24 bits per pixel.
    QImage image(size, QImage::Format_RGB32);
    // The image's memory is not initialised by the constructor, so every pixel is filled here.
    image.fill(background);
    return image;
}

void PrepareSmooth(QPainter& painter)
{
    // The hints stay on the painter for all later drawing; callers use a fresh painter, so nothing
    // needs restoring.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QRectF PixelBox(qreal x, qreal y, qreal w, qreal h)
{
    // PixelBox(3, 2, 19, 10) gives edges at x 3.5 and 21.5; a 1-wide stroke centred there covers
    // pixel columns 3 to 21, which is 19 columns.
    return QRectF(x + 0.5, y + 0.5, w - 1.0, h - 1.0);
}

QPen InkPen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    // Miter joins and square caps keep rectangle corners sharp and carry a line's stroke half a
    // pixel past each end, so end pixels are fully covered.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void FillOutlined(QPainter& painter, const QPainterPath& path, const QColor& fill, const QColor& outline, qreal width)
{
    painter.save();
    painter.setBrush(fill);
    // A width of 0 or less means fill only; text and white symbols are drawn this way.
    if (width > 0.0) {
        QPen pen = InkPen(outline, width);
        // Round joins keep sharp corners such as arrow tips and sparkle points from spiking past
        // the shape.
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawPath(path);
    painter.restore();
}

// In this overload the last argument is a corner radius, not a pen width; the outline is always 1
// wide, so a call passing 0.0 still gets an outline.
void FillOutlined(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& outline, qreal radius)
{
    QPainterPath path;
    if (radius > 0.0) {
        path.addRoundedRect(rect, radius, radius);
    } else {
        path.addRect(rect);
    }
    FillOutlined(painter, path, fill, outline, 1.0);
}

QPainterPath BlockArrow(QPointF tail, QPointF tip, qreal shaftWidth, qreal headWidth, qreal headLength)
{
    // The arrow is built along +x with the tail at the origin: shaft to neck = length -
    // headLength, head to length. Tail (12.5, 23.5) to tip (12.5, 10.5) with head 6.5 gives length
    // 13 and neck 6.5.
    const QLineF axis(tail, tip);
    const qreal length = axis.length();
    // Build pointing right along +x from the origin, then turn into place.
    const qreal hs = shaftWidth / 2.0;
    const qreal hh = headWidth / 2.0;
    const qreal neck = length - headLength;
    QPolygonF shape;
    shape << QPointF(0, -hs) << QPointF(neck, -hs) << QPointF(neck, -hh) << QPointF(length, 0) << QPointF(neck, hh)
          << QPointF(neck, hs) << QPointF(0, hs);
    QTransform turn;
    turn.translate(tail.x(), tail.y());
    // QLineF::angle counts counter-clockwise on screen while rotate turns clockwise in y-down
    // coordinates, hence the minus; an upward arrow has angle 90 and is turned by -90. Points are
    // turned about the origin first and then moved to the tail.
    turn.rotate(-axis.angle());
    QPainterPath path;
    path.addPolygon(turn.map(shape));
    path.closeSubpath();
    return path;
}

void RimmedStroke(QPainter& painter, const QPainterPath& path, const QColor& color, const QColor& rim, qreal width)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The rim is stroked 2 wider first and the colour drawn on top, leaving a 1-pixel rim each
    // side: width 3 gives a 5-wide rim stroke.
    QPen pen(rim, width + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(path);
    pen.setColor(color);
    pen.setWidthF(width);
    painter.setPen(pen);
    painter.drawPath(path);
    painter.restore();
}

QPainterPath CheckPath(const QRectF& box)
{
    QPainterPath path;
    // The short leg runs from 55 percent down the left edge to the bottom at 38 percent across,
    // the long leg up to the top right; the path is open and meant for stroking.
    path.moveTo(box.left(), box.top() + box.height() * 0.55);
    path.lineTo(box.left() + box.width() * 0.38, box.bottom());
    path.lineTo(box.right(), box.top());
    return path;
}

QPainterPath CrossPath(const QRectF& box)
{
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.bottomRight());
    // moveTo starts a second subpath, so the two strokes are not joined.
    path.moveTo(box.topRight());
    path.lineTo(box.bottomLeft());
    return path;
}

void DrawSheet(QPainter& painter, const QRectF& box, qreal fold, bool lines)
{
    QPainterPath page;
    page.moveTo(box.topLeft());
    // With fold 0 the cut corner collapses to a point and the page is a plain rectangle.
    page.lineTo(box.right() - fold, box.top());
    page.lineTo(box.right(), box.top() + fold);
    page.lineTo(box.bottomRight());
    page.lineTo(box.bottomLeft());
    page.closeSubpath();
    FillOutlined(painter, page, Colors::Paper);
    if (fold > 0.0) {
        QPainterPath ear;
        ear.moveTo(box.right() - fold, box.top());
        ear.lineTo(box.right() - fold, box.top() + fold);
        ear.lineTo(box.right(), box.top() + fold);
        ear.closeSubpath();
        // The folded ear is drawn over the page in the shaded paper colour.
        FillOutlined(painter, ear, Colors::PaperShade);
    }
    if (lines) {
        painter.save();
        painter.setPen(InkPen(Colors::Line));
        // Box edges lie on pixel centres, so lines do too: one pixel each.
        const qreal left = box.left() + 2.0;
        const qreal bottom = box.bottom() - 2.0;
        // PixelBox(5, 3, 14, 19) with fold 5 has top 3.5 and bottom 21.5: lines at 10.5, 12.5 up
        // to 18.5, and since 18.5 + 2 passes the limit 19.5 the last one is 2 pixels shorter.
        for (qreal y = box.top() + std::max(fold, 1.0) + 2.0; y <= bottom; y += 2.0) {
            const qreal right = (y + 2.0 > bottom) ? box.right() - 4.0 : box.right() - 2.0;
            painter.drawLine(QPointF(left, y), QPointF(right, y));
        }
        painter.restore();
    }
}

void DrawRows(QPainter& painter, qreal left, qreal right, const qreal* tops, int count, qreal rowHeight,
    int highlighted, const QColor& highlight)
{
    // tops must hold count entries; a highlighted index outside 0..count-1, such as -1, lights no
    // row.
    for (int i = 0; i < count; ++i) {
        const QRectF row(left, tops[i], right - left, rowHeight);
        const bool lit = i == highlighted;
        // The 0.0 is the rectangle overload's radius, so each row still has a 1-pixel outline, Ink
        // when lit and Grey otherwise.
        FillOutlined(painter, row, lit ? highlight : Colors::Paper, lit ? Colors::Ink : Colors::Grey, 0.0);
        // A cell divider, so a row reads as a table row and not as a bar.
        painter.save();
        painter.setPen(InkPen(lit ? Colors::Ink : Colors::Grey));
        // floor plus 0.5 puts the divider on a pixel centre so it stays one pixel wide: left 2 and
        // right 23 give 8.93, then 8.5.
        const qreal x = std::floor(left + (right - left) * 0.33) + 0.5;
        painter.drawLine(QPointF(x, row.top()), QPointF(x, row.bottom()));
        painter.restore();
    }
}

void DrawMiniThrottle(QPainter& painter, const QRectF& box)
{
    // The 1.5 is a corner radius here, since this is the rectangle overload.
    FillOutlined(painter, box, Colors::Case, Colors::Ink, 1.5);
    const qreal w = box.width();
    const qreal h = box.height();
    // Display on the left, knob on the right: the two things a TVX shows.
    const QRectF lcd(box.left() + 2.0, box.top() + 2.0, std::round(w * 0.45), std::max(2.0, std::round(h * 0.32)));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colors::Lcd);
    painter.drawRect(lcd);
    painter.restore();
    const qreal r = std::min(h * 0.32, w * 0.2);
    const QPointF knob(box.right() - r - 2.0, box.center().y());
    QPainterPath knobPath;
    knobPath.addEllipse(knob, r, r);
    FillOutlined(painter, knobPath, Colors::GreyLight, Colors::Ink, 1.0);
    painter.save();
    painter.setPen(QPen(Colors::Red, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(knob, knob + QPointF(-r * 0.55, -r * 0.55));
    painter.restore();
    // Two keys under the display.
    if (h >= 9.0) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::CaseLight);
        const qreal keyY = lcd.bottom() + 1.5;
        const qreal keyH = std::max(1.5, box.bottom() - keyY - 2.0);
        painter.drawRect(QRectF(lcd.left(), keyY, lcd.width() * 0.4, keyH));
        painter.drawRect(QRectF(lcd.left() + lcd.width() * 0.6, keyY, lcd.width() * 0.4, keyH));
        painter.restore();
    }
}

void DrawPencil(QPainter& painter, QPointF tip, QPointF end, qreal width)
{
    const QLineF axis(tip, end);
    const qreal length = axis.length();
    painter.save();
    painter.translate(tip);
    // The painter is moved to the tip and turned so the pencil lies along +x; tip (11, 23) to
    // (23.5, 10.5) is about 17.7 long.
    painter.rotate(-axis.angle());
    // Along +x from the tip: graphite, wood cone, body, ferrule, eraser.
    const qreal hw = width / 2.0;
    const qreal cone = width * 1.2;
    const qreal eraser = width * 0.9;
    const qreal ferrule = width * 0.45;
    QPainterPath body;
    // With width 4.5 the cone takes 5.4, the ferrule 2.0 and the eraser 4.05, leaving about 6.2
    // for the body in the example above.
    body.addRect(QRectF(cone, -hw, length - cone - eraser - ferrule, width));
    FillOutlined(painter, body, Colors::Amber, Colors::Ink, 1.0);
    QPainterPath stripe;
    stripe.addRect(QRectF(cone, -hw, length - cone - eraser - ferrule, width / 3.0));
    FillOutlined(painter, stripe, Colors::AmberLight, Colors::Ink, 0.0);
    QPainterPath band;
    band.addRect(QRectF(length - eraser - ferrule, -hw, ferrule, width));
    FillOutlined(painter, band, Colors::GreyLight, Colors::Ink, 1.0);
    QPainterPath rubber;
    rubber.addRoundedRect(QRectF(length - eraser, -hw, eraser, width), 1.0, 1.0);
    FillOutlined(painter, rubber, QColor(0xE8, 0x8A, 0x8A), Colors::Ink, 1.0);
    // Wood and lead are drawn last, over the body's front end.
    QPainterPath wood;
    wood.moveTo(0, 0);
    wood.lineTo(cone, -hw);
    wood.lineTo(cone, hw);
    wood.closeSubpath();
    FillOutlined(painter, wood, QColor(0xF3, 0xD9, 0xB1), Colors::Ink, 1.0);
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(cone * 0.4, -hw * 0.4);
    lead.lineTo(cone * 0.4, hw * 0.4);
    lead.closeSubpath();
    FillOutlined(painter, lead, Colors::Ink, Colors::Ink, 0.0);
    painter.restore();
}

void DrawCheckBadge(QPainter& painter, QPointF centre, qreal radius)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    FillOutlined(painter, disc, Colors::Green, Colors::GreenDark, 1.0);
    // The check fills a box one radius wide and 0.8 of that high; radius 6 gives a 2.04-wide
    // stroke, and small badges keep at least 1.4.
    const qreal s = radius * 0.5;
    painter.save();
    painter.setPen(QPen(Colors::Paper, std::max(1.4, radius * 0.34), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(CheckPath(QRectF(centre.x() - s, centre.y() - s * 0.8, 2 * s, 1.6 * s)));
    painter.restore();
}

void DrawCrossBadge(QPainter& painter, QPointF centre, qreal radius)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    FillOutlined(painter, disc, Colors::Red, Colors::RedDark, 1.0);
    // Radius 6 gives a cross 5.04 on each side.
    const qreal s = radius * 0.42;
    painter.save();
    painter.setPen(QPen(Colors::Paper, std::max(1.4, radius * 0.34), Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(CrossPath(QRectF(centre.x() - s, centre.y() - s, 2 * s, 2 * s)));
    painter.restore();
}

QFont PictureFont(qreal pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // setPixelSize takes an int, so the size is rounded: 10.6 becomes 11.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void DrawLabel(QPainter& painter, const QRectF& box, const QString& text, qreal pixelSize, bool bold,
    const QColor& color, Qt::Alignment alignment)
{
    painter.save();
    painter.setFont(PictureFont(pixelSize, bold));
    painter.setPen(color);
    // The text is placed by the box and alignment, centred by default.
    painter.drawText(box, int(alignment), text);
    painter.restore();
}

QPainterPath CentredGlyphs(const QRectF& box, const QString& text, qreal pixelSize, bool bold)
{
    // Unlike PictureFont this font sets no hinting preference, as the glyphs become a path.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setBold(bold);
    QPainterPath glyphs;
    glyphs.addText(0, 0, font, text);
    const QRectF ink = glyphs.boundingRect();
    // The path's baseline is at 0; moving it by the box centre minus the ink box centre centres
    // the visible strokes rather than the font's advance box.
    glyphs.translate(box.center() - ink.center());
    return glyphs;
}

} // namespace tvx::pictures
