// Crafted logs and hostile files through the command-line tool: memory bounded by the answer,
// nothing that drives the terminal, refusals that say what is wrong.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/app.h"
#include "cli/commands.h"
#include "common/files.h"
#include "logs/log_writer.h"
#include "support/cli_run.h"
#include "support/fakes.h"

// Every allocation of this test program is counted, so a test can measure the most memory a
// command held at once. A 16-byte header keeps each block's size and malloc's alignment.
namespace {
std::atomic<long long> gLive{0}, gPeak{0};

void* Allocate(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + 16));
  if (!p) return nullptr;
  *reinterpret_cast<std::size_t*>(p) = n;
  const long long live = gLive += static_cast<long long>(n);
  for (long long peak = gPeak.load(); live > peak && !gPeak.compare_exchange_weak(peak, live);) {
  }
  return p + 16;
}

void Release(void* q) noexcept {
  if (!q) return;
  auto* p = static_cast<unsigned char*>(q) - 16;
  gLive -= static_cast<long long>(*reinterpret_cast<std::size_t*>(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// A log whose player statistics are `cols` x `rows`, each row named by `nameBytes` bytes, the
// other cells holding `value` and `column`; the other tables hold one empty cell.
std::string WriteCraftedLog(const fs::path& folder, const std::string& fileName, const std::string& user,
                            int cols, int rows, std::size_t nameBytes, const std::string& value) {
  LogContents c;
  c.User = user;
  c.HomeAbbr = "AAA";
  c.AwayAbbr = "BBB";
  c.WrittenAt = c.GameEndAt = 39146.5;
  c.LogName = fileName;
  for (auto& s : c.Streams) s = "1,2\r\ncw 0,64\r\n";
  std::string& s = c.Streams[1];
  s = std::to_string(cols) + "," + std::to_string(rows) + "\r\n";
  for (int x = 0; x < cols; ++x) s += "cw " + std::to_string(x) + ",64\r\n";
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < cols; ++x) {
      const std::string text =
          x == 0 ? std::string(nameBytes, static_cast<char>('a' + r % 26)) : value + std::to_string(x);
      s += std::to_string(x) + "," + std::to_string(r) + "," + text + "\r\n";
    }
  }
  auto bytes = BuildLogBytes(c);
  EXPECT_TRUE(bytes);
  const fs::path path = folder / fileName;
  EXPECT_TRUE(WriteFileAtomic(path.string(), *bytes));
  return path.string();
}

// Two logs that differ in every statistic, each row named by a long name: the check holds the
// differing records as references into the loaded tables and prints a bounded part of them, so
// it never needs more than four times the two files' size, whatever is asked.
TEST(CliHostile, CheckOfLogsThatDifferEverywhereKeepsMemoryBoundedByTheInput) {
  test::TempDir dir;
  const std::string own = WriteCraftedLog(dir.path(), "own.log", "Anna", 200, 200, 2000, "1");
  const std::string opp = WriteCraftedLog(dir.path(), "opp.log", "Boris", 200, 200, 2000, "2");
  const long long input = static_cast<long long>(fs::file_size(own) + fs::file_size(opp));
  for (const char* mode : {"", "--details", "--json"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args{"check", own, opp};
    if (*mode) args.push_back(mode);
    gPeak = gLive.load();
    const long long before = gLive.load();
    const test::CliOutcome r = RunCli(args);
    const long long peak = gPeak.load() - before;
    EXPECT_EQ(r.code, kExitCheckCheats) << r.err;
    EXPECT_LE(peak, 4 * input) << "peak " << peak << " bytes for " << input << " bytes of logs";
    if (std::string(mode) == "--details") {
      // What was left out is counted.
      EXPECT_NE(r.out.find(" more differing records in "), std::string::npos);
      EXPECT_LT(r.out.size(), 2u * 1024 * 1024);
    }
    if (std::string(mode) == "--json") {
      const auto j = nlohmann::json::parse(r.out);
      ASSERT_EQ(j["differences"].size(), 199u);
      std::size_t listed = 0, more = 0;
      for (const auto& d : j["differences"]) {
        listed += d["rows"].size();
        more += d["moreRows"].get<std::size_t>();
      }
      EXPECT_GT(listed, 0u);
      EXPECT_EQ(listed + more, 199u * 199u);  // every differing record listed or counted
    }
  }
}

// Names and cells of a crafted log carry escape sequences: clear the screen, set the title,
// write the clipboard. On a terminal they show as escapes; JSON keeps the texts exact.
TEST(CliHostile, ControlCharactersFromLogsNeverReachTheTerminalRaw) {
  test::TempDir dir;
  const std::string clear = "\x1b[2J";
  const std::string clipboard = "\x1b]52;c;ZWNobyBoaQ==\x07";
  const std::string own = WriteCraftedLog(dir.path(), "own.log", "Anna" + clear, 2, 3, 0, clear);
  const std::string opp = WriteCraftedLog(dir.path(), "opp.log", "Boris", 2, 3, 0, clipboard);

  auto raw = [](const std::string& s) {
    return s.find('\x1b') != std::string::npos || s.find('\x07') != std::string::npos;
  };
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show", own},
                                               {"show", opp, "--format", "csv"},
                                               {"check", own, opp, "--details"},
                                               {"check", own, opp, "--details", "--raw"},
                                               {"check", "--pairs", dir.str(), "--details"}}) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const test::CliOutcome r = RunCli(args);
    EXPECT_FALSE(raw(r.out)) << r.out;
    EXPECT_FALSE(raw(r.err)) << r.err;
  }
  test::CliOutcome r = RunCli({"show", own});
  EXPECT_NE(r.out.find("User:      Anna\\x1b[2J\n"), std::string::npos) << r.out;
  r = RunCli({"check", own, opp, "--details"});
  EXPECT_NE(r.out.find("own \"\\x1b[2J1\", opponent \"\\x1b]52;c;ZWNobyBoaQ==\\x071\""), std::string::npos)
      << r.out;
  r = RunCli({"check", own, opp, "--json"});
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["own"]["user"], "Anna" + clear);
  EXPECT_EQ(j["differences"][0]["rows"][0]["opponent"], clipboard + "1");
}

