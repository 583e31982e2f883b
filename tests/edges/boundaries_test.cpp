// Each limit met at its value and one step past it: a log's size around the end of its header,
// XLS texts around the 255 bytes a cell holds and sheets around their size, the cap on listed
// differences, and pairing when two candidates are equally alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/commands.h"
#include "common/bytes.h"
#include "export/xls.h"
#include "logs/log_check.h"
#include "logs/log_reader.h"
#include "logs/log_writer.h"
#include "sim/league_logs.h"
#include "support/cli_run.h"
#include "support/fakes.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

LogContents SmallLog() {
  LogContents c;
  c.WrittenAt = 39146.5;
  c.GameEndAt = 39146.49;
  c.User = "Anna";
  c.HomeAbbr = "BOS";
  c.AwayAbbr = "TOR";
  c.LogName = "anna.log";
  for (auto& s : c.Streams) s = "1,2\r\ncw 0,64\r\n0,1,x\r\n";
  return c;
}

// Sizes at and around the end of the header (1726 bytes) and of the whole log.
TEST(Boundaries, LogSizesAroundTheHeaderAndTheEnd) {
  const Bytes full = *BuildLogBytes(SmallLog());
  const std::int64_t n = static_cast<std::int64_t>(full.size());
  const struct {
    std::int64_t size;
    bool headerRead;                // the header decoded (Version set)
    std::optional<ErrorCode> code;  // none: the log loads whole
    std::int64_t offset;
    const char* message;  // a part of the error's text
  } cases[] = {
      {1724, false, ErrorCode::Truncated, 1724, "ends inside its header"},
      {1725, false, ErrorCode::Truncated, 1725, "ends inside its header"},
      {1726, true, ErrorCode::Truncated, 1726, "is cut short"},
      {1727, true, ErrorCode::Truncated, 1726, "ends inside a word"},
      {1728, true, ErrorCode::Truncated, 1728, "is cut short"},
      {n - 2, true, ErrorCode::Truncated, n - 2, "is cut short"},
      {n - 1, true, ErrorCode::Truncated, n - 2, "ends inside a word"},
      {n, true, std::nullopt, -1, ""},
      {n + 1, true, ErrorCode::Truncated, n, "ends inside a word"},
      {n + 2, true, ErrorCode::Invalid, n, "has 2 bytes more than its header announces"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes bytes = full;
    bytes.resize(static_cast<std::size_t>(c.size), 0);
    const std::string path = (dir.path() / "log.log").string();
    WriteFile(path, bytes);
    std::array<TCellTable, kLogTableCount> t;
    TLogHeader header;
    test::FakeUi ui;
    const Status st =
        EnCoding(LogCaller::LogCheckWindow, path, {&t[0], &t[1], &t[2], &t[3], &t[4]}, header, nullptr, ui);
    EXPECT_EQ(header.Version == kLogFormatVersion, c.headerRead);
    EXPECT_EQ(header.User, c.headerRead ? "Anna" : "");
    if (!c.code) {
      EXPECT_TRUE(st.ok()) << st.error().Describe();
      EXPECT_EQ(t[4].GetCell(0, 1), "x");
      continue;
    }
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().code, c.code);
    EXPECT_EQ(st.error().offset, c.offset);
    EXPECT_NE(st.error().message.find(c.message), std::string::npos) << st.error().message;
    EXPECT_EQ(ui.beeps, 1);
  }
}

// A LABEL's text: at most 255 characters, in both styles; a portable cell is Unicode only when
// what is kept of it is not ASCII.
TEST(Boundaries, XlsTextsAround255Bytes) {
  const struct {
    const char* what;
    std::string text;
    ExportStyle style;
    std::uint16_t recordLength, kept;
    std::int8_t wide;  // -1: classic (no flag byte)
  } cases[] = {
      {"classic, 255", std::string(255, 'a'), ExportStyle::Classic, 8 + 255, 255, -1},
      {"classic, 256", std::string(256, 'a'), ExportStyle::Classic, 8 + 255, 255, -1},
      {"classic, 256 not ASCII", std::string(256, '\xE9'), ExportStyle::Classic, 8 + 255, 255, -1},
      {"portable, 255", std::string(255, 'a'), ExportStyle::Portable, 9 + 255, 255, 0},
      {"portable, 256", std::string(256, 'a'), ExportStyle::Portable, 9 + 255, 255, 0},
      {"portable, 255 not ASCII", std::string(255, '\xE9'), ExportStyle::Portable, 9 + 510, 255, 1},
      {"portable, 256 not ASCII", std::string(256, '\xE9'), ExportStyle::Portable, 9 + 510, 255, 1},
      {"portable, the 255th byte not ASCII", std::string(254, 'a') + "\xE9", ExportStyle::Portable, 9 + 510,
       255, 1},
      {"portable, only the 256th byte not ASCII", std::string(255, 'a') + "\xE9", ExportStyle::Portable,
       9 + 255, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCellTable t(1, 1);
    t.SetCell(0, 0, c.text);
    auto bytes = BuildXls(t, 1252, c.style);
    ASSERT_TRUE(bytes.ok());
    // The only LABEL: after the classic BOF, or after the portable sheet's BOF and DIMENSIONS.
    const std::size_t at = c.style == ExportStyle::Classic ? 12 : 0x61 + 20 + 18;
    ByteReader rd(*bytes);
    EXPECT_EQ(rd.U16LeAt(at), 0x0204);
    EXPECT_EQ(rd.U16LeAt(at + 2), c.recordLength);
    EXPECT_EQ(rd.U16LeAt(at + 10), c.kept);
    if (c.wide >= 0) {
      EXPECT_EQ((*bytes)[at + 12], c.wide);
    }
    const std::size_t textAt = at + (c.wide >= 0 ? 13 : 12);
    if (c.wide == 1) {
      EXPECT_EQ(rd.U16LeAt(textAt + 2 * (c.kept - 1)), 0x00E9);
    } else {
      EXPECT_EQ(ToString(*rd.SpanAt(textAt, c.kept)), c.text.substr(0, c.kept));
    }
    // Then the EOF record ends the file.
    EXPECT_EQ(bytes->size(), at + 4 + c.recordLength + 4);
  }
}

TEST(Boundaries, XlsSheetLimitsInBothStyles) {
  const struct {
    std::int32_t cols, rows;
    bool fits;
  } cases[] = {{256, 1, true}, {257, 1, false}, {1, 65536, true}, {1, 65537, false}};
  for (const auto style : {ExportStyle::Classic, ExportStyle::Portable}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
      auto bytes = BuildXls(TCellTable(c.cols, c.rows), 1252, style);
      EXPECT_EQ(bytes.ok(), c.fits);
      if (!c.fits) {
        EXPECT_EQ(bytes.error().code, ErrorCode::TooLarge);
      }
    }
  }
}

