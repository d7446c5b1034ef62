// The Win32 serial port under Wine against tvxsim, whose throttles
// run_with_sim.sh maps to COM ports of the Wine prefix:
//   COM5  address 0, TVX5100 12V 1.74, records of demo/Fahrregler-12V.tfz
//   COM12 address 2, TVX5100AC 1.50
//   COM47 address 5, TVX5100 14V 2.00 (model 4)
//   COM8  address 7, three garbage bytes after every reply
//   COM9  address 9, every reply one byte short
// Every other COM1..COM99 is missing.
#include "control_status.h"
#include "device_scan.h"
#include "record_transfer.h"
#include "settings.h"
#include "test_dir.h"
#include "throttle_session.h"
#include "vehicle_files.h"
#include "win32_serial_port.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tvx;

namespace {

const char* const AssetDir = TVX_ASSET_SOURCE_DIR;
const char* const DemoRecords = TVX_DEMO_DIR "/Fahrregler-12V.tfz";

std::unique_ptr<RecordTable> FreshTable()
{
    auto table = std::make_unique<RecordTable>();
    for (int n = 0; n <= RecordCount; ++n)
        SetRecordDefaults(*table, n);
    return table;
}

// What a throttle keeps of a record: the name cut or padded to 8, no text.
VehicleRecord AsStored(VehicleRecord record)
{
    record.Name = (record.Name + "        ").substr(0, 8);
    record.Text.clear();
    return record;
}

// Another program holding a port: win32_port_holder.exe beside this test,
// which says "held" once it has the port and keeps it until it is ended.
class PortHolder {
public:
    explicit PortHolder(const std::string& portName)
    {
        wchar_t self[MAX_PATH] {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring program(self);
        program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"win32_port_holder.exe";
        std::wstring commandLine = L"\"" + program + L"\" " + std::wstring(portName.begin(), portName.end());

        SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE writeEnd = nullptr;
        if (!::CreatePipe(&read_, &writeEnd, &inherit, 0))
            return;
        ::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                nullptr, &startup, &process_))
            ::CloseHandle(process_.hThread);
        ::CloseHandle(writeEnd);
    }
    ~PortHolder()
    {
        End();
        if (read_)
            ::CloseHandle(read_);
    }
    // The first line the holder wrote ("held" or "failed"); a read that
    // blocks ends when the holder ends, so this cannot hang for good.
    std::string FirstLine()
    {
        std::string line;
        char c = 0;
        DWORD got = 0;
        while (read_ && ::ReadFile(read_, &c, 1, &got, nullptr) && got == 1 && c != '\n')
            if (c != '\r')
                line += c;
        return line;
    }
    void End()
    {
        if (!process_.hProcess)
            return;
        ::TerminateProcess(process_.hProcess, 0);
        ::WaitForSingleObject(process_.hProcess, 10000);
        ::CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
    }

private:
    HANDLE read_ = nullptr;
    PROCESS_INFORMATION process_ {};
};

ScanObserver Quiet()
{
    return { [](const std::string&) {}, [] {} };
}

} // namespace

TEST(Win32PortNames, OnlyComFollowedByAPositiveNumber)
{
    EXPECT_EQ(Win32PortPath("COM3"), L"\\\\.\\COM3");
    EXPECT_EQ(Win32PortPath("COM47"), L"\\\\.\\COM47");
    for (const char* name : { "COM0", "COM", "COM04", "com3", "COM3 ", "COM3a", "LPT1", "\\\\.\\COM3" })
        EXPECT_EQ(Win32PortPath(name), L"") << name;
}

TEST(Win32PortOnSim, ExchangesFramesAndDropsWhatALineLeavesOver)
{
    Win32SerialPort port;
    DeviceLink link(port, TrelvoPollIntervalMs);
    link.SetPortNumber(5);
    ASSERT_TRUE(link.OpenDevicePort());
    for (int i = 0; i < 20; ++i) {
        const LinkExchange e = link.Exchange(StatusQueryRequest());
        ASSERT_EQ(e.Result, LinkResult::Ok) << i;
        const StatusReply status = DecodeStatusReply(e.Reply);
        EXPECT_EQ(status.Address, 0);
        EXPECT_EQ(status.FirmwareMajor, 1);
        EXPECT_EQ(status.FirmwareMinor, 74);
    }

    // Three garbage bytes after every reply: each next exchange drops them.
    link.SetPortNumber(8);
    ASSERT_TRUE(link.OpenDevicePort());
    for (int i = 0; i < 5; ++i) {
        const LinkExchange e = link.Exchange(StatusQueryRequest());
        ASSERT_EQ(e.Result, LinkResult::Ok) << i;
        EXPECT_EQ(DecodeStatusReply(e.Reply).Address, 7);
    }

    // Ten bytes are no reply, and do not shift the next one.
    link.SetPortNumber(9);
    ASSERT_TRUE(link.OpenDevicePort());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(link.Exchange(StatusQueryRequest()).Result, LinkResult::NoReply) << i;

    // A missing port does not open; the exchange says so and tries again.
    link.SetPortNumber(6);
    EXPECT_FALSE(link.OpenDevicePort());
    EXPECT_FALSE(port.OpenFoundBusy());
    EXPECT_EQ(link.Exchange(StatusQueryRequest()).Result, LinkResult::PortError);
    link.SetPortNumber(0);
    EXPECT_FALSE(link.OpenDevicePort());
}

