// The program's icon for the menu and the window list: the throttle from the
// front, drawn for each size it is shown at rather than scaled from the start
// window's picture, so that it still reads at 16 pixels.

#include "app_icon.h"

#include "paint_kit.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tvx::pictures {

namespace {

// A whole pixel count of s * fraction, at least minimum.
qreal Px(int s, qreal fraction, qreal minimum = 1.0)
{
    return std::max(minimum, std::round(s * fraction));
}

} // namespace

const std::vector<int>& AppIconSizes()
{
    static const std::vector<int> sizes = { 16, 22, 24, 32, 48, 64, 128, 256 };
    return sizes;
}

void PaintAppIcon(QPainter& p, int s)
{
    // Outlines lie on pixel centres: a w-pixel outline around whole pixels.
    const qreal line = s < 48 ? 1.0 : Px(s, 1.0 / 40.0);
    const qreal half = line / 2.0;
    const qreal margin = s <= 24 ? 0.0 : Px(s, 0.03);
    const qreal caseTop = Px(s, 0.13, 2.0);
    const QRectF body(margin + half, caseTop + half, s - 2.0 * margin - line, s - 2.0 * caseTop - line);
    const qreal radius = Px(s, 0.1, 1.5);

    // Case: dark, lighter towards the top.
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0.0, Colors::CaseLight);
    shade.setColorAt(1.0, Colors::Case);
    QPainterPath casePath;
    casePath.addRoundedRect(body, radius, radius);
    p.save();
    p.setPen(QPen(Colors::Ink, line));
    p.setBrush(shade);
    p.drawPath(casePath);
    p.restore();

    // Display, top left: the throttle's green screen. At 16 pixels it is a
    // plain green field with one line, at 32 and more it has its frame and
    // two lines of text (vehicle and voltage).
    const qreal inset = Px(s, 0.09, 1.0);
    const QRectF lcd(
        body.left() + inset + half, body.top() + inset + half, Px(s, s < 22 ? 0.32 : 0.38), Px(s, s < 22 ? 0.25 : 0.3));
    p.save();
    p.setPen(s >= 32 ? QPen(Colors::LcdInk, line) : Qt::NoPen);
    p.setBrush(Colors::Lcd);
    p.drawRect(s >= 32 ? lcd.adjusted(half, half, -half, -half) : lcd);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::LcdInk);
    if (s >= 32) {
        const qreal pad = Px(s, 0.06, 2.0);
        const qreal bar = Px(s, 0.05, 2.0);
        p.drawRect(QRectF(lcd.left() + pad, lcd.top() + pad, std::round(lcd.width() * 0.4), bar));
        p.drawRect(QRectF(lcd.left() + pad, lcd.bottom() - pad - bar, lcd.width() - 2.0 * pad, bar));
    } else {
        p.drawRect(QRectF(lcd.left() + 1.0, lcd.bottom() - 2.0, lcd.width() - 2.0, 1.0));
    }
    p.restore();

    // Speed knob, right: white, with the red pointer turned up to the left,
    // and at 48 pixels and more its scale.
    const qreal knobShare = s < 22 ? 0.22 : (s < 32 ? 0.2 : 0.18); // larger where it must still read
    const qreal knobR = std::floor(std::min(body.height() * 0.34, s * knobShare)) + (s < 32 ? 0.5 : 0.0);
    const QPointF knob(body.right() - inset - knobR + half, std::round(body.center().y()) + (s < 32 ? 0.0 : 0.5));
    if (s >= 48) {
        p.save();
        p.setPen(QPen(Colors::Paper, Px(s, 1.0 / 48.0), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i <= 6; ++i) {
            const qreal a = (225.0 - i * 45.0) * M_PI / 180.0;
            const QPointF dir(std::cos(a), -std::sin(a));
            p.drawLine(knob + dir * (knobR + Px(s, 0.035)), knob + dir * (knobR + Px(s, 0.07)));
        }
        p.restore();
    }
    QRadialGradient face(knob - QPointF(knobR * 0.3, knobR * 0.3), knobR * 1.3);
    face.setColorAt(0.0, Colors::Paper);
    face.setColorAt(1.0, Colors::GreyLight);
    QPainterPath knobPath;
    knobPath.addEllipse(knob, knobR, knobR);
    p.save();
    p.setPen(QPen(Colors::Ink, line));
    p.setBrush(face);
    p.drawPath(knobPath);
    p.setPen(QPen(Colors::Red, std::max(1.5, s / 16.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(knob, knob + QPointF(-knobR * 0.6, -knobR * 0.6));
    p.restore();

    // Below the display: the direction switch.
    if (s >= 32) {
        const qreal h = Px(s, 0.1, 3.0);
        const QRectF track(lcd.left(), std::round(lcd.bottom() + Px(s, 0.1, 2.0)), lcd.width(), h);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Ink);
        p.drawRoundedRect(track, h / 2.0, h / 2.0);
        p.setBrush(Colors::GreyLight);
        p.drawRoundedRect(QRectF(track.center().x(), track.top(), track.width() / 2.0, h), h / 3.0, h / 3.0);
        p.restore();
    }
}

} // namespace tvx::pictures