// The records of one differing column are listed up to the cap; the rest are counted.
TEST(Boundaries, DifferingRowsListedUpToTheCap) {
  for (const std::size_t differing : {kMaxDifferingRows - 1, kMaxDifferingRows, kMaxDifferingRows + 1}) {
    SCOPED_TRACE(differing);
    test::TempDir dir;
    std::string paths[2];
    for (int k = 0; k < 2; ++k) {
      LogContents c = SmallLog();
      c.User = k ? "Boris" : "Anna";
      c.LogName = k ? "b.log" : "a.log";
      TCellTable players(2, static_cast<std::int32_t>(differing) + 2);
      players.SetCell(1, 0, "Goals");
      for (std::size_t r = 1; r <= differing + 1; ++r) {
        players.SetCell(0, static_cast<std::int32_t>(r), "P" + std::to_string(r));
        // The last row agrees; every other differs.
        players.SetCell(1, static_cast<std::int32_t>(r), r <= differing ? std::to_string(k) : "9");
      }
      c.Streams[1] = players.SaveCells();
      paths[k] = (dir.path() / c.LogName).string();
      WriteFile(paths[k], *BuildLogBytes(c));
    }
    LogCheckState state;
    test::FakeUi ui;
    test::FakeLocale locale;
    const LogCheckResult r = CheckLogs(state, paths[0], paths[1], ui, locale);
    ASSERT_EQ(r.outcome, LogCheckOutcome::Report);
    EXPECT_EQ(r.cheats, 1);
    ASSERT_EQ(r.differences.size(), 1u);
    const ColumnDifference& d = r.differences[0];
    EXPECT_EQ(d.title, "Goals");
    ASSERT_EQ(d.rows.size(), std::min(differing, kMaxDifferingRows));
    EXPECT_EQ(d.moreRows, differing - d.rows.size());
    EXPECT_EQ(d.rows.front().row, 1);
    EXPECT_EQ(d.rows.back().row, static_cast<std::int32_t>(d.rows.size()));
    EXPECT_EQ(d.rows.back().own, "0");
    EXPECT_EQ(d.rows.back().opponent, "1");
  }
}

// Two logs of the opponent equally alike to the own log (he sent it twice, his clock set anew
// between): the one whose game ended nearer in time (whole half-hours of time-zone difference
// allowed for) wins, even where it comes later in file order; when that too is equal, the first
// in file order.
TEST(Boundaries, PairingTiesGoToTheNearerGameEndThenToFileOrder) {
  const struct {
    const char* what;
    int minutes[2];  // each copy's game end after the own log's (its name's time stamp)
    int partner;     // which copy pairs
  } cases[] = {
      {"a minute after beats two minutes before", {-2, 1}, 1},
      {"a half-hour and a minute away beats two minutes", {2, 31}, 1},
      {"an hour and a minute away beats two minutes", {61, 2}, 0},
      {"equally near: file order", {1, -1}, 1},
      {"equally near across a time zone: file order", {61, -1}, 1},
      {"equally near across a time zone, the other way: file order", {-61, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto game = sim::LeagueGameTables("BOS", "TOR", 3);
    const LocalDateTime end{2007, 3, 5, 20, 0, 0, 0};
    const LogContents own = sim::LeagueLog(game, "Anna", "BOS", "TOR", end);
    WriteFile(dir.path() / own.LogName, *BuildLogBytes(own));
    std::string names[2];
    for (int k = 0; k < 2; ++k) {
      const LogContents copy =
          sim::LeagueLog(game, "Boris", "BOS", "TOR", sim::ShiftMinutes(end, c.minutes[k]));
      names[k] = copy.LogName;
      WriteFile(dir.path() / names[k], *BuildLogBytes(copy));
    }
    const test::CliOutcome r = test::RunCli({"check", "--pairs", dir.str()});
    EXPECT_EQ(r.code, cli::kExitOk) << r.out << r.err;
    std::istringstream lines(r.out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first,
              "NO CHEATS!\t" + own.LogName + "\t" + names[c.partner] + "\twarnings 0, errors 0, cheats 0")
        << r.out;
  }
}

}  // namespace
}  // namespace rw
