/*
 * Turns the drive window's events into serial exchanges with one throttle and keeps the DriveView
 * that the window renders. Every exchange goes through Send or SendStop, which wrap it in
 * OnTheLine, so a stop Trelvo asks for mid-exchange waits for that exchange to end. Poll decodes
 * each accepted reply into view_. A stop or set-point that got no answer is marked as owed and is
 * sent again after the next accepted reply, with the last command given winning. An edit needs
 * BeginEdit and then EndEdit, linked by editRead_.
 */
#include "throttle_session.h"

#include "control_status.h"
#include "core_texts.h"
#include "model_tables.h"
#include "record_commands.h"
#include "vehicle_files.h"

#include <algorithm>
#include <utility>

namespace tvx {

// The record table is kept on the heap and owned by records_.
ThrottleSession::ThrottleSession(SerialPort& port, std::filesystem::path workDir, Clock& clock)
    : link_(port, TrelviPollIntervalMs, clock)
    , workDir_(std::move(workDir))
    , records_(std::make_unique<RecordTable>())
{
}

bool ThrottleSession::ReadSettings()
{
    return ReadSettingsForThrottle(workDir_ / SettingsFileName, devices_);
}

std::filesystem::path ThrottleSession::NamesFile() const
{
    return NamesFilePath(workDir_, throttleIndex_);
}

NamesOutcome ThrottleSession::ReadNames()
{
    return LoadNamesFile(NamesFile(), *records_);
}

bool ThrottleSession::WriteNames() const
{
    return WriteNamesFile(NamesFile(), *records_);
}

void ThrottleSession::OpenPort()
{
    // throttleIndex_ must be a valid index into devices_; SwitchThrottle only ever stores rows in
    // 0..DeviceCount-1.
    const int comPort = devices_[static_cast<std::size_t>(throttleIndex_)].ComPort;
    link_.SetPortNumber(comPort);
    link_.OpenDevicePort();
    if (OnDrive)
        OnDrive(throttleIndex_, comPort);
}

void ThrottleSession::ClosePort()
{
    if (link_.IsOpen())
        link_.Close();
}

ThrottleSession::SwitchResult ThrottleSession::SwitchThrottle(int row)
{
    SwitchResult result;
    DisplayReset();
    // A command owed to the throttle left behind cannot follow it to another
    // one; Trelvo stops the throttle left behind when nobody drives it.
    owed_ = OwedCommand::None;
    // A row out of range, such as -1, keeps the current throttle, but its port is still reopened
    // and its settings and names are read again.
    if (row >= 0 && row < DeviceCount)
        throttleIndex_ = row;
    ClosePort();
    result.SettingsRead = ReadSettings();
    result.Names = ReadNames();
    // currentVehicle_ is still the last vehicle seen, so vehicle 5 selects row 4 until the new
    // throttle's first accepted reply corrects it.
    view_.VehicleRow = currentVehicle_ - 1;
    OpenPort();
    return result;
}

void ThrottleSession::OnTheLine(const std::function<void()>& exchange)
{
    line_ = Line::Exchanging;
    exchange();
    // RequestStop can only have changed line_ during exchange(), for example from the callback
    // that runs while a reply is awaited.
    const bool stopAsked = line_ == Line::ExchangingStopAsked;
    // The line is freed before EscapeKey, so the stop's own exchange starts from a free line like
    // any other.
    line_ = Line::Free;
    if (stopAsked) {
        // Asked for while this exchange was on the line; the caller still
        // gets this exchange's reply.
        EscapeKey();
    }
}

LinkExchange ThrottleSession::Send(const LinkFrame& request)
{
    LinkExchange exchange;
    OnTheLine([&] { exchange = link_.Exchange(request); });
    return exchange;
}

LinkResult ThrottleSession::SendStop()
{
    LinkResult result = LinkResult::Ok;
    OnTheLine([&] { result = SendImmediateStop(link_); });
    return result;
}

void ThrottleSession::RequestStop()
{
    // Several requests during one exchange collapse into a single stop afterwards.
    if (line_ != Line::Free) {
        line_ = Line::ExchangingStopAsked;
        return;
    }
    EscapeKey();
}

void ThrottleSession::DisplayReset()
{
    view_.Slider = 0;
    view_.ActualBar = 0;
    view_.SetPointBar = 0;
    view_.ActualText = "0.0V";
    view_.SetPointText = "0.0V";
}

void ThrottleSession::ShowNotReady(StatusPicture picture, const char* text)
{
    DisplayReset();
    view_.Picture = picture;
    view_.StatusText = text;
}

void ThrottleSession::Poll(PointerPos pointer)
{
    LinkFrame request = StatusQueryRequest();
    // AC model only: while the countdown runs and the pointer has not moved, each poll carries the
    // reversing pulse. With 50 ms ticks, TogglePolls = 60 gives about 3 s. Any pointer move ends
    // the countdown.
    if (lastModelIndex_ == AcModelIndex && toggleCountdown_ > 0) {
        if (pointer != togglePointer_) {
            toggleCountdown_ = 0;
        } else {
            --toggleCountdown_;
            request = StatusQueryWithReversingPulseRequest();
        }
    }
    const LinkExchange exchange = Send(request);
    const LinkResult result = exchange.Result;
    // A port this user may not open, or one a stuck lock keeps busy, says so
    // in the status picture's tooltip.
    PortHints hints;
    if (result == LinkResult::PortError)
        hints.Note(link_.DeniedDevice(), link_.StuckLock());
    // Results other than PortError leave hints empty, which clears any earlier tooltip.
    view_.StatusTip = PortHintsText(hints);
    switch (result) {
    case LinkResult::Ok:
        // The throttle answers again: a command it missed goes out now.
        if (ShowReply(exchange.Reply) && owed_ != OwedCommand::None)
            SendOwed();
        break;
    case LinkResult::NoReply:
        ShowNotReady(StatusPicture::StatAus, NotReadyText);
        break;
    case LinkResult::PortError:
    case LinkResult::Rejected:
    case LinkResult::BadChecksum:
        // After a port error the exchange has reopened the port already, so
        // the next poll retries.
        ShowNotReady(StatusPicture::StatCom, InterfaceErrorText);
        break;
    }
}

bool ThrottleSession::ShowReply(const LinkFrame& reply)
{
    const StatusReply s = DecodeStatusReply(reply);
    // A reply from another address, or one naming a model for which ModelMaxVoltage gives 0, is
    // treated like no answer.
    if (s.Address != throttleIndex_ || ModelMaxVoltage(s.ModelIndex) == 0) {
        ShowNotReady(StatusPicture::StatAus, NotReadyText);
        return false;
    }
    firmwareTimeLimit_ = FirmwareTimeLimit(s.FirmwareMajor, s.FirmwareMinor);
    // Label and tips change only when the model changes. Setting lastModelIndex_ here is also what
    // makes LimitsKnown true.
    if (s.ModelIndex != lastModelIndex_) {
        lastModelIndex_ = s.ModelIndex;
        const bool ac = s.ModelIndex == AcModelIndex;
        view_.LeftTip = ac ? ToggleTip : LeftTip;
        view_.RightTip = ac ? ToggleTip : RightTip;
        view_.ModelLabel = DeviceLabel(s.ModelIndex, s.FirmwareMajor, s.FirmwareMinor);
    }
    // Vehicle 0 does not exist: keep the vehicle we know.
    if (s.SelectedVehicle != currentVehicle_ && s.SelectedVehicle != 0) {
        currentVehicle_ = s.SelectedVehicle;
        view_.VehicleRow = currentVehicle_ - 1;
    }
    view_.ActualBar = s.ActualValue;
    view_.ActualText = FormatVolts(s.ActualValue, s.FullScale);
    view_.SetPointBar = s.SetPoint;
    view_.SetPointText = FormatVolts(s.SetPoint, s.FullScale);
    // Slider and remembered set-point follow the throttle's own set-point, so Up and Down step
    // from what the throttle holds.
    view_.Slider = s.SetPoint;
    rememberedSetPoint_ = s.SetPoint;
    SetStatus(s.DeviceMessage, s.Direction);
    return true;
}

void ThrottleSession::SetStatus(int message, int direction)
{
    switch (message) {
    case 0:
        if (lastModelIndex_ == AcModelIndex) {
            // For the AC model the direction is ignored; a running countdown shows the toggle
            // picture instead.
            view_.Picture = toggleCountdown_ > 0 ? StatusPicture::PfeilLR : StatusPicture::StatOk;
            view_.StatusText = toggleCountdown_ > 0 ? ReadyToggleText : ReadyText;
        } else if (direction == 0) {
            view_.Picture = StatusPicture::PfeilR;
            view_.StatusText = ReadyRightText;
        } else {
            view_.Picture = StatusPicture::PfeilL;
            view_.StatusText = ReadyLeftText;
        }
        break;
    case 1:
        view_.Picture = StatusPicture::StatTmax;
        view_.StatusText = OverTemperatureText;
        break;
    case 2:
        view_.Picture = StatusPicture::StatStop;
        view_.StatusText = EmergencyStopText;
        break;
    case 3:
        view_.Picture = StatusPicture::StatStopS;
        view_.StatusText = SynchroStopText;
        break;
    case 4:
    case 5:
        view_.Picture = StatusPicture::StatImax;
        view_.StatusText = CurrentLimitText;
        break;
    default:
        break; // unknown messages leave picture and text as they are
    }
}

void ThrottleSession::SendSetPoint()
{
    // Example: slider at 250, Up gives 262, sent as 255; slider at 5, Down gives -7, sent as 0.
    rememberedSetPoint_ = std::clamp(rememberedSetPoint_, 0, 255);
    // The next poll shows the outcome; unanswered, the set-point is kept.
    if (Send(SetSpeedRequest(rememberedSetPoint_)).Result == LinkResult::Ok) {
        owed_ = OwedCommand::None;
    } else {
        owed_ = OwedCommand::SetPoint;
        // A later Stop or Direction overwrites owed_, so the set-point is dropped and the stop
        // wins.
        owedSetPoint_ = rememberedSetPoint_;
    }
}

void ThrottleSession::SendOwed()
{
    if (owed_ == OwedCommand::Stop) {
        // Stop marks the stop as owed again if this attempt also gets no answer.
        Stop();
        return;
    }
    // The reply to the set-point shows what was asked, not what the throttle
    // held after the outage.
    const LinkExchange exchange = Send(SetSpeedRequest(owedSetPoint_));
    // If the reply is refused, the set-point stays owed and the next accepted poll tries again.
    if (exchange.Result == LinkResult::Ok && ShowReply(exchange.Reply))
        owed_ = OwedCommand::None;
}

void ThrottleSession::SliderMoved(int position)
{
    view_.Slider = position;
    rememberedSetPoint_ = position;
    SendSetPoint();
}

void ThrottleSession::UpKey()
{
    toggleCountdown_ = 0;
    // This steps from the displayed slider by 12, not from rememberedSetPoint_.
    rememberedSetPoint_ = view_.Slider + SetPointStep;
    SendSetPoint();
}

void ThrottleSession::DownKey()
{
    toggleCountdown_ = 0;
    rememberedSetPoint_ = view_.Slider - SetPointStep;
    SendSetPoint();
}

void ThrottleSession::Stop()
{
    DisplayReset();
    // Unanswered, the stop is kept until the throttle answers again.
    owed_ = SendStop() != LinkResult::Ok ? OwedCommand::Stop : OwedCommand::None;
}

void ThrottleSession::StopButton()
{
    Stop();
}

void ThrottleSession::EscapeKey()
{
    // Unlike StopButton, Esc also ends a running AC toggle countdown.
    toggleCountdown_ = 0;
    Stop();
}

void ThrottleSession::Direction(bool left, PointerPos pointer)
{
    DisplayReset();
    // Only the plain stop is kept, not the direction.
    owed_ = Send(StopDirectionRequest(left)).Result != LinkResult::Ok ? OwedCommand::Stop : OwedCommand::None;
    if (lastModelIndex_ != AcModelIndex)
        return;
    // The first press on an AC model starts TogglePolls polls of pulses at this pointer position;
    // a press while they run ends them early.
    if (toggleCountdown_ == 0) {
        toggleCountdown_ = TogglePolls;
        togglePointer_ = pointer;
    } else {
        toggleCountdown_ = 0;
    }
}

void ThrottleSession::Left(PointerPos pointer)
{
    Direction(true, pointer);
}

void ThrottleSession::Right(PointerPos pointer)
{
    Direction(false, pointer);
}

void ThrottleSession::SelectVehicle(int row)
{
    DisplayReset();
    // The display is reset even for an invalid row, but nothing is sent. Row 0 selects vehicle 1.
    if (row < 0 || row >= RecordCount)
        return;
    currentVehicle_ = row + 1;
    view_.VehicleRow = row;
    Send(SelectVehicleRequest(currentVehicle_)); // the next poll shows what the throttle drives
}

bool ThrottleSession::Shutdown()
{
    // shutDown_ is set first so that StopTrainAtExit, which checks IsShutDown, does not run the
    // stop a second time.
    shutDown_ = true;
    DisplayReset();
    // A port that is closed, for example after a switch failed, is opened so that the stop is
    // still tried.
    if (!link_.IsOpen())
        link_.OpenDevicePort();
    const bool answered = SendStop() == LinkResult::Ok;
    ClosePort();
    if (OnEnd)
        OnEnd(answered);
    return answered;
}

bool ThrottleSession::LoadNames(
    const std::function<void(int n)>& progress, const std::function<void()>& whileAwaitingReply)
{
    DisplayReset();
    // The callback is installed only for this load and is cleared at the end, on both the success
    // and the failure path.
    link_.WhileAwaitingReply = whileAwaitingReply;
    bool ok = true;
    for (int n = 1; n <= RecordCount; ++n) {
        if (progress)
            progress(n);
        const LinkExchange name = Send(ReadVehicleNameRequest(n));
        // The first failed name ends the loop; names read before it stay in the records.
        if (name.Result != LinkResult::Ok) {
            ok = false;
            break;
        }
        FileRecord(Records(), n).Name = NameOfReply(name.Reply, tables_);
    }
    // The select is sent even after a failed name, and its own failure also makes the result
    // false.
    if (Send(SelectVehicleRequest(currentVehicle_)).Result != LinkResult::Ok)
        ok = false;
    link_.WhileAwaitingReply = nullptr;
    return ok;
}

bool ThrottleSession::ReadVehicleForEdit()
{
    DisplayReset();
    // Without an accepted status reply neither the model's voltage nor the
    // firmware's time limit is known, and the times would go out as 0.
    if (!LimitsKnown())
        return false;
    // If the data read fails after the name was read, the record still holds the new name.
    VehicleRecord& record = FileRecord(Records(), currentVehicle_);
    const LinkExchange name = Send(ReadVehicleNameRequest(currentVehicle_));
    if (name.Result != LinkResult::Ok)
        return false;
    record.Name = NameOfReply(name.Reply, tables_);
    const LinkExchange data = Send(ReadVehicleDataRequest(currentVehicle_));
    if (data.Result != LinkResult::Ok)
        return false;
    StoreDataReply(data.Reply, record);
    return true;
}

bool ThrottleSession::WriteVehicleFromEdit()
{
    const VehicleRecord& record = FileRecord(Records(), currentVehicle_);
    if (Send(WriteVehicleNameRequest(currentVehicle_, record.Name, tables_)).Result != LinkResult::Ok)
        return false;
    UploadLimits limits;
    // Both limits come from the last accepted status reply, which LimitsKnown ensured in
    // ReadVehicleForEdit.
    limits.MaxVoltage = ModelMaxVoltage(lastModelIndex_);
    limits.TimeLimit = firmwareTimeLimit_;
    return Send(WriteVehicleDataRequest(currentVehicle_, record, limits)).Result == LinkResult::Ok;
}

bool ThrottleSession::BeginEdit()
{
    editRead_ = ReadVehicleForEdit();
    return editRead_;
}

ThrottleSession::EditEnd ThrottleSession::EndEdit(bool accepted)
{
    EditEnd end;
    // editRead_ is cleared, so an EndEdit without a fresh BeginEdit reports EditFailed.
    const bool read = std::exchange(editRead_, false);
    // On either failure the names file is not written, so it keeps its earlier contents.
    if (!read || (accepted && !WriteVehicleFromEdit())) {
        end.Message = EditMessage::EditFailed;
        return end;
    }
    end.Sent = accepted;
    // A declined edit still writes the names file, with the name read from the throttle.
    if (!WriteNames())
        end.Message = EditMessage::NamesFileNotSaved;
    return end;
}

} // namespace tvx
