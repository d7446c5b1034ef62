// The transfer sequence against a scripted port: what goes out, what the
// table and the names file hold afterwards, and where each failure stops it.
#include "control_status.h"
#include "record_builder.h"
#include "record_commands.h"
#include "record_transfer.h"
#include "scripted_port.h"
#include "shipped_tables.h"
#include "test_dir.h"
#include "text_file.h"
#include "vehicle_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tvx;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(const LinkFrame& f)
{
    return Bytes(f.begin(), f.end());
}

// Status reply of a throttle at address with model and firmware.
LinkFrame Status(int address, int model, int major, int minor)
{
    return SealedFrame({ 1, 1, 0, 0, 0, 0, 120, address | (model << 5), major, minor });
}

struct Recorder final : TransferProgress {
    std::vector<std::string> Events;
    std::vector<int> Records;
    int Changes = 0;
    void Begin(TransferKind k) override { Events.push_back(k == TransferKind::Download ? "begin down" : "begin up"); }
    void PhaseBegins(TransferPhase p) override { Events.push_back(p == TransferPhase::Backup ? "backup" : "write"); }
    void Identified(const std::string& label) override { Events.push_back("label " + label); }
    void AtRecord(int n) override { Records.push_back(n); }
    void TableChanged() override { ++Changes; }
    void End() override { Events.push_back("end"); }
    // How many requests had gone out at each call.
    void AwaitingReply() override { WrittenAtAwait.push_back(Port ? Port->Written.size() : 0); }
    const ScriptedPort* Port = nullptr;
    std::vector<std::size_t> WrittenAtAwait;
};

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables = ShippedTables();
        table = std::make_unique<RecordTable>();
        for (int n = 0; n <= RecordCount; ++n)
            SetRecordDefaults(*table, n);
        for (int n = 1; n <= RecordCount; ++n) {
            Rec(n).Name = "alt" + std::to_string(n);
            Rec(n).Text = "Notiz";
        }
        job.SelectedDevice = 5;
        job.ComPort = 3;
        job.NamesFile = dir / "TFZnames5.tnf";
    }

    VehicleRecord& Rec(int n) { return (*table)[static_cast<std::size_t>(n)]; }

    void Reply(const LinkFrame& f) { port.Replies.push_back({ B(f), 1, false }); }
    void Silence() { port.Replies.push_back({ {}, 1, false }); }

    // The throttle's answers to a whole Download: the status reply, then for
    // each record n the name "Lok n" and the same data bytes (Umax 12.5 ...),
    // and the answer to selecting vehicle 1 at the end. SilenceRequest turns
    // one of them into silence.
    void ScriptDownload(int address = 5, int model = 0)
    {
        Reply(Status(address, model, 1, 74));
        for (int n = 1; n <= RecordCount; ++n) {
            LinkFrame name = WriteVehicleNameRequest(n, "Lok " + std::to_string(n), tables);
            name[0] = ReadVehicleName;
            SealFrame(name);
            Reply(name);
            Reply(SealedFrame({ 5, n, 2, 125, 0, 60, 80, 120, 10, 5 }));
        }
        Reply(SealedFrame({ 1, 1 }));
    }
    // Record n as that Download leaves it; a download empties the free text.
    static VehicleRecord Downloaded(int n)
    {
        return Record(("Lok " + std::to_string(n) + "     ").substr(0, 8))
            .Mode(2)
            .Volts(12.5f, 0.0f, 6.0f)
            .Hertz(80, 120)
            .Seconds(10, 5)
            .Text("")
            .Build();
    }
    void ScriptUpload(int address, int model, int major, int minor)
    {
        Reply(Status(address, model, major, minor));
        for (int n = 1; n <= 2 * RecordCount + 1; ++n)
            Reply(SealedFrame({ n <= 2 * RecordCount ? 2 + (n + 1) % 2 : 1 }));
    }
    // Replaces the reply to request number i (1-based) by silence.
    void SilenceRequest(std::size_t i) { port.Replies[i - 1] = { {}, 1, false }; }

    TransferResult Run(TransferKind kind)
    {
        job.Kind = kind;
        progress.Port = &port;
        return RunTransfer(job, link, *table, tables, progress);
    }

    TestDir dir;
    CharTables tables;
    std::unique_ptr<RecordTable> table;
    FakeClock clock;
    ScriptedPort port { clock };
    DeviceLink link { port, TrelvoPollIntervalMs, clock };
    Recorder progress;
    TransferJob job;
};

