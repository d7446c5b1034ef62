#pragma once

#include <QPainter>

#include <vector>

namespace tvx::pictures {

// The sizes the icon is drawn at (the desktop's icon theme sizes).
const std::vector<int>& AppIconSizes();

// Draws the icon on a transparent s x s canvas.
void PaintAppIcon(QPainter& p, int s);

} // namespace tvx::pictures
