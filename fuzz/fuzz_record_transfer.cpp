// The transfer's reply decoding fed by a port that answers with any bytes:
// the record replies (names through scroll_tab, the eight values) and the
// whole Download and Upload sequence never crash, never run past their 512
// exchanges, and leave every record a valid name and values in byte range.
#include "record_commands.h"
#include "record_transfer.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

class FuzzClock final : public tvx::Clock {
public:
    std::int64_t NowMs() override { return now; }
    void SleepMs(int ms) override { now += ms; }
    std::int64_t now = 0;
};

// Each write takes the next chunk of the input as the answer: one control
// byte (low 4 bits + 8 = bytes delivered, bit 4 a line error, bit 5 a
// write failure, bit 6 nothing at all), then those bytes.
class FuzzPort final : public tvx::SerialPort {
public:
    FuzzPort(const std::uint8_t* data, std::size_t size, FuzzClock& clock)
        : data_(data)
        , size_(size)
        , clock_(clock)
    {
    }
    bool Open(const std::string&) override
    {
        open_ = true;
        return true;
    }
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    int BytesWaiting() override { return static_cast<int>(input_.size()); }
    int Read(std::uint8_t* buffer, int maxBytes) override
    {
        int n = 0;
        while (n < maxBytes && !input_.empty()) {
            buffer[n++] = input_.front();
            input_.pop_front();
        }
        return n;
    }
    bool Write(const std::uint8_t*, int) override
    {
        if (pos_ >= size_)
            return true; // silent from here on
        const std::uint8_t control = data_[pos_++];
        if (control & 0x20)
            return false;
        if (control & 0x40)
            return true;
        lineError_ = (control & 0x10) != 0;
        const std::size_t count = std::min<std::size_t>((control & 0x0F) + 8u, size_ - pos_);
        input_.insert(input_.end(), data_ + pos_, data_ + pos_ + count);
        pos_ += count;
        return true;
    }
    void DiscardInput() override { input_.clear(); }
    bool TakeLineError() override
    {
        const bool e = lineError_;
        lineError_ = false;
        return e;
    }
    void WaitForData(int timeoutMs) override { clock_.now += timeoutMs; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    FuzzClock& clock_;
    std::deque<std::uint8_t> input_;
    bool open_ = false;
    bool lineError_ = false;
};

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
    FuzzClock clock;
    FuzzPort port(data + 1, size - 1, clock);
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
