#include "transfer_start.h"

#include "vehicle_files.h"

namespace tvx {

bool AsksBeforeTransfer(TransferKind kind, const CharTables& tables)
{
    return kind == TransferKind::Upload && !tables.WinTabRead;
}

TransferJob TransferJobFor(TransferKind kind, const TrelvoState& state)
{
    TransferJob job;
    job.Kind = kind;
    job.SelectedDevice = state.SelectedDevice;
    if (state.SelectedDevice >= 0 && state.SelectedDevice < DeviceCount)
        job.ComPort = state.DeviceTable[static_cast<std::size_t>(state.SelectedDevice)].ComPort;
    job.NamesFile = NamesFilePath(state.WorkDir, state.SelectedDevice);
    return job;
}

} // namespace tvx
