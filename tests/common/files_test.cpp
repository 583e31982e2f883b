/*
 * Tests the file helpers on a real file system, each test inside its own TempDir so directory
 * listings and sweeps see only what it made. ReadWholeFile must refuse anything but a regular
 * file, with a message quoting the path and saying what stands there. WriteNewFileAtomic must
 * never replace an existing file, and NumberedFileName must keep the extension. WriteFileAtomic
 * must fit temporary names under long file names, sweep stale temporaries and write through
 * symbolic links.
 */
#include "common/files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fakes.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Binary mode, so the content is compared byte for byte.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Refusals say what stands at the path; a FIFO is refused at once instead of waiting for a writer.
TEST(ReadWholeFile, RefusesWhatIsNoRegularFileByWhatItIs) {
  test::TempDir dir;
  std::ofstream(dir.path() / "file") << "bytes";
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string name;
    ErrorCode code;
    std::string said;
  };
  std::vector<Case> cases = {
      {"missing", ErrorCode::NotFound, "does not exist."},
      {"folder", ErrorCode::Io, "is a folder, not a file."},
  };
#ifndef _WIN32
  // Kinds only POSIX systems provide: a FIFO, a link to a missing name, a link to itself and a
  // device.
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("nowhere", dir.path() / "dangling");
  // The link is named "loop" and points to "loop", resolved relative to its own folder, so
  // following it never ends.
  fs::create_symlink("loop", dir.path() / "loop");
  cases.push_back({"fifo", ErrorCode::Io, "is a FIFO (named pipe), not a file."});
  cases.push_back({"dangling", ErrorCode::Io, "is a link to nothing."});
  // Only the text up to the reason is matched, since find accepts any text that follows.
  cases.push_back({"loop", ErrorCode::Io, "cannot be reached: "});
  cases.push_back({"/dev/null", ErrorCode::Io, "is a device, not a file."});
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only "/dev/null" begins with a slash and is used as it stands; every other name lives in the
    // temporary folder.
    const std::string path = c.name[0] == '/' ? c.name : (dir.path() / c.name).string();
    const auto bytes = ReadWholeFile(path);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().code, c.code);
    // The message must contain the path in double quotes, then a space and the description.
    EXPECT_NE(bytes.error().message.find("\"" + path + "\" " + c.said), std::string::npos)
        << bytes.error().message;
    EXPECT_EQ(WhyNotAFile(path).empty(), false);
  }
  EXPECT_TRUE(ReadWholeFile((dir.path() / "file").string()));
  EXPECT_EQ(WhyNotAFile((dir.path() / "file").string()), "");
}

TEST(WriteNewFileAtomic, NeverReplacesAndNumberedNamesKeepTheExtension) {
  test::TempDir dir;
  const std::string path = (dir.path() / "a.log").string();
  // The result holds a bool: true when the file was written, false when one was already there.
  auto first = WriteNewFileAtomic(path, AsBytes("first"));
  ASSERT_TRUE(first && *first);
  auto second = WriteNewFileAtomic(path, AsBytes("second"));
  ASSERT_TRUE(second);
  EXPECT_FALSE(*second);
  EXPECT_EQ(ReadText(path), "first");
  // One entry shows the refused second write left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // "-N" goes before the last extension; a name with no dot gets it at the end, and a name whose
  // only dot leads is treated as having no extension.
  EXPECT_EQ(NumberedFileName("Me__AAA-BBB__05_03_07__21_14_33.log", 2),
            "Me__AAA-BBB__05_03_07__21_14_33-2.log");
  EXPECT_EQ(NumberedFileName("noext", 3), "noext-3");
  EXPECT_EQ(NumberedFileName(".hidden", 2), ".hidden-2");
}

// The temporary file of a name near the file system's limit still fits; temporary files a killed
// write left behind go at the next write into the folder once they are a minute old.
TEST(WriteFileAtomic, TemporaryNamesFitAndStaleOnesAreSwept) {
  test::TempDir dir;
  // 242 + 4 = 246 characters; adding a dot, 16 hex digits and ".tmp" would make 267, past the 255
  // many file systems allow.
  const std::string longName = std::string(242, 'n') + ".log";
  ASSERT_TRUE(WriteFileAtomic((dir.path() / longName).string(), AsBytes("x")));
  EXPECT_EQ(ReadText(dir.path() / longName), "x");

  // Only the stale file both matches the temporary pattern and is older than a minute; the fresh
  // one is too new and "notes.tmp" does not match.
  const fs::path stale = dir.path() / "a.log.0123456789abcdef.tmp";
  const fs::path fresh = dir.path() / "b.log.fedcba9876543210.tmp";
  const fs::path other = dir.path() / "notes.tmp";
  for (const auto& p : {stale, fresh, other}) std::ofstream(p) << "left";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  ASSERT_TRUE(WriteFileAtomic((dir.path() / "c.log").string(), AsBytes("c")));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));

  EXPECT_TRUE(IsTempFileName("a.log.0123456789abcdef.tmp"));
  // Rejected in turn: no name before the dot, upper-case hex, 15 digits instead of 16, and text
  // after ".tmp".
  for (const char* name : {"notes.tmp", ".0123456789abcdef.tmp", "a.log.0123456789ABCDEF.tmp",
                           "a.log.0123456789abcde.tmp", "a.log.0123456789abcdef.tmp.log"})
    EXPECT_FALSE(IsTempFileName(name)) << name;
}

TEST(WriteFileAtomic, ALinkStaysALinkAndItsTargetIsReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  test::TempDir dir;
  fs::create_directory(dir.path() / "real");
  std::ofstream(dir.path() / "real" / "store") << "old";
  fs::create_symlink("real/store", dir.path() / "link");
  // Writing through the link must replace the target's content while the link itself stays a link.
  ASSERT_TRUE(WriteFileAtomic((dir.path() / "link").string(), AsBytes("new")));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
  EXPECT_EQ(ReadText(dir.path() / "real" / "store"), "new");
#endif
}

}  // namespace
}  // namespace rw
