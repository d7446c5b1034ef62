/*
 * Checks the frames that write and read a vehicle record and its name. Values become bytes by
 * scaling, RoundHalfEven and clamping to 0 to 255. UploadLimitsOf caps voltage and time by the
 * throttle's model and firmware, while the record itself keeps its values. SealedFrame builds the
 * expected frames with their checksum.
 */
#include "control_status.h"
#include "record_builder.h"
#include "record_commands.h"
#include "shipped_tables.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

// A status reply with just the fields these tests vary: model index and firmware.
StatusReply Throttle(int modelIndex, int major, int minor)
{
    StatusReply s;
    s.ModelIndex = modelIndex;
    s.FirmwareMajor = major;
    s.FirmwareMinor = minor;
    return s;
}

} // namespace

TEST(RecordCommands, RoundingIsHalfToEven)
{
    const struct {
        double value;
        long rounded;
    } cases[] = { { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 119.6, 120 }, { 122.5, 122 }, { 123.5, 124 }, { -0.5, 0 },
        { 254.49, 254 } };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(RecordCommands, UploadCapsVoltagesAndTimesByModelAndFirmware)
{
    const UploadLimits v12 = UploadLimitsOf(Throttle(0, 1, 74));
    const UploadLimits v16 = UploadLimitsOf(Throttle(6, 2, 0));
    EXPECT_EQ(v12.MaxVoltage, 12);
    EXPECT_EQ(v16.MaxVoltage, 16);
    // Volts become tenths capped at the model's maximum: 13 V under a 12 V maximum gives 120,
    // 11.96 V rounds 119.6 up to 120, and a 16 V maximum lets 130 through.
    EXPECT_EQ(VoltageByte(13.0f, 12), 120);
    EXPECT_EQ(VoltageByte(11.96f, 12), 120);
    EXPECT_EQ(VoltageByte(0.0f, 12), 0);
    EXPECT_EQ(VoltageByte(13.0f, 16), 130);

    // The time cap follows the firmware: 1.50 caps 100 at 90, 1.74 passes 100, 2.00 caps 250 at
    // 240, and 0.95 has a limit of 240.
    EXPECT_EQ(TimeByte(100.0f, UploadLimitsOf(Throttle(0, 1, 50)).TimeLimit), 90);
    EXPECT_EQ(TimeByte(100.0f, UploadLimitsOf(Throttle(0, 1, 74)).TimeLimit), 100);
    EXPECT_EQ(TimeByte(250.0f, UploadLimitsOf(Throttle(0, 2, 0)).TimeLimit), 240);
    EXPECT_EQ(UploadLimitsOf(Throttle(0, 0, 95)).TimeLimit, 240);
}

TEST(RecordCommands, ValuesOutsideAByteAreClampedNotWrapped)
{
    // Low 8 bits would turn -1 V into 24.6 V and 300 Hz into 44 Hz.
    EXPECT_EQ(VoltageByte(-1.0f, 12), 0);
    EXPECT_EQ(FrequencyByte(300.0f), 255);
    EXPECT_EQ(FrequencyByte(-5.0f), 0);
    EXPECT_EQ(TimeByte(-3.0f, 240), 0);
    EXPECT_EQ(ModeByte(300), 255);
    EXPECT_EQ(ModeByte(-1), 0);
}

TEST(RecordCommands, WriteDataLayout)
{
    VehicleRecord r = DefaultRecord();
    r.Mode = 2;
    r.Umax = 13.0f;
    r.Umin = 1.25f; // 12.5 tenths: half to even gives 12
    r.Uimp = 6.0f;
    r.FrqA = 80.0f;
    r.FrqB = 120.0f;
    r.Tbes = 100.0f;
    r.Tbre = 5.0f;
    const LinkFrame f = WriteVehicleDataRequest(7, r, UploadLimitsOf(Throttle(0, 1, 50)));
    // Command 3, address 7, mode 2, then 120 (13 V capped at 12 V), 12, 60, 80, 120, 90 (100
    // capped by firmware 1.50) and 5.
    const LinkFrame expected = SealedFrame({ 3, 7, 2, 120, 12, 60, 80, 120, 90, 5 });
    EXPECT_EQ(f, expected);
    EXPECT_EQ(r.Umax, 13.0f) << "capping never changes the record";
}

TEST(RecordCommands, NamesArePaddedCutAndDecoded)
{
    const CharTables t = ShippedTables();
    const LinkFrame shortName = WriteVehicleNameRequest(1, "BR 218", t);
    EXPECT_EQ(shortName[0], WriteVehicleName);
    EXPECT_EQ(shortName[1], 1);
    // The eight name codes sit at indexes 2 to 9, so the two blanks padding "BR 218" land at 8 and
    // 9.
    EXPECT_EQ(shortName[8], t.win_tab[' ']);
    EXPECT_EQ(shortName[9], t.win_tab[' ']);
    EXPECT_TRUE(ChecksumMatches(shortName));

    const LinkFrame longName = WriteVehicleNameRequest(255, "Lokomotive", t);
    LinkFrame reply = longName;
    reply[0] = ReadVehicleName;
    EXPECT_EQ(NameOfReply(reply, t), "Lokomoti");
    EXPECT_EQ(NameOfReply(shortName, t), "BR 218  ") << "the filling blanks come back";
}

TEST(RecordCommands, ReadRequestsAndDataReply)
{
    EXPECT_EQ(ReadVehicleNameRequest(9), SealedFrame({ 4, 9 }));
    EXPECT_EQ(ReadVehicleDataRequest(255), SealedFrame({ 5, 255 }));

    VehicleRecord r = DefaultRecord();
    r.Name = "Kö 4711";
    r.Text = "bleibt";
    // The reply's 125 becomes 12.5 V and its 10 becomes 10 s. Name and Text are not part of the
    // data reply and stay as they were.
    StoreDataReply(SealedFrame({ 5, 1, 2, 125, 0, 60, 80, 120, 10, 5 }), r);
    EXPECT_EQ(
        r, Record("Kö 4711").Mode(2).Volts(12.5f, 0.0f, 6.0f).Hertz(80, 120).Seconds(10, 5).Text("bleibt").Build());
}
