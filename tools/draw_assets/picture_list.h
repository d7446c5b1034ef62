#pragma once

#include <vector>

namespace tvx {

// One picture the programs load from the Assets folder: its file name (UTF-8)
// and the size of the control that shows it, which is the size it is drawn at.
struct PictureSpec {
    const char* name;
    int width;
    int height;
};

// Every picture of Trelvo's picture set and Trelvi's drive window.
const std::vector<PictureSpec>& PictureList();

} // namespace tvx
