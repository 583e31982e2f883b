/*
 * Prints rows of UTF-8 cells as left-aligned columns in blocks that fit a line width. PrintAligned
 * uses DisplayWidth both to size the columns and to pad each cell, and TerminalWidth supplies the
 * width.
 */
#include "cli/aligned_table.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace rw::cli {

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t n = 0;
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", stored as C3 A9,
  // counts as 1.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::size_t TerminalWidth(int width) {
  if (width > 0) return static_cast<std::size_t>(width);
  if (const char* c = std::getenv("COLUMNS"); c && *c) {
    char* end = nullptr;
    const long n = std::strtol(c, &end, 10);
    if (end && *end == '\0' && n >= 20 && n <= 10000) return static_cast<std::size_t>(n);
  }
  return 100;
}

void PrintAligned(const std::vector<std::vector<std::string>>& rows, std::size_t width, std::ostream& out,
                  std::size_t key) {
  if (rows.empty()) return;
  // The first row sets the column count: extra cells in longer rows are ignored, and missing cells
  // in shorter rows print empty.
  const std::size_t cols = rows[0].size();
  std::vector<std::size_t> widths(cols, 0);
  for (const auto& r : rows)
    for (std::size_t c = 0; c < cols && c < r.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(r[c]));
  constexpr std::size_t kGap = 2;
  for (std::size_t first = 0; first < cols;) {
    std::vector<std::size_t> block;
    std::size_t used = 0;
    // Example: width 20, widths 5, 10, 8. The first block takes columns 0 and 1 (5+2+10 = 17;
    // adding 8 would make 27). The second block repeats key 0, since 5+2 < 10, and then fits
    // column 2 (5+2+8 = 15).
    if (first > 0 && key < first && widths[key] + kGap < width / 2) {
      block.push_back(key);
      used = widths[key];
    }
    std::size_t next = first;
    while (next < cols) {
      const std::size_t need = (block.empty() ? 0 : used + kGap) + widths[next];
      // The next > first test puts at least one column in every block, so the loop always
      // advances.
      if (need > width && next > first) break;
      block.push_back(next++);
      used = need;
    }
    if (first > 0) out << "\n";
    for (const auto& r : rows) {
      std::string line;
      for (std::size_t i = 0; i < block.size(); ++i) {
        const std::string& cell = block[i] < r.size() ? r[block[i]] : std::string();
        line += cell;
        if (i + 1 < block.size()) line += std::string(widths[block[i]] - DisplayWidth(cell) + kGap, ' ');
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out << line << "\n";
    }
    first = next;
  }
}

}  // namespace rw::cli
