#include "control_status.h"
#include "link_frame.h"

#include <gtest/gtest.h>

using namespace tvx;

TEST(Frame, ChecksumIsXorOfFirstTenBytes)
{
    LinkFrame f{1, 2, 4, 8, 0, 0, 0, 0, 0, 16, 0};
    SealFrame(f);
    EXPECT_EQ(f[10], 1 ^ 2 ^ 4 ^ 8 ^ 16);
    EXPECT_TRUE(ChecksumMatches(f));
}
