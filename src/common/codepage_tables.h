#pragma once
// The characters of the bytes 0x80..0xFF of the single-byte ANSI code pages of Windows
// (874 and 1250 to 1258). Written by scripts/gen-codepage-tables; a byte that a code page leaves
// undefined holds the code point of its own value, so every table converts back to the same
// bytes.

#include <array>
#include <cstdint>

namespace rw {

using CodePageTable = std::array<std::uint16_t, 128>;

// The table of a code page, or nullptr for a code page that has none.
const CodePageTable* FindCodePageTable(int codePage);

}  // namespace rw
