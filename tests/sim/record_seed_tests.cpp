// Seeding a simulated throttle from a vehicle file: the simulator's own
// conversion of names and values into the bytes the throttle stores.
#include "record_seed.h"
#include "vehicle_files.h"
#include "vehicle_record.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tvx;

namespace {

class RecordSeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are turned into throttle codes through these tables. Without them, the expected
        // codes and the seeded ones could not be compared.
        LoadCharTables(TVX_BIN_DIR "/Assets", tables_);
        table_ = std::make_unique<RecordTable>();
        for (int n = 1; n <= RecordCount; ++n)
            SetRecordDefaults(*table_, n);
    }
    // The table is indexed by record number, so Record(1) is the first record. The seeded
    // SimRecords are zero-based: Record(1) lands at index 0 and Record(255) at index 254.
    VehicleRecord& Record(int n) { return (*table_)[static_cast<std::size_t>(n)]; }
    std::optional<SimRecords> Seed(std::string& error)
    {
        // The table goes through the vehicle file text first, so seeding reads the same format the
        // programs write.
        return SeedRecordsFromVehicleFile(FormatVehicleFile(*table_), tables_, error);
    }

    CharTables tables_;
    std::unique_ptr<RecordTable> table_;
};

} // namespace

TEST_F(RecordSeedTest, NamesGoThroughWinTabAndValuesBecomeTenthsAndWholeNumbers)
{
    Record(1) = { "K\xF6"
                  "f II",
        2, 12.3f, 0.5f, 6.0f, 80.0f, 120.0f, 10.0f, 5.0f, "Rangierlok" };
    Record(255) = { "Glaskasten", 3, 16.0f, 2.4f, 25.5f, 16.0f, 100.0f, 240.0f, 90.0f, "" };
    std::string error;
    const auto records = Seed(error);
    ASSERT_TRUE(records) << error;

    const ThrottleName kof = EncodeVehicleName("K\xF6"
                                               "f II",
        tables_);
    const SimRecord first = (*records)[0];
    EXPECT_TRUE(std::equal(kof.begin(), kof.end(), first.begin()));
    EXPECT_EQ(first[1], tables_.win_tab[0xF6]) << "the umlaut has its own code";
    EXPECT_EQ(first[7], tables_.win_tab[' ']) << "padded with blanks";
    // The last 8 bytes are the values. 12.3, 0.5 and 6.0 become tenths (123, 5, 60), while the
    // later fields stay whole numbers (80, 120, 10, 5).
    EXPECT_EQ(std::vector<int>(first.begin() + 8, first.end()), (std::vector<int> { 2, 123, 5, 60, 80, 120, 10, 5 }));

    // A name longer than 8 characters keeps its first 8, as a throttle would.
    const ThrottleName glas = EncodeVehicleName("Glaskast", tables_);
    const SimRecord last = (*records)[254];
    EXPECT_TRUE(std::equal(glas.begin(), glas.end(), last.begin()));
    // Here 16.0, 2.4 and 25.5 become 160, 24 and 255. 255 is the largest tenths value that still
    // fits a byte.
    EXPECT_EQ(std::vector<int>(last.begin() + 8, last.end()), (std::vector<int> { 3, 160, 24, 255, 16, 100, 240, 90 }));

    // Untouched records are the default record, name "--------".
    EXPECT_EQ(std::vector<int>((*records)[99].begin(), (*records)[99].end()),
        (std::vector<int> { 70, 70, 70, 70, 70, 70, 70, 70, 1, 120, 0, 60, 50, 50, 0, 0 }));
}

TEST_F(RecordSeedTest, AValueThatDoesNotFitAByteNamesRecordAndField)
{
    struct Case {
        float VehicleRecord::*field;
        float value;
        const char* message;
    };
    // Each value lies just outside 0..255 once converted: 25.6 as tenths is 256, 300 is past 255,
    // and -1 is below 0. The error must name the record and the field.
    const Case cases[] = {
        { &VehicleRecord::Umax, 25.6f, "record 7: Umax does not fit a byte" },
        { &VehicleRecord::FrqB, 300.0f, "record 7: FrqB does not fit a byte" },
        { &VehicleRecord::Tbre, -1.0f, "record 7: Tbre does not fit a byte" },
    };
    for (const Case& c : cases) {
        // This rebuilds the default table, so the bad value of the previous case does not stay in
        // record 7.
        SetUp();
        Record(7).*c.field = c.value;
        std::string error;
        EXPECT_FALSE(Seed(error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(RecordSeedTest, ADamagedFileSeedsWhatItHolds)
{
    // Short content reads as empty names and zero values, as the programs read it.
    std::string error;
    const auto records = SeedRecordsFromVehicleFile("BR 218\r\n2\r\n12.0\r\n", tables_, error);
    ASSERT_TRUE(records) << error;
    // The first record got the name "BR 218", value 2 and 12.0, so its byte 9 is 120.
    EXPECT_EQ((*records)[0][9], 120);
    // The second record has no text at all. Its first value reads as 0 and its name as blanks.
    EXPECT_EQ((*records)[1][8], 0);
    EXPECT_EQ((*records)[1][0], tables_.win_tab[' ']);
}
