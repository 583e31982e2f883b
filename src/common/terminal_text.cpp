#include "common/terminal_text.h"

#include <algorithm>

namespace rw {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void PutByteEscape(std::string& out, unsigned char b) {
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// Whether text[i], a byte below 0x80 (or any byte of a code page), must be escaped. Lines may end
// in CR LF where line breaks pass; a CR alone would let a text overwrite its own line.
bool IsControlAt(std::string_view text, std::size_t i, LineBreaks breaks) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b == '\t' || b == '\n') return breaks == LineBreaks::Escape;
  if (b == '\r' && breaks == LineBreaks::Keep) return i + 1 >= text.size() || text[i + 1] != '\n';
  return b < 0x20 || b == 0x7F;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (c < min || c > max) return 0;
  }
  return len;
}

bool NeedsEscaping(std::string_view text, LineBreaks breaks, TerminalEncoding encoding) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || encoding == TerminalEncoding::CodePage) {
      if (IsControlAt(text, i, breaks)) return true;
      ++i;
      continue;
    }
    const std::size_t len = Utf8SequenceAt(text, i);
    if (len == 0 || (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) return true;
    i += len;
  }
  return false;
}

}  // namespace

std::string TerminalSafe(std::string_view text, LineBreaks breaks, TerminalEncoding encoding) {
  if (!NeedsEscaping(text, breaks, encoding)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || encoding == TerminalEncoding::CodePage) {
      if (IsControlAt(text, i, breaks)) {
        PutByteEscape(out, b);
      } else {
        out += text[i];
      }
      ++i;
      continue;
    }
    const std::size_t len = Utf8SequenceAt(text, i);
    if (len == 0) {
      PutByteEscape(out, b);
      ++i;
      continue;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (b == 0xC2 && second < 0xA0) {  // U+0080 to U+009F: the C1 controls
      out += "\\u00";
      out += kHex[second >> 4];
      out += kHex[second & 15];
    } else {
      out.append(text, i, len);
    }
    i += len;
  }
  return out;
}

std::string EchoedInput(std::string_view input) {
  if (input.size() <= kEchoedInputBytes) return std::string(input);
  std::string out(input.substr(0, kEchoedInputBytes));
  out += "... (";
  out += std::to_string(input.size());
  out += " bytes)";
  return out;
}

}  // namespace rw
