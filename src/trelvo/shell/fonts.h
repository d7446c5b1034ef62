// The fonts Trelvo's windows share.
#pragma once

#include <QFont>

namespace tvx {

// Arial 8 pt: every control of every Trelvo window.
QFont ControlFont();
// Arial 8 pt bold: the vehicle data editor.
QFont BoldControlFont();
// Arial 11 pt bold: the help window's heading.
QFont HeadingFont();

// Makes ControlFont the application's default font.
void LoadFonts();

} // namespace tvx