// A table size of ten million digits: the message quotes its first 80 bytes and says how long it is.
TEST(CliHostile, AnEchoedLineIsCutTo80Bytes) {
  test::TempDir dir;
  LogContents c;
  c.User = "Anna";
  c.LogName = "long.log";
  for (auto& s : c.Streams) s = "1,2\r\ncw 0,64\r\n";
  c.Streams[0] = "1," + std::string(10'000'000, '7') + "\r\n";
  auto bytes = BuildLogBytes(c);
  ASSERT_TRUE(bytes);
  const fs::path log = dir.path() / "long.log";
  ASSERT_TRUE(WriteFileAtomic(log.string(), *bytes));
  const test::CliOutcome r = RunCli({"show", log.string()});
  EXPECT_EQ(r.code, kExitDamaged);
  EXPECT_NE(r.err.find("'" + std::string(80, '7') + "... (10000000 bytes)' is not a valid integer value"),
            std::string::npos)
      << r.err.substr(0, 400);
  EXPECT_LT(r.err.size(), 1000u);
}

// A FIFO, a folder and a missing file where a log should be: each refused at once with what it is.
TEST(CliHostile, WhatStandsWhereALogShouldBeIsNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows file systems";
#else
  test::TempDir dir;
  const std::string good = WriteCraftedLog(dir.path(), "good.log", "Anna", 2, 3, 4, "1");
  const fs::path fifo = dir.path() / "fifo.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder.log");
  const struct {
    std::string path;
    int check, show;
    std::string said;
  } cases[] = {
      {fifo.string(), kExitCheckRefused, kExitFailed, "is a FIFO (named pipe), not a file"},
      {(dir.path() / "folder.log").string(), kExitCheckRefused, kExitFailed, "is a folder, not a file"},
      {(dir.path() / "none.log").string(), kExitCheckRefused, kExitFailed, "not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    test::CliOutcome r = RunCli({"check", good, c.path});
    EXPECT_EQ(r.code, c.check);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    r = RunCli({"show", c.path});
    EXPECT_EQ(r.code, c.show);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
#endif
}

TEST(CliHostile, ASeedOutsideItsRangeIsAUsageError) {
  for (const char* seed : {"-1", "18446744073709551616", "1e3", " 5", ""}) {
    SCOPED_TRACE(seed);
    const test::CliOutcome r = RunCli({"simulate", "--print-game", "--seed", seed});
    EXPECT_EQ(r.code, kExitUsage) << r.out;
    EXPECT_NE(r.err.find("--seed"), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunCli({"simulate", "--print-game", "--seed", "18446744073709551615"}).code, kExitOk);
}

}  // namespace
}  // namespace rw::cli
