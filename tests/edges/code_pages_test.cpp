// Every supported code page through every place a text changes its form: bytes to UTF-8 and
// back, a user name typed in UTF-8, the log check's name test and report on a UTF-8 host, the
// portable XLS (its code page, font character set and Unicode cells), the portable HTML's
// charset and the mail link. Then the edges of Unicode itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "common/bytes.h"
#include "common/codepage.h"
#include "export/html.h"
#include "export/xls.h"
#include "shell/mail.h"
#include "sim/league_logs.h"
#include "support/cli_run.h"
#include "support/fakes.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

struct PageCase {
  int codePage;
  std::string bytes;  // a name in the code page, with letters from its upper half
  std::string utf8;   // the same name in UTF-8
  std::uint8_t fontCharSet;
};

const PageCase kPages[] = {
    {874, "\xCA\xC1\xAA\xD2\xC2 \xE3\xA8\xB4\xD5",
     "\xE0\xB8\xAA\xE0\xB8\xA1\xE0\xB8\x8A\xE0\xB8\xB2\xE0\xB8\xA2 "
     "\xE0\xB9\x83\xE0\xB8\x88\xE0\xB8\x94\xE0\xB8"
     "\xB5",
     222},  // สมชาย ใจดี
    {1250,
     "\xA3ukasz \x8A\x9D"
     "astn\xFD \xD5rs",
     "\xC5\x81ukasz \xC5\xA0\xC5\xA5"
     "astn\xC3\xBD \xC5\x90rs",
     238},  // Łukasz Šťastný Őrs
    {1251, "\xA8\xE6\xE8\xEA\xEE\xE2 \xD9\xF3\xEA\xE0",
     "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xB2 \xD0\xA9\xD1\x83\xD0\xBA\xD0\xB0",
     204},  // Ёжиков Щука
    {1252, "J\xE1gr \xC5str\xF6m \x80", "J\xC3\xA1gr \xC3\x85str\xC3\xB6m \xE2\x82\xAC", 0},  // Jágr Åström €
    {1253, "\xD9\xEC\xDD\xE3\xE1 \xD8", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xCE\xA8", 161},  // Ωμέγα Ψ
    {1254, "\xDE\xFCk\xFCr \xD0\xDD\xFD", "\xC5\x9E\xC3\xBCk\xC3\xBCr \xC4\x9E\xC4\xB0\xC4\xB1",
     162},                                                                                  // Şükür Ğİı
    {1255, "\xF9\xEC\xE5\xED \xA4", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x82\xAA", 177},  // שלום ₪
    {1256, "\xD3\xDA\xED\xCF \x98", "\xD8\xB3\xD8\xB9\xD9\x8A\xD8\xAF \xDA\xA9", 178},      // سعيد ک
    {1257, "\xD0ilut\xEB \xC0\xFEuolas", "\xC5\xA0ilut\xC4\x97 \xC4\x84\xC5\xBEuolas",
     186},  // Šilutė Ąžuolas
    {1258, "\xD0\xF4ng \xDD\xF5n \xFE a\xDE", "\xC4\x90\xC3\xB4ng \xC6\xAF\xC6\xA1n \xE2\x82\xAB a\xCC\x83",
     163},  // Đông Ươn ₫ ã (a combining tilde)
};

// The text of the LABEL at `row` of a portable XLS's sheet, as UTF-8.
std::optional<std::string> PortableLabel(const Bytes& file, std::uint16_t row) {
  ByteReader rd(file);
  for (std::size_t at = 0x61; at + 4 <= file.size();) {
    const auto id = rd.U16LeAt(at), len = rd.U16LeAt(at + 2);
    if (!id || !len) return std::nullopt;
    if (*id == 0x0204 && rd.U16LeAt(at + 4) == row) {
      const std::size_t chars = *rd.U16LeAt(at + 10);
      const bool wide = file[at + 12] == 1;
      std::string out;
      for (std::size_t k = 0; k < chars; ++k) {
        if (wide) {
          AppendUtf8(out, *rd.U16LeAt(at + 13 + 2 * k));
        } else {
          out += static_cast<char>(file[at + 13 + k]);
        }
      }
      return out;
    }
    at += 4 + *len;
  }
  return std::nullopt;
}

std::string Percent(std::string_view utf8) {
  std::string out;
  char buf[4];
  for (char c : utf8) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else {
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
    }
  }
  return out;
}

#ifndef _WIN32
bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}
#endif

TEST(CodePages, EveryPageThroughEveryConversion) {
  for (const PageCase& c : kPages) {
    const std::string cp = std::to_string(c.codePage);
    SCOPED_TRACE("code page " + cp);
    const TextEncoding host{c.codePage, true};

    // Bytes and UTF-8, both ways; a name typed in UTF-8.
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8);
    auto back = Utf8ToCodePage(c.utf8, c.codePage);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, c.bytes);
    EXPECT_EQ(*host.FromHost(c.utf8), c.bytes);

    // The check of two logs whose user is the name, on a host that names files in UTF-8 (Windows
    // names them in its own code page: tests/win32).
