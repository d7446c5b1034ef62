// What a transfer of the management window starts from: the job for the
// selected device, and when the user is asked first.
#pragma once

#include "record_transfer.h"
#include "trelvo_state.h"

namespace tvx {

// Without the character table every name goes out as code 0: an upload
// then goes ahead only on the user's Yes.
bool AsksBeforeTransfer(TransferKind kind, const CharTables& tables);

// The selected device's address and port (port 0 for an address outside
// the table) and its names file in the working folder.
TransferJob TransferJobFor(TransferKind kind, const TrelvoState& state);

} // namespace tvx