TEST_F(TransferTest, DownloadFillsTheTableAndWritesTheNamesFile)
{
    ScriptDownload();
    const TransferResult result = Run(TransferKind::Download);
    EXPECT_EQ(result.Outcome, TransferOutcome::Done);
    EXPECT_TRUE(result.NamesFileWritten);
    EXPECT_EQ(result.Exchanges, 512);
    EXPECT_EQ(port.OpenCalls, std::vector<std::string> { "COM3" });
    EXPECT_FALSE(port.IsOpen());

    ASSERT_EQ(port.Written.size(), 512u);
    EXPECT_EQ(port.Written[0], B(StatusQueryRequest()));
    EXPECT_EQ(port.Written[1], B(ReadVehicleNameRequest(1)));
    EXPECT_EQ(port.Written[2], B(ReadVehicleDataRequest(1)));
    EXPECT_EQ(port.Written[510], B(ReadVehicleDataRequest(255)));
    EXPECT_EQ(port.Written[511], B(SealedFrame({ 1, 1, 1 })));

    EXPECT_EQ(progress.Events, (std::vector<std::string> { "begin down", "label TVX5100 12V  V1.74", "end" }));
    ASSERT_EQ(progress.Records.size(), 255u);
    EXPECT_EQ(progress.Records.front(), 1);
    EXPECT_EQ(progress.Records.back(), 255);
    EXPECT_EQ(progress.Changes, 255);

    for (int n : { 1, 7, 255 })
        EXPECT_EQ(Rec(n), Downloaded(n)) << n;
    std::string names;
    ASSERT_TRUE(ReadFileBytes(dir / "TFZnames5.tnf", names));
    EXPECT_EQ(names.substr(0, 20), "Lok 1   \r\nLok 2   \r\n");
}

// The window draws while a reply is on its way: once per exchange, after its
// request went out, and never again once the transfer has given the link back.
TEST_F(TransferTest, EachExchangeOffersItsReplyWaitForDrawing)
{
    ScriptDownload();
    ASSERT_EQ(Run(TransferKind::Download).Outcome, TransferOutcome::Done);
    ASSERT_EQ(progress.WrittenAtAwait.size(), 512u);
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_EQ(progress.WrittenAtAwait[i], i + 1) << i;
    EXPECT_FALSE(link.WhileAwaitingReply);

    Silence();
    link.SetPortNumber(3);
    ASSERT_TRUE(link.OpenDevicePort());
    link.Exchange(StatusQueryRequest());
    EXPECT_EQ(progress.WrittenAtAwait.size(), 512u);
}

TEST_F(TransferTest, UploadSendsNamesAndCappedValues)
{
    Rec(1).Name = "BR 218";
    Rec(2).Name = "Lokomotive";
    Rec(3).Umax = 13.0f;
    Rec(3).Umin = 11.96f;
    Rec(3).Tbes = 100.0f;
    Rec(3).FrqA = 300.0f;
    ScriptUpload(5, 0, 1, 50);
    const TransferResult result = Run(TransferKind::Upload);
    EXPECT_EQ(result.Outcome, TransferOutcome::Done);

    ASSERT_EQ(port.Written.size(), 512u);
    const LinkFrame brName = SealedFrame({ 2, 1, tables.win_tab['B'], tables.win_tab['R'], tables.win_tab[' '],
        tables.win_tab['2'], tables.win_tab['1'], tables.win_tab['8'], tables.win_tab[' '], tables.win_tab[' '] });
    EXPECT_EQ(port.Written[1], B(brName));
    EXPECT_EQ(port.Written[3], B(WriteVehicleNameRequest(2, "Lokomoti", tables)));
    // 12 V model, firmware 1.50: 13.0 V and 11.96 V both go out as 120, the
    // 100 s time as 90; 300 Hz is clamped to 255.
    EXPECT_EQ(port.Written[6], B(SealedFrame({ 3, 3, 1, 120, 120, 60, 255, 50, 90, 0 })));
    EXPECT_EQ(port.Written[511], B(SelectVehicleRequest(1)));
    EXPECT_EQ(Rec(3).Umax, 13.0f) << "the record keeps its own value";
    EXPECT_EQ(progress.Changes, 0);

    std::string names;
    ASSERT_TRUE(ReadFileBytes(dir / "TFZnames5.tnf", names));
    EXPECT_EQ(names.substr(0, 20), "BR 218\r\nLokomotive\r\n");
}

