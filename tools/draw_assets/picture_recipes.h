#pragma once

#include <QColor>
#include <QPainter>
#include <QSize>

#include <string>

namespace tvx::pictures {

using PaintFunction = void (*)(QPainter&, const QSize&);

struct PictureRecipe {
    PaintFunction paint;
    QColor background;
};

// The recipe for a picture file name, or nullptr when there is none.
const PictureRecipe* RecipeFor(const std::string& name);

} // namespace tvx::pictures
