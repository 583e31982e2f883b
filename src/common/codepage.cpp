/*
 * Converts between the single-byte text code pages and UTF-8 through 128-entry tables for the
 * bytes 0x80..0xFF; bytes below 0x80 pass through unchanged both ways. A code page without a table
 * falls back to the 1252 table. Decoding to UTF-8 never fails, while encoding decodes the UTF-8
 * strictly and searches the table for each non-ASCII character, failing with the byte offset where
 * the input went wrong. TextEncoding's members convert only when the host's texts are UTF-8.
 */
#include "common/codepage.h"

#include <cstdint>
#include <cstdio>

#include "common/codepage_tables.h"

namespace rw {
namespace {

// A code page without a table reads as 1252.
const CodePageTable& TableOf(int codePage) {
  const CodePageTable* table = FindCodePageTable(codePage);
  return table ? *table : *FindCodePageTable(kDefaultTextCodePage);
}

// Decodes the UTF-8 sequence at `at`, strictly (no overlong forms, no surrogates, nothing above
// U+10FFFF); returns its length, or 0 when the bytes there are not UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t at, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    // The lead byte fixes the length and the smallest value that length may encode: C3 A9 gives
    // (0x03 << 6) | 0x29 = 0xE9, at least 0x80, so U+00E9 decodes with length 2.
    len = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07u, min = 0x10000;
  } else {
    // Continuation bytes 0x80..0xBF and the bytes 0xF8..0xFF cannot start a sequence.
    return 0;
  }
  // A sequence cut off by the end of the text is rejected instead of being read past it.
  if (s.size() - at < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Overlong forms such as C0 80 decode below their length's minimum (0 < 0x80) and are refused,
  // as are surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

std::string CodePointName(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsKnownCodePage(int codePage) {
  return FindCodePageTable(codePage) != nullptr;
}

char32_t CodePointOf(unsigned char byte, int codePage) {
  if (byte < 0x80) return byte;
  // The same fallback as the conversions: a code page without a table reads through the 1252
  // table.
  return TableOf(codePage)[byte - 0x80u];
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  const CodePageTable& table = TableOf(codePage);
  std::string out;
  // Half again the input is reserved, as non-ASCII bytes grow to two or three UTF-8 bytes.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      AppendUtf8(out, table[b - 0x80u]);
    }
  }
  return out;
}

Result<std::string> Utf8ToCodePage(std::string_view utf8, int codePage) {
  const CodePageTable& table = TableOf(codePage);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, at, cp);
    if (len == 0) {
      return MakeError(ErrorCode::Invalid, "the text is not UTF-8", static_cast<std::int64_t>(at));
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      std::size_t i = 0;
      while (i < table.size() && table[i] != cp) ++i;
      if (i == table.size()) {
        return MakeError(ErrorCode::Conversion,
                         "\"" + std::string(utf8.substr(at, len)) + "\" (" + CodePointName(cp) +
                             ") is not in code page " + std::to_string(codePage),
                         static_cast<std::int64_t>(at));
      }
      out += static_cast<char>(0x80 + i);
    }
    at += len;
  }
  return out;
}

Result<std::string> TextEncoding::FromHost(std::string_view hostText) const {
  // Without UTF-8 host texts the host already carries the code page's bytes, so this and the two
  // members below return their input unchanged.
  if (!hostUtf8) return std::string(hostText);
  return Utf8ToCodePage(hostText, codePage);
}

std::string TextEncoding::HostFileName(std::string_view name) const {
  if (!hostUtf8) return std::string(name);
  return CodePageToUtf8(name, codePage);
}

std::string TextEncoding::TextOfHostName(std::string_view hostName) const {
  if (!hostUtf8) return std::string(hostName);
  auto text = Utf8ToCodePage(hostName, codePage);
  // A name that fails to convert is kept byte for byte instead of being reported.
  return text ? std::move(*text) : std::string(hostName);
}

}  // namespace rw
