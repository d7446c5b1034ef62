// The fonts of both programs' windows: Arial throughout.
#pragma once

#include <QFont>

namespace tvx {

// Arial at the size, bold or not; where Arial is missing, a metric-compatible
// sans serif.
QFont ArialFont(int pointSize, bool bold = false);
// Arial 8 pt: every control of every window.
QFont ControlFont();
// Arial 8 pt bold: the vehicle data editor.
QFont BoldControlFont();
// Arial 11 pt bold: the help window's heading.
QFont HeadingFont();

// Makes ControlFont the application's default font.
void LoadFonts();

} // namespace tvx
