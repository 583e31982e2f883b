#pragma once
// Tables for the terminal: rows of UTF-8 cells printed as aligned columns, cut into blocks no
// wider than the terminal.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace rw::cli {

// Display width of a UTF-8 text: one column per character (the names are Latin and Cyrillic).
std::size_t DisplayWidth(std::string_view utf8);

// The line width of aligned output: `width` when it is given (above 0), else $COLUMNS when it is
// a sensible number, else 100.
std::size_t TerminalWidth(int width);

// Rows as aligned columns two blanks apart, cut into blocks of whole columns, each block under
// the one before, so that no line is longer than `width` unless a single column is. Every later
// block repeats column `key` (the one naming the row's player, team or slot) while it is narrow
// enough, so each row still says whose it is. The cells must be safe for the terminal already.
void PrintAligned(const std::vector<std::vector<std::string>>& rows, std::size_t width, std::ostream& out,
                  std::size_t key = 0);

}  // namespace rw::cli
