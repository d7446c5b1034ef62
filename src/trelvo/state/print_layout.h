// The printout of the file table as pages: where every item stands, in units
// of 1/10000 of the printable width, and which rows fall on which page.
#pragma once

#include "vehicle_record.h"

#include <array>
#include <vector>

namespace tvx {

// The unit u = W / 10000 of a printable area of W x H printer pixels. Each
// position or size is rounded to a whole pixel on its own.
class PrintUnit {
public:
    PrintUnit(int width, int height);

    float U() const { return u_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // round(units x u)
    int Px(int units) const;
    // round(H - units x u): positions measured from the bottom edge.
    int FromBottom(int units) const;

private:
    int width_;
    int height_;
    float u_;
};

namespace PrintUnits {
// Font sizes (points at screen resolution, in units).
constexpr int FooterFont = 120;
constexpr int RowFont = 140;
constexpr int HeadFont = 140;
constexpr int TitleFont = 160;

constexpr int FirstRowY = 1350;
constexpr int RowHeight = 250;
// A page ends once the next row would start lower than H minus this.
constexpr int PageEndFromBottom = 1000;

// x of "Nr." and of the nine row texts Name to Tbre; the free text stands at
// the name's x on its own line.
constexpr std::array<int, 10> ColumnX = { 1100, 1660, 3300, 4513, 5260, 6007, 6754, 7576, 8398, 9071 };
constexpr int FreeTextX = 1660;
} // namespace PrintUnits

// One printed line: a record's row, or its free text on the line below.
struct PrintLine {
    int Record = 0; // 1..255
    bool FreeText = false;
    int Y = 0; // top of the line, printer pixels
};

struct PrintPage {
    std::vector<PrintLine> Lines;
};

// Records 1..255 of the table on pages of a W x H printable area; with
// onlyInUse the records named EmptyRecordName are left out (their numbers
// with them). There is always a first page, even without any line.
std::vector<PrintPage> PaginateRecords(const RecordTable& table, bool onlyInUse, int width, int height);

} // namespace tvx