TEST_F(TransferTest, FailuresStopWhereTheyHappen)
{
    struct Case {
        const char* what;
        TransferKind kind;
        int comPort;
        int address;
        int model;
        std::size_t silentRequest; // 0: none
        TransferOutcome outcome;
        std::size_t written; // requests sent
        int changes;
    };
    const Case cases[] = {
        { "port missing", TransferKind::Download, 9, 5, 0, 0, TransferOutcome::PortUnavailable, 0, 0 },
        { "port 0", TransferKind::Upload, 0, 5, 0, 0, TransferOutcome::PortUnavailable, 0, 0 },
        { "silent throttle", TransferKind::Download, 3, 5, 0, 1, TransferOutcome::Aborted, 1, 0 },
        { "wrong address", TransferKind::Download, 3, 2, 0, 0, TransferOutcome::Aborted, 1, 0 },
        { "unsupported model", TransferKind::Upload, 3, 5, 1, 0, TransferOutcome::Aborted, 1, 0 },
        // Request 15 is ReadVehicleData of record 7, 14 its name.
        { "data of record 7", TransferKind::Download, 3, 5, 0, 15, TransferOutcome::Aborted, 16, 7 },
        { "name of record 7", TransferKind::Download, 3, 5, 0, 14, TransferOutcome::Aborted, 15, 6 },
        { "upload data of record 3", TransferKind::Upload, 3, 5, 0, 7, TransferOutcome::Aborted, 8, 0 },
        { "closing select frame", TransferKind::Download, 3, 5, 0, 512, TransferOutcome::Aborted, 512, 255 },
    };
    for (const Case& c : cases) {
        SetUp();
        port.Written.clear();
        port.Replies.clear();
        port.OpenCalls.clear();
        progress = Recorder();
        job.ComPort = c.comPort;
        if (c.kind == TransferKind::Download)
            ScriptDownload(c.address, c.model);
        else
            ScriptUpload(c.address, c.model, 1, 74);
        if (c.silentRequest)
            SilenceRequest(c.silentRequest);
        const TransferResult result = Run(c.kind);
        EXPECT_EQ(result.Outcome, c.outcome) << c.what;
        EXPECT_EQ(port.Written.size(), c.written) << c.what;
        EXPECT_EQ(progress.Changes, c.changes) << c.what;
        EXPECT_FALSE(port.IsOpen()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "TFZnames5.tnf")) << c.what;
        if (c.outcome == TransferOutcome::PortUnavailable) {
            EXPECT_TRUE(progress.Events.empty()) << c.what << ": no progress window";
        } else {
            EXPECT_EQ(progress.Events.back(), "end") << c.what;
        }
        if (c.written > 2 && c.written < 512) {
            EXPECT_EQ(port.Written.back(), B(SelectVehicleRequest(1))) << c.what << ": the closing frame follows";
        }
        if (c.written <= 1) {
            EXPECT_EQ(Rec(1).Name, "alt1") << c.what << ": the table stays";
        }
    }
}

TEST_F(TransferTest, APortThisUserMayNotOpenIsNamed)
{
    port.Denied["COM3"] = { "/dev/ttyUSB0", "dialout" };
    job.ComPort = 3;
    TransferResult result = Run(TransferKind::Upload);
    EXPECT_EQ(result.Outcome, TransferOutcome::PortUnavailable);
    EXPECT_EQ(result.DeniedDevice.Device, "/dev/ttyUSB0");
    EXPECT_EQ(result.DeniedDevice.Group, "dialout");
    EXPECT_TRUE(port.Written.empty());

    port.Denied.clear();
    job.ComPort = 9; // missing: no hint
    result = Run(TransferKind::Download);
    EXPECT_EQ(result.Outcome, TransferOutcome::PortUnavailable);
    EXPECT_EQ(result.DeniedDevice.Device, "");
    EXPECT_EQ(result.StuckLock, "");

    port.StuckLocks["COM9"] = "/run/lock/LCK..ttyUSB0"; // another user's lock of an ended program
    result = Run(TransferKind::Download);
    EXPECT_EQ(result.Outcome, TransferOutcome::PortUnavailable);
    EXPECT_EQ(result.StuckLock, "/run/lock/LCK..ttyUSB0");
    EXPECT_TRUE(port.Written.empty());
}

