#pragma once

// Palette and small drawing pieces shared by all pictures, so that every
// icon uses the same outline, paper, arrow and device shapes.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

namespace tvx::pictures {

namespace Colors {
// Button face of the default Qt and Windows styles, so pictures sit flush.
inline const QColor Face { 0xF0, 0xF0, 0xF0 };
inline const QColor Ink { 0x34, 0x3E, 0x48 };
inline const QColor Paper { 0xFF, 0xFF, 0xFF };
inline const QColor PaperShade { 0xDC, 0xE3, 0xEA };
inline const QColor Line { 0x9A, 0xA6, 0xB2 };
inline const QColor Blue { 0x2F, 0x6F, 0xB5 };
inline const QColor BlueLight { 0x9D, 0xC3, 0xEA };
inline const QColor BlueDark { 0x1B, 0x47, 0x80 };
// The drive window's bar colours: actual value green, set-point red.
inline const QColor Green { 0x5D, 0xA0, 0x51 };
inline const QColor GreenDark { 0x2F, 0x6A, 0x2A };
inline const QColor Red { 0xD0, 0x33, 0x2F };
inline const QColor RedDark { 0x8E, 0x1E, 0x1B };
inline const QColor Amber { 0xF2, 0xB1, 0x33 };
inline const QColor AmberLight { 0xFA, 0xD7, 0x7E };
inline const QColor AmberDark { 0xA8, 0x72, 0x10 };
inline const QColor Grey { 0x8A, 0x94, 0x9E };
inline const QColor GreyLight { 0xCD, 0xD3, 0xD9 };
inline const QColor Case { 0x46, 0x4E, 0x58 };
inline const QColor CaseLight { 0x6A, 0x74, 0x80 };
inline const QColor Lcd { 0xBF, 0xDC, 0x9E };
inline const QColor LcdInk { 0x27, 0x3B, 0x1B };
inline const QColor Wood { 0xB9, 0x7D, 0x45 };
inline const QColor WoodDark { 0x7A, 0x4C, 0x22 };
} // namespace Colors

// A canvas of the given size filled with the background colour.
QImage NewCanvas(const QSize& size, const QColor& background);

// Antialiasing on, as every picture is drawn.
void PrepareSmooth(QPainter& painter);

// The rectangle whose 1-pixel outline covers exactly the pixels x..x+w-1 and
// y..y+h-1 (strokes are centred on the path, so it lies on pixel centres).
QRectF PixelBox(qreal x, qreal y, qreal w, qreal h);

QPen InkPen(const QColor& color = Colors::Ink, qreal width = 1.0);

void FillOutlined(QPainter& painter, const QPainterPath& path, const QColor& fill, const QColor& outline = Colors::Ink,
    qreal width = 1.0);
void FillOutlined(
    QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& outline = Colors::Ink, qreal radius = 0.0);

// Block arrow from tail to tip.
QPainterPath BlockArrow(QPointF tail, QPointF tip, qreal shaftWidth, qreal headWidth, qreal headLength);

// A thick stroke with a darker rim: check marks, crosses, thin symbols.
void RimmedStroke(QPainter& painter, const QPainterPath& path, const QColor& color, const QColor& rim, qreal width);

QPainterPath CheckPath(const QRectF& box);
QPainterPath CrossPath(const QRectF& box);

// A sheet of paper with a folded corner and optional text lines.
void DrawSheet(QPainter& painter, const QRectF& box, qreal fold, bool lines);

// A small table of rows, the given row highlighted (-1 for none).
void DrawRows(QPainter& painter, qreal left, qreal right, const qreal* tops, int count, qreal rowHeight,
    int highlighted, const QColor& highlight);

// The throttle as an icon: dark case, display strip and knob.
void DrawMiniThrottle(QPainter& painter, const QRectF& box);

// Diagonal pencil, tip at bottom left.
void DrawPencil(QPainter& painter, QPointF tip, QPointF end, qreal width);

// A round badge with a white check or cross, for corners of icons.
void DrawCheckBadge(QPainter& painter, QPointF centre, qreal radius);
void DrawCrossBadge(QPainter& painter, QPointF centre, qreal radius);

// Sans-serif font at a pixel size (Liberation Sans, Arial's metric twin).
QFont PictureFont(qreal pixelSize, bool bold);

void DrawLabel(QPainter& painter, const QRectF& box, const QString& text, qreal pixelSize, bool bold,
    const QColor& color, Qt::Alignment alignment = Qt::AlignCenter);

// A text as an outline path with its ink box centred in box (for symbols
// whose optical centre matters, like "?" and "i").
QPainterPath CentredGlyphs(const QRectF& box, const QString& text, qreal pixelSize, bool bold);

} // namespace tvx::pictures
