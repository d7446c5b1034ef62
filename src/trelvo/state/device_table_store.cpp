/*
 * Decides when the device table is written to the settings file. SettingsUnread blocks writing
 * until a search, a check or a confirmed name clears it, and typed names are flattened to one line
 * first.
 */
#include "device_table_store.h"

#include "settings.h"

namespace tvx {

StoreOutcome StoreDeviceTable(const TrelvoState& state)
{
    if (state.SettingsUnread)
        return StoreOutcome::Kept;
    return WriteSettings(state.SettingsPath(), StoredPart(state.DeviceTable)) ? StoreOutcome::Written
                                                                              : StoreOutcome::Failed;
}

void DeviceTableChanged(TrelvoState& state)
{
    state.SettingsUnread = false;
}

void TakeDeviceName(TrelvoState& state, int index, const NameReply& reply)
{
    // A bad index or Cancel leaves everything, SettingsUnread too, unchanged.
    if (index < 0 || index >= DeviceCount || !reply.Confirmed)
        return;
    if (reply.Edited)
        state.DeviceTable[static_cast<std::size_t>(index)].Name = OneLineName(reply.Text);
    DeviceTableChanged(state);
}

std::string OneLineName(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Example: "a\r\nb" becomes "a b", while "a\n\nb" becomes "a  b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // "\r\n" is one break
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    return out;
}

} // namespace tvx