TEST(Win32PortOnSim, DownloadsAndUploadsAllRecords)
{
    TestDir dir;
    CharTables tables;
    LoadCharTables(AssetDir, tables);
    auto demo = FreshTable();
    ASSERT_TRUE(ReadVehicleFile(DemoRecords, *demo, FirstFileRecord));

    Win32SerialPort port;
    DeviceLink link(port, TrelvoPollIntervalMs);
    TransferProgress progress;

    // The simulator holds the demo records, coded by its own rules.
    auto table = FreshTable();
    TransferJob download { TransferKind::Download, 0, 5, dir / "TFZnames0.tnf" };
    TransferResult result = RunTransfer(download, link, *table, tables, progress);
    ASSERT_EQ(result.Outcome, TransferOutcome::Done);
    EXPECT_EQ(result.Exchanges, 512);
    EXPECT_TRUE(result.NamesFileWritten);
    for (int n = 1; n <= RecordCount; ++n) {
        VehicleRecord got = (*table)[n];
        got.Text.clear();
        ASSERT_EQ(got, AsStored((*demo)[n])) << "record " << n;
    }

    // Up to the 14 V throttle, whose limits take every demo value, and back.
    TransferJob upload { TransferKind::Upload, 5, 47, dir / "TFZnames5.tnf" };
    result = RunTransfer(upload, link, *demo, tables, progress);
    ASSERT_EQ(result.Outcome, TransferOutcome::Done);
    EXPECT_EQ(result.Exchanges, 512);
    auto back = FreshTable();
    download.SelectedDevice = 5;
    download.ComPort = 47;
    ASSERT_EQ(RunTransfer(download, link, *back, tables, progress).Outcome, TransferOutcome::Done);
    for (int n = 1; n <= RecordCount; ++n) {
        VehicleRecord got = (*back)[n];
        got.Text.clear();
        ASSERT_EQ(got, AsStored((*demo)[n])) << "record " << n;
    }
    EXPECT_FALSE(port.IsOpen());
}

TEST(Win32PortOnSim, TrelviLoadsTheNamesOfItsThrottle)
{
    TestDir dir;
    StoredDeviceTable devices {};
    devices[0] = { "Keller", "TVX5100 12V", 5 };
    ASSERT_TRUE(WriteSettings(dir / SettingsFileName, devices));
    auto demo = FreshTable();
    ASSERT_TRUE(ReadVehicleFile(DemoRecords, *demo, FirstFileRecord));

    Win32SerialPort port;
    ThrottleSession session(port, dir.Path());
    LoadCharTables(AssetDir, session.Tables());
    session.SetThrottleIndex(0);
    ASSERT_TRUE(session.ReadSettings());
    session.OpenPort();
    ASSERT_TRUE(port.IsOpen());
    int last = 0;
    ASSERT_TRUE(session.LoadNames([&](int n) { last = n; }));
    EXPECT_EQ(last, RecordCount);
    for (int n = 1; n <= RecordCount; ++n)
        ASSERT_EQ(session.Records()[n].Name, AsStored((*demo)[n]).Name) << "record " << n;
    session.ClosePort();
}

TEST(Win32PortOnSim, SearchFindsThrottlesOnEveryPortUpTo99)
{
    DeviceTableType table {};
    Win32SerialPort port;
    SearchDevices(table, port, SystemClock(), Quiet());
    const struct {
        int Index;
        int ComPort;
        const char* Status;
    } expected[] = { { 0, 5, StatusReady }, { 2, 12, StatusReady }, { 5, 47, StatusReady }, { 7, 8, StatusReady },
        { 9, 0, StatusNoPort }, { 1, 0, StatusNoPort } };
    for (const auto& e : expected) {
        EXPECT_EQ(table[e.Index].ComPort, e.ComPort) << e.Index;
        EXPECT_EQ(table[e.Index].StatusText, e.Status) << e.Index;
    }
    EXPECT_EQ(table[2].Type, "TVX5100AC");
    EXPECT_EQ(table[5].Type, "TVX5100 14V");
}

TEST(Win32PortOnSim, APortHeldByAnotherProgramIsBusy)
{
    PortHolder holder("COM12");
    ASSERT_EQ(holder.FirstLine(), "held");

    Win32SerialPort port;
    EXPECT_FALSE(port.Open("COM12"));
    EXPECT_TRUE(port.OpenFoundBusy());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.Open("COM5")) << "other ports stay free";
    EXPECT_FALSE(port.OpenFoundBusy());
    Win32SerialPort second;
    EXPECT_FALSE(second.Open("COM5")) << "a second opener in the same program is refused too";
    EXPECT_TRUE(second.OpenFoundBusy());
    port.Close();

    // The search keeps the entry's port and calls it busy.
    DeviceTableType table {};
    table[2].ComPort = 12;
    SearchDevices(table, port, SystemClock(), Quiet());
    EXPECT_EQ(table[2].ComPort, 12);
    EXPECT_EQ(table[2].StatusText, StatusBusy);
    EXPECT_EQ(table[0].ComPort, 5);

    // A holder that is ended (here: killed) leaves the port free.
    holder.End();
    EXPECT_TRUE(port.Open("COM12"));
}
