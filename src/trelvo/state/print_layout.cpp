#include "print_layout.h"

#include <cmath>

namespace tvx {

PrintUnit::PrintUnit(int width, int height)
    : width_(width)
    , height_(height)
    , u_(static_cast<float>(width) / 10000.0f)
{
}

int PrintUnit::Px(int units) const
{
    return static_cast<int>(std::lround(static_cast<double>(u_) * units));
}

int PrintUnit::FromBottom(int units) const
{
    return static_cast<int>(std::lround(height_ - static_cast<double>(u_) * units));
}

std::vector<PrintPage> PaginateRecords(const RecordTable& table, bool onlyInUse, int width, int height)
{
    const PrintUnit unit(width, height);
    const int firstY = unit.Px(PrintUnits::FirstRowY);
    const int step = unit.Px(PrintUnits::RowHeight);
    const int lastY = unit.FromBottom(PrintUnits::PageEndFromBottom);

    std::vector<PrintPage> pages(1);
    int y = firstY;
    // A full page is followed by a new one only when another line comes, so
    // a printout never ends with a page that holds nothing but its header.
    bool pageFull = false;
    for (int i = FirstFileRecord; i < FirstFileRecord + RecordCount; ++i) {
        const VehicleRecord& record = FileRecord(table, i);
        if (onlyInUse && IsEmptyRecord(record))
            continue;
        if (pageFull) {
            pages.emplace_back();
            y = firstY;
            pageFull = false;
        }
        pages.back().Lines.push_back({ i, false, y });
        y += step;
        if (!record.Text.empty()) {
            pages.back().Lines.push_back({ i, true, y });
            y += step;
        }
        pageFull = y > lastY;
    }
    return pages;
}

} // namespace tvx
