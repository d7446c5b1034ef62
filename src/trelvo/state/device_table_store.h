// The device table and its file "Trelvo.ini", as the connect window changes
// them: when the file is written, and what a name typed for a device becomes.
#pragma once

#include "trelvo_state.h"

#include <string>

namespace tvx {

enum class StoreOutcome {
    Kept, // not written: the file could not be read at start and nothing changed since
    Written,
    Failed, // the user is told
};

// Writes the stored part of the device table, unless "Trelvo.ini" could not
// be read at start and the user has not changed the table since: a file
// that could not be read is never replaced by an empty table.
StoreOutcome StoreDeviceTable(const TrelvoState& state);

// A search or check changes the table: from now on it is written.
void DeviceTableChanged(TrelvoState& state);

// The answer to "name this device".
struct NameReply {
    bool Confirmed = false; // OK, even with an empty field; Cancel keeps everything
    bool Edited = false; // the field differs from the name shown
    std::string Text; // Windows-1252
};

// A confirmed answer makes the table the user's (it is written from now
// on); only an edited one replaces the name, even by an empty one. The field
// shows at most the start of a long name: taken unchanged, the name stays
// whole.
void TakeDeviceName(TrelvoState& state, int index, const NameReply& reply);

// "Trelvo.ini" holds one value per line: a line break pasted into a name
// would push every later device's name, type and port one line down. Each
// break becomes one blank.
std::string OneLineName(const std::string& text);

} // namespace tvx
