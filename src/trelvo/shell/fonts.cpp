#include "fonts.h"

#include <QApplication>

namespace tvx {

namespace {

QFont Arial(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    // Where Arial is missing, take a metric-compatible sans serif.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QFont ControlFont()
{
    return Arial(8, false);
}

QFont BoldControlFont()
{
    return Arial(8, true);
}

QFont HeadingFont()
{
    return Arial(11, true);
}

void LoadFonts()
{
    QApplication::setFont(ControlFont());
}

} // namespace tvx
