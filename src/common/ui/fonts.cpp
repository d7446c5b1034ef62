/*
 * Builds Arial fonts with a sans-serif hint for systems without Arial, and makes the 8-point one
 * the application default.
 */
#include "fonts.h"

#include <QApplication>

namespace tvx {

QFont ArialFont(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont ControlFont()
{
    return ArialFont(8);
}

QFont BoldControlFont()
{
    return ArialFont(8, true);
}

QFont HeadingFont()
{
    return ArialFont(11, true);
}

void LoadFonts()
{
    QApplication::setFont(ControlFont());
}

} // namespace tvx
