#include "record_transfer.h"

#include "control_status.h"
#include "model_tables.h"
#include "record_commands.h"
#include "vehicle_files.h"

#include <memory>
#include <optional>

namespace tvx {

namespace {

class Transfer {
public:
    Transfer(const TransferJob& job, DeviceLink& link, RecordTable& table, const CharTables& tables,
        TransferProgress& progress)
        : job_(job)
        , link_(link)
        , table_(table)
        , tables_(tables)
        , progress_(progress)
    {
    }

    TransferResult Run()
    {
        link_.SetPortNumber(job_.ComPort);
        link_.OpenDevicePort();
        if (!link_.IsOpen()) {
            result_.DeniedDevice = link_.DeniedDevice();
            result_.StuckLock = link_.StuckLock();
            link_.Close();
            return result_;
        }
        const bool backup = job_.Kind == TransferKind::Upload && !job_.BackupFile.empty();
        if (backup)
            progress_.PhaseBegins(TransferPhase::Backup);
        progress_.Begin(job_.Kind);
        link_.WhileAwaitingReply = [this] { progress_.AwaitingReply(); };
        TransferOutcome failure = TransferOutcome::Done;
        if (!Identify()) {
            failure = TransferOutcome::Aborted;
        } else {
            if (backup)
                failure = BackUp();
            if (failure == TransferOutcome::Done) {
                if (backup)
                    progress_.PhaseBegins(TransferPhase::Write);
                if (!TransferRecords())
                    failure = TransferOutcome::Aborted;
            }
            // Also after a failed record: the throttle is left on vehicle 1.
            if (!Exchange(SelectVehicleRequest(1)) && failure == TransferOutcome::Done)
                failure = TransferOutcome::Aborted;
        }
        link_.WhileAwaitingReply = nullptr;
        link_.Close();
        progress_.End();
        if (failure != TransferOutcome::Done) {
            result_.Outcome = failure;
            return result_;
        }
        result_.Outcome = TransferOutcome::Done;
        result_.NamesFileWritten = WriteNamesFile(job_.NamesFile, table_);
        return result_;
    }

private:
    // The throttle's reply, or none when it did not answer.
    std::optional<LinkFrame> Exchange(const LinkFrame& request)
    {
        ++result_.Exchanges;
        const LinkExchange exchange = link_.Exchange(request);
        if (exchange.Result != LinkResult::Ok)
            return std::nullopt;
        return exchange.Reply;
    }

    // The throttle on the port must be the selected one and of a known model.
    bool Identify()
    {
        const std::optional<LinkFrame> reply = Exchange(StatusQueryRequest());
        if (!reply)
            return false;
        const StatusReply status = DecodeStatusReply(*reply);
        limits_ = UploadLimitsOf(status);
        if (status.Address != job_.SelectedDevice || limits_.MaxVoltage == 0)
            return false;
        progress_.Identified(DeviceLabel(status.ModelIndex, status.FirmwareMajor, status.FirmwareMinor));
        return true;
    }

    // Reads the throttle's records into a table of their own, lets the user
    // decide with the number of records that would change, and saves them as
    // a vehicle file; the file table is not touched. A backup that was read
    // only in part is not saved: it would restore a throttle wrongly.
    TransferOutcome BackUp()
    {
        auto held = std::make_unique<RecordTable>();
        for (int n = 1; n <= RecordCount; ++n) {
            progress_.AtRecord(n);
            if (!ReadRecord(n, FileRecord(*held, n), [] {}))
                return TransferOutcome::BackupReadFailed;
        }
        if (job_.ConfirmWrite && !job_.ConfirmWrite(RecordsToChange(*held)))
            return TransferOutcome::Cancelled;
        return WriteVehicleFile(job_.BackupFile, *held) ? TransferOutcome::Done : TransferOutcome::BackupNotSaved;
    }

    // Records whose frames the Upload would write differ from those that
    // write back what the throttle holds: what it stores would change.
    int RecordsToChange(const RecordTable& held) const
    {
        int changed = 0;
        for (int n = 1; n <= RecordCount; ++n) {
            const VehicleRecord& now = FileRecord(held, n);
            const VehicleRecord& next = FileRecord(table_, n);
            if (WriteVehicleNameRequest(n, now.Name, tables_) != WriteVehicleNameRequest(n, next.Name, tables_)
                || WriteVehicleDataRequest(n, now, limits_) != WriteVehicleDataRequest(n, next, limits_))
                ++changed;
        }
        return changed;
    }

    // Record n of the throttle into record: its name, then its values. A
    // name that arrived stays even when the values do not; nameStored runs
    // between the two. The throttle keeps no free text.
    bool ReadRecord(int n, VehicleRecord& record, const std::function<void()>& nameStored)
    {
        const std::optional<LinkFrame> name = Exchange(ReadVehicleNameRequest(n));
        if (!name)
            return false;
        record.Name = NameOfReply(*name, tables_);
        record.Text.clear();
        nameStored();
        const std::optional<LinkFrame> data = Exchange(ReadVehicleDataRequest(n));
        if (!data)
            return false;
        StoreDataReply(*data, record);
        return true;
    }

    bool TransferRecords()
    {
        for (int n = 1; n <= RecordCount; ++n) {
            progress_.AtRecord(n);
            VehicleRecord& record = FileRecord(table_, n);
            if (job_.Kind == TransferKind::Download) {
                if (!ReadRecord(n, record, [this] { progress_.TableChanged(); }))
                    return false;
            } else {
                if (!Exchange(WriteVehicleNameRequest(n, record.Name, tables_)))
                    return false;
                if (!Exchange(WriteVehicleDataRequest(n, record, limits_)))
                    return false;
            }
        }
        return true;
    }

    const TransferJob& job_;
    DeviceLink& link_;
    RecordTable& table_;
    const CharTables& tables_;
    TransferProgress& progress_;
    UploadLimits limits_;
    TransferResult result_;
};

} // namespace

TransferResult RunTransfer(
    const TransferJob& job, DeviceLink& link, RecordTable& table, const CharTables& tables, TransferProgress& progress)
{
    return Transfer(job, link, table, tables, progress).Run();
}

} // namespace tvx
