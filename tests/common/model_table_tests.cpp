/*
 * Checks the model tables indexed by a status reply's ModelIndex. Of indexes 0 to 7, only 0, 4 and
 * 6 carry a name and a maximum voltage, and any other index, negative or past 7, gives an empty
 * name and 0 volts. DeviceLabel joins the name and the firmware, with a minor of 5 showing as
 * ".05".
 */
#include "control_status.h"
#include "model_tables.h"

#include <gtest/gtest.h>

using namespace tvx;

TEST(ModelTables, NamesAndVoltagesByModelIndex)
{
    struct Case {
        int index;
        const char* name;
        int volts;
    };
    const Case cases[] = { { 0, "TVX5100 12V", 12 }, { 1, "", 0 }, { 2, "", 0 }, { 3, "", 0 }, { 4, "TVX5100 14V", 14 },
        { 5, "", 0 }, { 6, "TVX5100AC", 16 }, { 7, "", 0 }, { -1, "", 0 }, { 8, "", 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelNames(c.index), c.name) << c.index;
        EXPECT_EQ(ModelMaxVoltage(c.index), c.volts) << c.index;
    }
}

TEST(ModelTables, ModeNames)
{
    const char* expected[] = { "", "Gleichsp.", "Impulse", "TVXspezial", "" };
    for (int mode = 0; mode <= 4; ++mode)
        EXPECT_EQ(VoltageModeNames(mode), expected[mode]) << mode;
    EXPECT_EQ(VoltageModeNames(-1), "");
}

TEST(ModelTables, DeviceLabelFromAReply)
{
    EXPECT_EQ(DeviceLabel(0, 1, 5), "TVX5100 12V  V1.05");
    const StatusReply s = DecodeStatusReply({ 1, 1, 0, 0, 0, 0, 140, 0x9C, 1, 74, 0 });
    EXPECT_EQ(DeviceLabel(s.ModelIndex, s.FirmwareMajor, s.FirmwareMinor), "TVX5100 14V  V1.74");
    // This reply decodes to address 5 with a model index that has no entry.
    const StatusReply unsupported = DecodeStatusReply({ 1, 1, 0, 0, 0, 0, 120, 0x45, 2, 0, 0 });
    EXPECT_EQ(unsupported.Address, 5);
    EXPECT_EQ(ModelNames(unsupported.ModelIndex), "");
    EXPECT_EQ(ModelMaxVoltage(unsupported.ModelIndex), 0);
}
