/*
 * Reads the stored device settings into the state and warns when creating or reading them fails.
 * It then loads the character tables and picks the throttle window slots for the desktop width.
 */
#include "start_data.h"

#include "dialogs.h"
#include "encoding.h"
#include "throttle_slots.h"

namespace tvx {

void LoadStartData(TrelvoState& state, Dialogs& dialogs, QWidget* parent, const QString& assetDir, int desktopWidth)
{
    StoredDeviceTable stored;
    const SettingsOutcome outcome = ReadSettings(state.SettingsPath(), stored);
    // Only ReadFailed sets SettingsUnread. A CreateFailed outcome is reported but leaves the flag
    // false.
    state.SettingsUnread = outcome == SettingsOutcome::ReadFailed;
    if (outcome == SettingsOutcome::CreateFailed)
        dialogs.Message(parent, WarningTitle, SettingsWriteFailedText());
    else if (outcome == SettingsOutcome::ReadFailed)
        dialogs.Message(parent, WarningTitle, SettingsReadFailedText());
    TakeStoredPart(state.DeviceTable, stored);
    LoadCharTables(ToPath(assetDir), state.Tables);
    state.ThrottleWindowSlots = ThrottleWindowSlotsForWidth(desktopWidth);
}

} // namespace tvx
