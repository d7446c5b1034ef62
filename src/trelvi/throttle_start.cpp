/*
 * Runs Trelvi's start-up in a fixed order: the throttle index is checked first and ends start-up
 * when invalid, then the settings are read, the character tables loaded from the asset directory,
 * the index stored, the names file read and the port opened.
 */
#include "throttle_start.h"

#include "char_tables.h"
#include "dialogs.h"
#include "encoding.h"
#include "settings.h"
#include "throttle_session.h"

namespace tvx {

bool PrepareThrottle(
    ThrottleSession& session, Dialogs& dialogs, const ThrottleArguments& arguments, const QString& assetDir)
{
    if (!IsThrottleIndex(arguments.ThrottleIndex)) {
        dialogs.Message(nullptr, WarningTitle, NoSuchThrottleText(arguments.ThrottleIndex));
        return false;
    }
    // A failed read only warns, and start-up goes on with the steps below.
    if (!session.ReadSettings())
        dialogs.Message(nullptr, WarningTitle, SettingsReadFailedText());
    LoadCharTables(ToPath(assetDir), session.Tables());
    session.SetThrottleIndex(arguments.ThrottleIndex);
    if (session.ReadNames() == NamesOutcome::CreateFailed)
        dialogs.Message(nullptr, WarningTitle, NamesFileNotSavedText());
    session.OpenPort();
    return true;
}

} // namespace tvx