TEST_F(TransferTest, ADownloadFailingAtRecordSevenKeepsWhatArrived)
{
    ScriptDownload();
    SilenceRequest(15); // ReadVehicleData of record 7
    Rec(7).Umax = 9.0f;
    ASSERT_EQ(Run(TransferKind::Download).Outcome, TransferOutcome::Aborted);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Rec(n), Downloaded(n)) << n;
    EXPECT_EQ(Rec(7), Record("Lok 7   ").Volts(9.0f, 0.0f, 6.0f).Text("").Build()) << "its name, old values";
    EXPECT_EQ(Rec(8).Name, "alt8");
    EXPECT_EQ(Rec(8).Text, "Notiz");
    EXPECT_EQ(Rec(255).Name, "alt255");
}

// An Upload with a backup reads the throttle's records, asks with the number
// of records that change, and writes only when the answer is yes and the
// backup file (the table stays as it is) is saved.
TEST_F(TransferTest, AnUploadSavesWhatTheThrottleHeldBeforeItWrites)
{
    struct Case {
        const char* what;
        std::size_t silentRequest; // 0: none
        bool backupFolderMissing;
        bool agree; // the answer to the question
        int asked; // the changed records the question named; -1: not asked
        TransferOutcome outcome;
        std::size_t written;
    };
    const Case cases[] = {
        { "backup, then upload", 0, false, true, 253, TransferOutcome::Done, 1022 },
        // Request 14 is ReadVehicleName of record 7: the read stops there,
        // the closing frame follows, nothing is written.
        { "read fails at record 7", 14, false, true, -1, TransferOutcome::BackupReadFailed, 15 },
        { "backup cannot be saved", 0, true, true, 253, TransferOutcome::BackupNotSaved, 512 },
        { "no to the question", 0, false, false, 253, TransferOutcome::Cancelled, 512 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Records 2 and 3 are what the throttle holds, record 3 with a text
        // of its own, which stays on the PC: neither changes on the throttle.
        Rec(2) = Downloaded(2);
        Rec(3) = Downloaded(3);
        Rec(3).Text = "nur hier";
        port.Written.clear();
        port.Replies.clear();
        progress = Recorder();
        std::filesystem::remove(dir / "TFZnames5.tnf");
        std::filesystem::remove(dir / "Sicherung.tfz");
        job.BackupFile = c.backupFolderMissing ? dir / "fehlt" / "Sicherung.tfz" : dir / "Sicherung.tfz";
        int asked = -1;
        job.ConfirmWrite = [&](int changed) {
            asked = changed;
            return c.agree;
        };
        ScriptDownload(); // the throttle's records, and the reply to the closing frame
        port.Replies.pop_back();
        for (int n = 1; n <= 2 * RecordCount; ++n)
            Reply(SealedFrame({ 2 + (n + 1) % 2 }));
        Reply(SealedFrame({ 1, 1 }));
        if (c.silentRequest)
            SilenceRequest(c.silentRequest);
        const TransferResult result = Run(TransferKind::Upload);

        EXPECT_EQ(result.Outcome, c.outcome);
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(port.Written.size(), c.written);
        EXPECT_EQ(port.Written.back(), B(SelectVehicleRequest(1)));
        const auto writes = std::count_if(port.Written.begin(), port.Written.end(),
            [](const Bytes& request) { return request[0] == WriteVehicleName || request[0] == WriteVehicleData; });
        EXPECT_EQ(writes, c.outcome == TransferOutcome::Done ? 510 : 0);
        EXPECT_EQ(Rec(1).Name, "alt1") << "the backup leaves the table alone";
        EXPECT_EQ(Rec(1).Text, "Notiz");
        EXPECT_EQ(progress.Changes, 0);
        EXPECT_EQ(std::filesystem::exists(dir / "TFZnames5.tnf"), c.outcome == TransferOutcome::Done);
        EXPECT_EQ(std::filesystem::exists(job.BackupFile), c.outcome == TransferOutcome::Done);
        if (c.outcome == TransferOutcome::Done) {
            EXPECT_EQ(port.Written[510], B(ReadVehicleDataRequest(255)));
            EXPECT_EQ(port.Written[511], B(WriteVehicleNameRequest(1, "alt1", tables)));
            EXPECT_EQ(progress.Events,
                (std::vector<std::string> { "backup", "begin up", "label TVX5100 12V  V1.74", "write", "end" }));
            RecordTable saved {};
            ASSERT_TRUE(ReadVehicleFile(job.BackupFile, saved, FirstFileRecord));
            for (int n = 1; n <= RecordCount; ++n)
                ASSERT_EQ(FileRecord(saved, n), Downloaded(n)) << n;
        }
    }
}

} // namespace
