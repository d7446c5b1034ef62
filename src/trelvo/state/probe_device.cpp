/*
 * Runs one status-query exchange on a single port through a DeviceLink and turns an open failure,
 * silence or the reply's checksum into a ProbeOutcome.
 */
#include "probe_device.h"

#include "control_status.h"
#include "device_link.h"

namespace tvx {

ProbeResult ProbeDevice(SerialPort& port, Clock& clock, int portNumber)
{
    ProbeResult result;
    DeviceLink link(port, TrelvoPollIntervalMs, clock);
    link.SetPortNumber(portNumber);
    // On an open failure the Outcome stays NoPort unless the port reports busy; the denial and
    // lock details are taken before Close.
    if (!link.OpenDevicePort()) {
        if (port.OpenFoundBusy())
            result.Outcome = ProbeOutcome::Busy;
        result.DeniedDevice = link.DeniedDevice();
        result.StuckLock = link.StuckLock();
        link.Close();
        return result;
    }
    const LinkFrame request = StatusQueryRequest();
    port.DiscardInput();
    // Once the port is open, a failed write or a short or failed read leaves Silent.
    result.Outcome = ProbeOutcome::Silent;
    if (port.Write(request.data(), FrameSize)) {
        clock.SleepMs(ProbeWaitMs);
        if (port.BytesWaiting() >= FrameSize && port.Read(result.Reply.data(), FrameSize) == FrameSize)
            result.Outcome = ChecksumMatches(result.Reply) ? ProbeOutcome::Reply : ProbeOutcome::BadReply;
    }
    link.Close();
    return result;
}

} // namespace tvx
