// The decorations of the windows of both programs, so that each kind of
// window is made alike.
#pragma once

#include <Qt>

namespace tvx {

// A window of its own on the task bar: title, system menu, minimise and
// close, no maximise (the windows have a fixed size).
inline constexpr Qt::WindowFlags MainWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
// The vehicle editor: like a main window, but it cannot be minimised.
inline constexpr Qt::WindowFlags EditorWindowFlags
    = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// A window that belongs to another one and shows only a title: progress,
// help, library, waiting for stops.
inline constexpr Qt::WindowFlags ToolWindowFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace tvx
