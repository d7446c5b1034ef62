// The programs find their pictures by exact file name and show them at the
// size of their controls, so a renamed, resized or re-encoded picture fails
// silently at run time (the control just stays empty). These tests read the
// committed files' headers.

#include "picture_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace tvx {
namespace {

namespace fs = std::filesystem;

fs::path AssetPath(const std::string& utf8Name)
{
    return fs::u8path(TVX_ASSET_SOURCE_DIR) / fs::u8path(utf8Name);
}

std::uint32_t Le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

struct BmpHeader {
    bool read = false;
    char magic[2] = {};
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
};

BmpHeader ReadBmpHeader(const fs::path& path)
{
    BmpHeader header;
    std::ifstream in(path, std::ios::binary);
    unsigned char bytes[34] = {};
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
        return header;
    }
    header.read = true;
    header.magic[0] = char(bytes[0]);
    header.magic[1] = char(bytes[1]);
    header.pixelOffset = Le32(bytes + 10);
    header.infoSize = Le32(bytes + 14);
    header.width = std::int32_t(Le32(bytes + 18));
    header.height = std::int32_t(Le32(bytes + 22));
    header.bitsPerPixel = Le16(bytes + 28);
    header.compression = Le32(bytes + 30);
    return header;
}

TEST(PictureSet, EveryPictureIsAnUncompressed24BitBmpOfItsControlSize)
{
    for (const PictureSpec& spec : PictureList()) {
        SCOPED_TRACE(spec.name);
        const fs::path path = AssetPath(spec.name);
        // Report every missing or unreadable picture, not just the first.
        if (!fs::is_regular_file(path)) {
            ADD_FAILURE() << "missing";
            continue;
        }
        const BmpHeader header = ReadBmpHeader(path);
        if (!header.read) {
            ADD_FAILURE() << "shorter than a BMP header";
            continue;
        }
        EXPECT_EQ(header.magic[0], 'B');
        EXPECT_EQ(header.magic[1], 'M');
        EXPECT_GE(header.infoSize, 40u);
        EXPECT_EQ(header.bitsPerPixel, 24);
        EXPECT_EQ(header.compression, 0u);
        EXPECT_EQ(header.width, spec.width);
        // Bottom-up and top-down rows are both valid BMP.
        EXPECT_EQ(header.height < 0 ? -header.height : header.height, spec.height);

        // Rows are padded to four bytes; a truncated file would load as a
        // partly black picture or not at all.
        const std::uintmax_t rowBytes = (std::uintmax_t(spec.width) * 3 + 3) / 4 * 4;
        EXPECT_GE(fs::file_size(path), header.pixelOffset + rowBytes * std::uintmax_t(spec.height));
    }
}

TEST(PictureSet, AssetFolderHoldsNoPictureTheProgramsWouldNotLoad)
{
    // A name spelt differently (say an umlaut stored decomposed, or a case
    // change) would leave the right name missing and this one unused.
    std::set<std::string> known;
    for (const PictureSpec& spec : PictureList()) {
        EXPECT_TRUE(known.insert(spec.name).second) << "listed twice: " << spec.name;
    }
    for (const auto& entry : fs::directory_iterator(fs::u8path(TVX_ASSET_SOURCE_DIR))) {
        const std::string name = entry.path().filename().u8string();
        if (entry.path().extension() == ".bmp" || entry.path().extension() == ".BMP") {
            EXPECT_EQ(known.count(name), 1u) << "unexpected picture " << name;
        }
    }
}

} // namespace
} // namespace tvx
