// The character tables as the programs ship them, read from the source
// tree's assets (TVX_ASSET_SOURCE_DIR, set by the test program's build).
#pragma once

#include "char_tables.h"

namespace tvx {

inline CharTables ShippedTables()
{
    CharTables t;
    LoadCharTables(TVX_ASSET_SOURCE_DIR, t);
    return t;
}

} // namespace tvx
