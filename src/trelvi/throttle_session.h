// One on-screen throttle without its window: the link to the throttle, the
// throttle state and the decisions of the drive window (which frame an
// event sends, what a reply makes the display show, what follows an edit).
// The window renders View(), forwards input and opens the editor; tests
// drive it through a fake port.
#pragma once

#include "char_tables.h"
#include "device_link.h"
#include "drive_view.h"
#include "names_file.h"
#include "settings.h"
#include "vehicle_record.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace tvx {

constexpr int PollIntervalMs = 50;
constexpr int TogglePolls = 60;
constexpr int SetPointStep = 12;
constexpr int AcModelIndex = 6;

// Mouse pointer in client coordinates of the drive window; both -1 while
// the pointer is outside the client area.
struct PointerPos {
    int X = -1;
    int Y = -1;
    bool operator==(const PointerPos& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const PointerPos& o) const { return !(*this == o); }
};

class ThrottleSession {
public:
    // workDir holds "Trelvo.ini" and the names files.
    ThrottleSession(SerialPort& port, std::filesystem::path workDir, Clock& clock = SystemClock());

    // --- Start-up and switching
    void SetThrottleIndex(int index) { throttleIndex_ = index; }
    int ThrottleIndex() const { return throttleIndex_; }
    // Re-reads "Trelvo.ini"; false when it cannot be opened (the table keeps
    // what it held).
    bool ReadSettings();
    NamesOutcome ReadNames();
    bool WriteNames() const;
    std::filesystem::path NamesFile() const;
    // COM number := ComPort of the entry; opens it. Failures show at the next poll.
    void OpenPort();
    void ClosePort();

    struct SwitchResult {
        bool SettingsRead = true;
        NamesOutcome Names = NamesOutcome::Read;
    };
    // The throttle selector picked a row (also the selected one).
    SwitchResult SwitchThrottle(int row);

    // --- The drive window's events
    void Poll(PointerPos pointer);
    void SliderMoved(int position);
    void UpKey();
    void DownKey();
    void EscapeKey();
    void StopButton();
    void Left(PointerPos pointer);
    void Right(PointerPos pointer);
    void SelectVehicle(int row);
    void DisplayReset();
    // Trelvo asked (through the channel) for what Esc does. While an
    // exchange is on the line (a names load draws its window meanwhile) the
    // stop follows right after that exchange.
    void RequestStop();
    // End of the process: display reset and the stop frame, then the port
    // closes. A port that is not open is opened for the stop first. True
    // when the throttle answered the stop.
    bool Shutdown();
    // Shutdown has run (the window closed, or the program is ending).
    bool IsShutDown() const { return shutDown_; }

    // Told each time a throttle's port is opened (start-up and switching)
    // and at the end of Shutdown; Trelvo listens through the channel.
    std::function<void(int throttleIndex, int comPort)> OnDrive;
    std::function<void(bool stopAnswered)> OnEnd;

    // --- Names and editing. Both return false when an exchange failed.
    // Reads names 1..255 into the records; progress gets each n first. The
    // select-vehicle frame for the current vehicle follows in any case.
    // whileAwaitingReply runs in each exchange while its reply is on the
    // line: the time to draw the progress without slowing the load.
    bool LoadNames(const std::function<void(int n)>& progress, const std::function<void()>& whileAwaitingReply = {});
    // Whether a status reply was accepted, so the limits for sending are known.
    bool LimitsKnown() const { return lastModelIndex_ >= 0; }
    // Reads name and data of the current vehicle into its record.
    bool ReadVehicleForEdit();
    // Sends name and data of the current vehicle, capped to the throttle.
    bool WriteVehicleFromEdit();

    // An edit of the current vehicle, in two steps around the editor the
    // window opens. BeginEdit reads the vehicle; when it returns false no
    // editor opens and EndEdit(false) follows at once.
    bool BeginEdit();
    enum class EditMessage { None, EditFailed, NamesFileNotSaved };
    struct EditEnd {
        // The changes went to the throttle: the list shows the new name.
        bool Sent = false;
        EditMessage Message = EditMessage::None;
    };
    // accepted: the user took the changes over in the editor. Sends them;
    // after a successful edit, taken over or not, the names file keeps the
    // name read (and maybe changed); after a failure it is left alone.
    EditEnd EndEdit(bool accepted);

    // --- State
    const DriveView& View() const { return view_; }
    StoredDeviceTable& Devices() { return devices_; }
    RecordTable& Records() { return *records_; }
    CharTables& Tables() { return tables_; }
    DeviceLink& Link() { return link_; }
    int CurrentVehicle() const { return currentVehicle_; }
    int LastModelIndex() const { return lastModelIndex_; }
    int FirmwareTimeLimitSeconds() const { return firmwareTimeLimit_; }
    int ToggleCountdown() const { return toggleCountdown_; }
    int RememberedSetPoint() const { return rememberedSetPoint_; }
    // The last stop or set-point went out while the throttle did not answer:
    // it goes out again with the first accepted reply, the last command
    // given winning.
    enum class OwedCommand { None, Stop, SetPoint };
    OwedCommand Owed() const { return owed_; }
    bool StopOwed() const { return owed_ == OwedCommand::Stop; }
    int OwedSetPoint() const { return owedSetPoint_; }

private:
    // Runs one exchange; a stop Trelvo asked for meanwhile follows it.
    void OnTheLine(const std::function<void()>& exchange);
    LinkExchange Send(const LinkFrame& request);
    LinkResult SendStop();
    void SendSetPoint();
    // The throttle answers again: the command it missed goes out now.
    void SendOwed();
    void Stop();
    void Direction(bool left, PointerPos pointer);
    void ShowNotReady(StatusPicture picture, const char* text);
    // False when the reply is not one of this throttle's.
    bool ShowReply(const LinkFrame& reply);
    void SetStatus(int message, int direction);

    DeviceLink link_;
    std::filesystem::path workDir_;
    int throttleIndex_ = 0;
    StoredDeviceTable devices_ {};
    std::unique_ptr<RecordTable> records_;
    CharTables tables_ {};
    DriveView view_;
    int currentVehicle_ = 1;
    int lastModelIndex_ = -1;
    int firmwareTimeLimit_ = 0;
    int toggleCountdown_ = 0;
    PointerPos togglePointer_;
    int rememberedSetPoint_ = 0;
    OwedCommand owed_ = OwedCommand::None;
    int owedSetPoint_ = 0;
    bool shutDown_ = false;
    // A stop Trelvo asks for while an exchange is on the line waits for
    // that exchange to end; at any other time it goes out at once.
    enum class Line { Free, Exchanging, ExchangingStopAsked };
    Line line_ = Line::Free;
    bool editRead_ = false;
};

} // namespace tvx
