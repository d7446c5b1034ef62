// The transfer's reply decoding fed by a port that answers with any bytes:
// the record replies (names through scroll_tab, the eight values) and the
// whole Download and Upload sequence never crash, never run past their 512
// exchanges, and leave every record a valid name and values in byte range.
#include "record_commands.h"
#include "record_transfer.h"
#include "scripted_port.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Each write takes the next chunk of the input as the answer: one control
// byte (low 4 bits + 8 = bytes delivered, bit 4 a line error, bit 5 a
// write failure, bit 6 nothing at all), then those bytes; once the input is
// used up the port stays silent.
std::deque<tvx::ScriptedReply> Replies(const std::uint8_t* data, std::size_t size)
{
    std::deque<tvx::ScriptedReply> replies;
    for (std::size_t pos = 0; pos < size;) {
        const std::uint8_t control = data[pos++];
        tvx::ScriptedReply reply;
        reply.DelayMs = 0;
        if (control & 0x20) {
            reply.WriteFails = true;
        } else if (!(control & 0x40)) {
            reply.LineError = (control & 0x10) != 0;
            const std::size_t count = std::min<std::size_t>((control & 0x0F) + 8u, size - pos);
            reply.Bytes.assign(data + pos, data + pos + count);
            pos += count;
        }
        replies.push_back(std::move(reply));
    }
    return replies;
}

// The shipped tables' shape: codes 0..76 to PC characters, 0 for none.
tvx::CharTables Tables()
{
    tvx::CharTables tables;
    for (int i = 0; i < tvx::ThrottleCharCount; ++i)
        tables.scroll_tab[static_cast<std::size_t>(i)] = i == 0 ? 0 : ' ' + i;
    for (int c = 0; c < 256; ++c)
        tables.win_tab[static_cast<std::size_t>(c)] = c % tvx::ThrottleCharCount;
    return tables;
}

bool InByteRange(float value, float scale)
{
    return value >= 0.0f && value <= 255.0f / scale;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const tvx::CharTables tables = Tables();

    // One reply of each record command as it is.
    tvx::LinkFrame frame {};
    std::copy(data, data + std::min<std::size_t>(size, frame.size()), frame.begin());
    if (tvx::NameOfReply(frame, tables).size() > tvx::VehicleNameLength)
        std::abort();

    // The whole sequence; the first byte picks the kind, the address and
    // whether the record table starts empty or named.
    const std::uint8_t setup = data[0];
    auto table = std::make_unique<tvx::RecordTable>();
    for (int n = 1; n <= tvx::RecordCount; ++n) {
        (*table)[static_cast<std::size_t>(n)] = tvx::DefaultRecord();
        if (setup & 0x40)
            (*table)[static_cast<std::size_t>(n)].Name = "Lok " + std::to_string(n);
    }
    tvx::TransferJob job;
    job.Kind = (setup & 1) ? tvx::TransferKind::Upload : tvx::TransferKind::Download;
    job.SelectedDevice = (setup >> 1) & 0x1F;
    job.ComPort = 3;
    job.NamesFile = "/proc/self/no-such-folder/TFZnames.tnf"; // never written
    tvx::FakeClock clock;
    tvx::ScriptedPort port(clock);
    port.Replies = Replies(data + 1, size - 1);
    tvx::DeviceLink link(port, tvx::TrelvoPollIntervalMs, clock);
    tvx::TransferProgress progress;
    const tvx::TransferResult result = tvx::RunTransfer(job, link, *table, tables, progress);
    if (result.Exchanges > 512 || port.IsOpen() || result.NamesFileWritten)
        std::abort();
    for (int n = 1; n <= tvx::RecordCount; ++n) {
        const tvx::VehicleRecord& r = (*table)[static_cast<std::size_t>(n)];
        if (r.Name.size() > 8 && job.Kind == tvx::TransferKind::Download && !(setup & 0x40))
            std::abort();
        if (!InByteRange(r.Umax, 10.0f) || !InByteRange(r.Umin, 10.0f) || !InByteRange(r.Uimp, 10.0f)
            || !InByteRange(r.FrqA, 1.0f) || !InByteRange(r.FrqB, 1.0f) || !InByteRange(r.Tbes, 1.0f)
            || !InByteRange(r.Tbre, 1.0f) || r.Mode < 0 || r.Mode > 255)
            std::abort();
    }
    return 0;
}
