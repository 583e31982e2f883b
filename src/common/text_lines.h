#pragma once
// Reading a small text file line by line (settings stores, user-dirs.dirs).

#include <optional>
#include <string_view>

namespace rw {

// The line of `text` at `start`, up to "\n" or the end, with `start` moved past it; nullopt when
// no line is left. A text that ends in "\n" has no empty last line.
inline std::optional<std::string_view> NextLine(std::string_view text, std::size_t& start) {
  if (start >= text.size()) return std::nullopt;
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  const std::string_view line = text.substr(start, end - start);
  start = end + 1;
  return line;
}

// `line` without the blanks and tabs it begins with.
inline std::string_view SkipLeadingBlanks(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

}  // namespace rw
