// What Trelvo reads at start once its window is up: the device table, the
// character tables and the throttle window slots.
#pragma once

#include "trelvo_state.h"

#include <QString>

class QWidget;

namespace tvx {

class Dialogs;

// Reads "Trelvo.ini" (creating it with defaults when it is missing; a file
// that cannot be created is reported), the two character tables from
// assetDir, and chooses the slots for the given desktop width.
void LoadStartData(TrelvoState& state, Dialogs& dialogs, QWidget* parent, const QString& assetDir, int desktopWidth);

} // namespace tvx