#ifndef _WIN32
    {
      test::TempDir dir;
      const auto game = sim::LeagueGameTables("BOS", "TOR", 5);
      std::string paths[2];
      const std::string users[2] = {c.bytes, "Opponent"};
      for (int k = 0; k < 2; ++k) {
        const LogContents log = sim::LeagueLog(game, users[k], "BOS", "TOR", {2007, 3, 5, 20, k, 0, 0});
        auto bytes = BuildLogBytes(log);
        ASSERT_TRUE(bytes.ok());
        paths[k] = (dir.path() / host.HostFileName(log.LogName)).string();
        std::ofstream(paths[k], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
      }
      const test::CliOutcome r = test::RunCli({"--code-page", cp, "check", paths[0], paths[1]});
      EXPECT_EQ(r.code, cli::kExitOk) << r.out << r.err;
      EXPECT_TRUE(HasLine(r.out, "Log from user: " + c.utf8)) << r.out;
      EXPECT_TRUE(HasLine(r.out, "Log origname: " + fs::path(paths[0]).filename().string())) << r.out;
      EXPECT_EQ(r.out.find("Log name check: Warning"), std::string::npos) << r.out;
      EXPECT_TRUE(HasLine(r.out, "NO CHEATS!")) << r.out;
    }
#endif

    // The portable XLS declares the code page and its font's character set and holds the name
    // as Unicode; the classic one holds the bytes.
    TCellTable table(1, 2);
    table.SetCell(0, 0, "Name");
    table.SetCell(0, 1, c.bytes);
    auto xls = BuildXlsPortable(table, c.codePage);
    ASSERT_TRUE(xls.ok());
    ByteReader rd(*xls);
    EXPECT_EQ(rd.U16LeAt(20), 0x0042);  // CODEPAGE
    EXPECT_EQ(rd.U16LeAt(24), c.codePage);
    EXPECT_EQ(rd.U16LeAt(26), 0x0031);  // FONT
    EXPECT_EQ((*xls)[26 + 4 + 12], c.fontCharSet);
    EXPECT_EQ(PortableLabel(*xls, 0), "Name");
    EXPECT_EQ(PortableLabel(*xls, 1), c.utf8);
    auto classic = BuildXls(table, c.codePage, ExportStyle::Classic);
    ASSERT_TRUE(classic.ok());
    EXPECT_NE(ToString(*classic).find(c.bytes), std::string::npos);

    // The portable HTML declares the code page; both styles keep the bytes.
    const std::string html = BuildHtml(table, {}, c.codePage, ExportStyle::Portable);
    EXPECT_EQ(html.rfind("<meta charset=\"windows-" + cp + "\">\r\n<style>", 0), 0u) << html.substr(0, 40);
    EXPECT_NE(html.find(" nowrap>" + c.bytes + "</td>"), std::string::npos);
    EXPECT_EQ(BuildHtml(table, {}, c.codePage, ExportStyle::Classic).rfind("<style>", 0), 0u);

    // The mail link carries the name in UTF-8, percent-encoded.
    EXPECT_EQ(MailLink(" C:\\Logs\\" + c.bytes + ".log", host),
              "MailTo:?subject=Rinkwarden%20Online%20Game%20Log&body=Attach%20it:%20" +
                  Percent(" C:\\Logs\\" + c.utf8) + ".log");
  }
}

// Windows ANSI code pages beyond the single-byte ones have web names too; others have none.
TEST(CodePages, HtmlCharsetOfOtherCodePages) {
  const std::pair<int, const char*> cases[] = {{932, "shift_jis"}, {936, "gbk"},     {949, "euc-kr"},
                                               {950, "big5"},      {65001, "utf-8"}, {1259, ""},
                                               {873, ""},          {437, ""},        {0, ""}};
  for (const auto& [cp, name] : cases) EXPECT_EQ(HtmlCharset(cp), name) << cp;
}

// The code points at each UTF-8 length's edges, as bytes and back.
TEST(CodePages, Utf8AtTheEdgesOfEachLength) {
  const std::pair<char32_t, std::string> cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},  // just below the surrogates
      {0xE000, "\xEE\x80\x80"},  // just above them
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [cp, utf8] : cases) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    std::string out;
    AppendUtf8(out, cp);
    EXPECT_EQ(out, utf8);
    // Well-formed, so a code page without the character refuses it by name, not as malformed.
    auto r = Utf8ToCodePage("ab" + utf8, 1252);
    if (cp < 0x80) {
      EXPECT_TRUE(r.ok());
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, ErrorCode::Conversion);
    EXPECT_EQ(r.error().offset, 2);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    EXPECT_NE(r.error().message.find(name), std::string::npos) << r.error().message;
  }
}

TEST(CodePages, MalformedUtf8AtTheEdges) {
  const std::pair<const char*, std::string> cases[] = {
      {"overlong 2-byte NUL", "\xC0\x80"},
      {"overlong 2-byte, largest", "\xC1\xBF"},
      {"overlong 3-byte NUL", "\xE0\x80\x80"},
      {"overlong 3-byte, largest", "\xE0\x9F\xBF"},
      {"overlong 4-byte NUL", "\xF0\x80\x80\x80"},
      {"overlong 4-byte, largest", "\xF0\x8F\xBF\xBF"},
      {"first surrogate", "\xED\xA0\x80"},
      {"last surrogate", "\xED\xBF\xBF"},
      {"U+110000", "\xF4\x90\x80\x80"},
      {"lead byte F5", "\xF5\x80\x80\x80"},
      {"five bytes", "\xF8\x88\x80\x80\x80"},
      {"byte FF", "\xFF"},
      {"cut after two of three", "\xE2\x82"},
      {"cut after three of four", "\xF4\x8F\xBF"},
      {"continuation missing",
       "\xC3"
       "A"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    for (int cp : kKnownCodePages) {
      auto r = Utf8ToCodePage("ab" + bytes, cp);
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().code, ErrorCode::Invalid);
      EXPECT_EQ(r.error().offset, 2);
    }
    // A host name that is not UTF-8 is taken byte for byte.
    EXPECT_EQ(TextEncoding({1252, true}).TextOfHostName("ab" + bytes), "ab" + bytes);
  }
}

}  // namespace
}  // namespace rw
