// Windows-1252, the code page of every text the programs keep, against
// Unicode: one table for the windows (which show Unicode) and for the
// readers of text a spreadsheet may have saved as UTF-8.
#pragma once

#include <optional>

namespace tvx {

// The character a byte stands for. The five codes the code page leaves free
// stand for their C1 controls, so that they come back as they were.
char32_t Win1252ToUnicode(unsigned char byte);

// The byte of a character; none when the code page lacks it.
std::optional<char> UnicodeToWin1252(char32_t code);

} // namespace tvx
