/*
 * Fills the device table from serial probes. SearchDevices tries every COM number and files each
 * answering throttle under the address its reply carries, then gives busy ports back to the
 * entries that held them. CheckDevices probes only the port each entry already holds. Both collect
 * each probe's denied device and stuck lock into a PortHints. Through the optional observer they
 * report progress before each probe and signal an update after it. ScanDoneText appends the hints'
 * text to the closing message.
 */
#include "device_scan.h"

#include "control_status.h"
#include "core_texts.h"
#include "device_link.h"
#include "model_tables.h"
#include "probe_device.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tvx {

namespace {

void SetStatus(DeviceEntry& entry, const char* text, Rgb color)
{
    entry.StatusText = text;
    entry.StatusColor = color;
}

void Notify(const ScanObserver& observer)
{
    if (observer.Updated)
        observer.Updated();
}

void Report(const ScanObserver& observer, const std::string& text)
{
    if (observer.Progress)
        observer.Progress(text);
}

} // namespace

PortHints SearchDevices(DeviceTableType& table, SerialPort& port, Clock& clock, const ScanObserver& observer)
{
    PortHints hints;
    // Each entry's port from before the search is kept here because the loop below clears them
    // all, and the busy pass needs the old values.
    std::array<int, DeviceCount> before {};
    for (int i = 0; i < DeviceCount; ++i) {
        before[static_cast<std::size_t>(i)] = table[i].ComPort;
        table[i].ComPort = 0;
        SetStatus(table[i], StatusNoPort, StatusRed);
    }
    // Ports that answered Busy are the only ones an entry may get back after the search.
    std::vector<int> busy;
    for (int n = 1; n <= HighestComPort; ++n) {
        Report(observer, SearchingPortText(n));
        const ProbeResult probe = ProbeDevice(port, clock, n);
        if (probe.Outcome == ProbeOutcome::Busy)
            busy.push_back(n);
        // A port nobody chose (the machine's own, while the port folder
        // names others) is no reason to ask for rights.
        hints.Note(probe.DeniedDevice.Unassigned ? PortDenial() : probe.DeniedDevice, probe.StuckLock);
        // A reply whose first byte is 0 files no entry. Both the address and the model come from
        // Reply[7].
        if (probe.Outcome == ProbeOutcome::Reply && probe.Reply[0] != 0) {
            const int address = AddressOf(probe.Reply[7]);
            // A throttle set to an address the table has no entry for
            // cannot be driven here; it is left out rather than misfiled.
            if (address < DeviceCount) {
                DeviceEntry& entry = table[address];
                entry.Type = ModelNames(ModelIndexOf(probe.Reply[7]));
                entry.ComPort = n;
                SetStatus(entry, StatusReady, StatusGreen);
            }
        }
        Notify(observer);
    }
    // Example: entry 2 held COM4, COM4 was busy and no throttle answered there, so entry 2 gets
    // COM4 back with blue Busy. If entry 0's throttle had answered on COM4, entry 2 keeps port 0.
    // Entries found in this search are skipped, and an old port of 0 is never in busy.
    for (int i = 0; i < DeviceCount; ++i) {
        const int old = before[static_cast<std::size_t>(i)];
        if (table[i].ComPort != 0 || std::find(busy.begin(), busy.end(), old) == busy.end())
            continue;
        const bool claimed
            = std::any_of(table.begin(), table.end(), [old](const DeviceEntry& e) { return e.ComPort == old; });
        if (!claimed) {
            table[i].ComPort = old;
            SetStatus(table[i], StatusBusy, StatusBlue);
        }
    }
    // One extra update shows the restored busy entries; without busy ports nothing changed after
    // the last per-port notice.
    if (!busy.empty())
        Notify(observer);
    return hints;
}

PortHints CheckDevices(DeviceTableType& table, SerialPort& port, Clock& clock, const ScanObserver& observer)
{
    PortHints hints;
    for (int i = 0; i < DeviceCount; ++i) {
        DeviceEntry& entry = table[i];
        Report(observer, CheckingDeviceText(i, entry.Name));
        const ProbeResult probe = ProbeDevice(port, clock, entry.ComPort);
        // Unlike the search, every denial counts here, since each probed port is one an entry
        // holds.
        hints.Note(probe.DeniedDevice, probe.StuckLock);
        switch (probe.Outcome) {
        case ProbeOutcome::NoPort:
            SetStatus(entry, StatusNoPort, StatusRed);
            break;
        case ProbeOutcome::Busy:
            SetStatus(entry, StatusBusy, StatusBlue);
            break;
        case ProbeOutcome::Silent:
            SetStatus(entry, StatusSilent, StatusRed);
            break;
        case ProbeOutcome::BadReply:
            SetStatus(entry, StatusBadReply, StatusRed);
            break;
        case ProbeOutcome::Reply:
            entry.Type = ModelNames(ModelIndexOf(probe.Reply[7]));
            // A throttle on the stored port that is set to another entry's address still gives its
            // type, but gets the blue WrongAddress status.
            if (AddressOf(probe.Reply[7]) == i)
                SetStatus(entry, StatusReady, StatusGreen);
            else
                SetStatus(entry, StatusWrongAddress, StatusBlue);
            break;
        }
        Notify(observer);
    }
    return hints;
}

std::string ScanDoneText(const char* done, const PortHints& hints)
{
    const std::string hint = PortHintsText(hints);
    // Example: "Search done" with hint "X" gives "Search done. X"; an empty hint leaves done
    // alone.
    return hint.empty() ? std::string(done) : std::string(done) + ". " + hint;
}

} // namespace tvx
