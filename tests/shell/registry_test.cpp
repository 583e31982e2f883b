/*
 * Exercises the registry helpers, which read and write strings and integers by root code, key path
 * and value name. A parameterised fixture runs them over an in-memory store and over the portable
 * store, which is backed by a text file. Further tests cover the portable store on its own: its
 * file format and reload, damaged files kept as numbered ".damaged" copies, a store that is a
 * link, the limits of its parser, the machine values it answers without writing, and failure when
 * it cannot write. Each test uses a fresh TempDir, and the store reports problems to the stream it
 * is given.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "shell/portable_registry.h"
#include "shell/registry.h"
#include "support/fakes.h"
#include "support/write_failure.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that CR, LF and NUL bytes compare exactly. A missing file yields an empty
// string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary, so nothing turns "\n" into "\r\n" on Windows.
void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The portable store writes one line per reported problem, so this counts the reports.
std::ptrdiff_t Lines(const std::string& s) {
  return std::count(s.begin(), s.end(), '\n');
}

// These are the machine values the portable store answers for Winlogon's DefaultUserName and Shell
// Folders' Personal when its file holds none of its own.
const PortableMachineValues kMachine{"jdoe", "/home/jdoe/Documents"};

// The helpers' behaviour is the same over every store.
struct StoreCase {
  const char* name;
  // The factory gets the test's folder, so a file-backed store lives inside it, and the stream
  // that collects the store's reports.
  std::function<std::unique_ptr<IRegistry>(const test::TempDir&, std::ostream&)> make;
};

class RegistryHelpersTest : public ::testing::TestWithParam<StoreCase> {
 protected:
  // This relies on member order. dir and errors are declared before reg, so both exist by the time
  // make runs in this initialiser. Moving reg above them would hand the factory unconstructed
  // objects.
  RegistryHelpersTest() : reg(GetParam().make(dir, errors)) {}
  test::TempDir dir;
  std::ostringstream errors;
  std::unique_ptr<IRegistry> reg;
};

// The key is absent at first. Reading a value from it creates the key, and its parent "Software",
// even though the read itself returns the empty default.
TEST_P(RegistryHelpersTest, ReadOfMissingKeyCreatesIt) {
  EXPECT_FALSE(reg->OpenKey(RootKey::CurrentUser, "Software\\Brevikon", false));
  EXPECT_EQ(ReadRegString(*reg, "HCU", "Software\\Brevikon", "LogPath"), "");
  EXPECT_TRUE(reg->OpenKey(RootKey::CurrentUser, "Software\\Brevikon", false));
  EXPECT_TRUE(reg->OpenKey(RootKey::CurrentUser, "software", false));  // its parent exists too
  EXPECT_EQ(ReadRegInteger(*reg, "HCU", "Software\\Other", "StatSaveFormat"), 0);
  EXPECT_TRUE(reg->OpenKey(RootKey::CurrentUser, "Software\\Other", false));
}

// "hcu" and "anything" are not known codes, so both fall back to the current user and find the
// value. "HLM" and "HU" name other roots, where nothing was written, so they read 0.
TEST_P(RegistryHelpersTest, RootCodesAreCaseSensitiveAndDefaultToCurrentUser) {
  ASSERT_TRUE(WriteRegInteger(*reg, "hcu", "Software\\Brevikon", "StatSaveFormat", 2));
  EXPECT_EQ(ReadRegInteger(*reg, "HCU", "Software\\Brevikon", "StatSaveFormat"), 2);
  EXPECT_EQ(ReadRegInteger(*reg, "anything", "Software\\Brevikon", "StatSaveFormat"), 2);
  EXPECT_EQ(ReadRegInteger(*reg, "HLM", "Software\\Brevikon", "StatSaveFormat"), 0);
  EXPECT_EQ(ReadRegInteger(*reg, "HU", "Software\\Brevikon", "StatSaveFormat"), 0);
  // Key paths and value names ignore case, as on Windows.
  EXPECT_EQ(ReadRegInteger(*reg, "HCU", "SOFTWARE\\brevikon", "statsaveformat"), 2);
}

// A value of the other type reads as the helper's default ("" or 0), the same as a missing one.
TEST_P(RegistryHelpersTest, WrongTypeReadsAsFailure) {
  ASSERT_TRUE(WriteRegInteger(*reg, "HCU", "Software\\Brevikon", "LogPath", 5));
  ASSERT_TRUE(WriteRegString(*reg, "HCU", "Software\\Brevikon", "StatSaveFormat", "2"));
  EXPECT_EQ(ReadRegString(*reg, "HCU", "Software\\Brevikon", "LogPath"), "");
  EXPECT_EQ(ReadRegInteger(*reg, "HCU", "Software\\Brevikon", "StatSaveFormat"), 0);
  // A later write of the right type replaces the value.
  ASSERT_TRUE(WriteRegString(*reg, "HCU", "Software\\Brevikon", "LogPath", "C:\\Logs"));
  EXPECT_EQ(ReadRegString(*reg, "HCU", "Software\\Brevikon", "LogPath"), "C:\\Logs");
}

// The last argument gives the instances the names "Memory" and "Portable" in the test names.
INSTANTIATE_TEST_SUITE_P(
    Stores, RegistryHelpersTest,
    ::testing::Values(StoreCase{"Memory",
                                [](const test::TempDir&, std::ostream&) -> std::unique_ptr<IRegistry> {
                                  return std::make_unique<MemoryRegistry>();
                                }},
                      StoreCase{"Portable",
                                [](const test::TempDir& d, std::ostream& err) -> std::unique_ptr<IRegistry> {
                                  // The "cfg" folder is not created in advance; the store is given
                                  // a path that does not exist yet.
                                  return std::make_unique<PortableRegistry>(d.str() + "/cfg", kMachine, err);
                                }}),
    [](const ::testing::TestParamInfo<StoreCase>& p) { return std::string(p.param.name); });

// With failWrites set, both writes report false and nothing is stored, so the later read gives "".
TEST(RegistryHelpersFailureTest, WritesReportFalse) {
  MemoryRegistry reg;
  reg.failWrites = true;
  EXPECT_FALSE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 1));
  EXPECT_FALSE(WriteRegString(reg, "HCU", "Software\\Brevikon", "LogPath", "x"));
  EXPECT_EQ(ReadRegString(reg, "HCU", "Software\\Brevikon", "LogPath"), "");
}

class PortableRegistryTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir.str() + "/cfg"; }
  fs::path File() const { return fs::path(Folder()) / kPortableStoreFileName; }
  test::TempDir dir;
  std::ostringstream errors;
};

TEST_F(PortableRegistryTest, ValuesSurviveAReloadInAReadableFile) {
  // The value mixes '%', quotes, CR LF, ']', the single byte 0xE9, a tab and a NUL (hence the
  // explicit append). Each of these must survive the file unchanged.
  const std::string awkward = std::string("50% \"quoted\"\r\nline ] caf\xE9\t") + '\0' + "end";
  {
    PortableRegistry reg(Folder(), kMachine, errors);
    // The smallest 32-bit integer is written as -2147483647 - 1 because the literal 2147483648
    // does not fit in an int. The file shows it as "integer:-2147483648".
    ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", -2147483647 - 1));
    ASSERT_TRUE(WriteRegString(reg, "HCU", "Software\\Brevikon", "LogPath", "C:\\Rink Logs"));
    ASSERT_TRUE(WriteRegString(reg, "HLM", "Soft]ware\\x%y", "Odd \"name\"", awkward));
  }
  const std::string text = ReadText(File());
  // The header is searched for with a newline before it, so at least one line comes ahead of it.
  // Parse accepts a leading "#" comment line, as the test below shows.
  EXPECT_NE(text.find("\nrinkwarden-registry 1\n"), std::string::npos);
  EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Brevikon]\n"
                      "\"StatSaveFormat\"=integer:-2147483648\n"
                      "\"LogPath\"=string:\"C:\\Rink Logs\"\n"),
            std::string::npos)
      << text;

  PortableRegistry again(Folder(), kMachine, errors);
  // The key path is written with different case here, yet the reloaded store still finds the
  // value.
  EXPECT_EQ(ReadRegInteger(again, "HCU", "software\\brevikon", "StatSaveFormat"), -2147483647 - 1);
  EXPECT_EQ(ReadRegString(again, "HCU", "Software\\Brevikon", "LogPath"), "C:\\Rink Logs");
  EXPECT_EQ(ReadRegString(again, "HLM", "Soft]ware\\x%y", "Odd \"name\""), awkward);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(PortableRegistryTest, DamagedFileReadsEmptyAndIsKeptUntilAWrite) {
  fs::create_directories(Folder());
  const std::string damaged =
      "rinkwarden-registry 1\n[HKEY_CURRENT_USER\\Software\\Brevikon]\n\"LogPath\"=strin";
  WriteText(File(), damaged);

  PortableRegistry reg(Folder(), kMachine, errors);
  // Loading a damaged file yields exactly one report, and that report names the store's file path.
  EXPECT_EQ(Lines(errors.str()), 1) << errors.str();
  EXPECT_NE(errors.str().find(reg.FilePath()), std::string::npos);
  EXPECT_EQ(ReadRegString(reg, "HCU", "Software\\Brevikon", "LogPath"), "");  // creates the key in memory
  // Reading, even when it creates a key, leaves the damaged file exactly as it was.
  EXPECT_EQ(ReadText(File()), damaged);

  ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 1));
  EXPECT_EQ(ReadText(fs::path(File().string() + ".damaged")), damaged);
  PortableRegistry again(Folder(), kMachine, errors);
  EXPECT_EQ(ReadRegInteger(again, "HCU", "Software\\Brevikon", "StatSaveFormat"), 1);
  // The rewritten store loads without a further report, so the count stays at the earlier one.
  EXPECT_EQ(Lines(errors.str()), 1);
}

// Each damaged store is kept under a name of its own; a store whose copy cannot be made (the disk
// full) is not replaced at all.
TEST_F(PortableRegistryTest, DamagedStoresAreKeptOneByOneAndNeverLost) {
  fs::create_directories(Folder());
  const std::string first = "rinkwarden-registry 1\n[nonsense";
  const std::string second = "not a store at all";
  WriteText(File(), first);
  {
    PortableRegistry reg(Folder(), kMachine, errors);
    ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 1));
    // Compared as paths, so a '/' or '\' separator inside DamagedCopy makes no difference.
    EXPECT_EQ(fs::path(reg.DamagedCopy()), fs::path(File().string() + ".damaged"));  // either separator
  }
  WriteText(File(), second);
  {
    PortableRegistry reg(Folder(), kMachine, errors);
    ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 2));
  }
  EXPECT_EQ(ReadText(fs::path(File().string() + ".damaged")), first);
  EXPECT_EQ(ReadText(fs::path(File().string() + ".damaged.2")), second);

  const std::string large = "rinkwarden-registry 1\n[" + std::string(8000, 'x');
  WriteText(File(), large);
  PortableRegistry reg(Folder(), kMachine, errors);
  {
    test::ScopedWriteFailure full(File());
    // The test cannot go on unless the write failure could be set up.
    ASSERT_TRUE(full.active());
    // The damaged copy cannot be written, so the write reports false. The store stays as it was,
    // no ".damaged.3" appears, and the reason is reported.
    EXPECT_FALSE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 3));
  }
  EXPECT_EQ(ReadText(File()), large);
  EXPECT_FALSE(fs::exists(File().string() + ".damaged.3"));
  EXPECT_NE(errors.str().find("cannot keep a copy of the damaged settings store"), std::string::npos)
      << errors.str();
  // The store still counts as damaged after the failed write, so this write first makes the
  // ".damaged.3" copy it could not make before.
  ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 3));  // room again
  EXPECT_EQ(ReadText(fs::path(File().string() + ".damaged.3")), large);
}

// A store kept as a symbolic link (among other dotfiles) stays a link; its target is rewritten.
TEST_F(PortableRegistryTest, AStoreThatIsALinkStaysALink) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  fs::create_directories(Folder());
  fs::create_directories(dir.path() / "dotfiles");
  const fs::path target = dir.path() / "dotfiles" / "rinkwarden.txt";
  // The link's relative target resolves against the cfg folder and points into dotfiles.
  fs::create_symlink("../dotfiles/rinkwarden.txt", File());
  {
    PortableRegistry reg(Folder(), kMachine, errors);
    ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 2));
  }
  // The write goes through the link to its target rather than putting a regular file in its place.
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_NE(ReadText(target).find("\"StatSaveFormat\"=integer:2"), std::string::npos);
  PortableRegistry again(Folder(), kMachine, errors);
  EXPECT_EQ(ReadRegInteger(again, "HCU", "Software\\Brevikon", "StatSaveFormat"), 2);
  EXPECT_EQ(errors.str(), "");
#endif
}

TEST_F(PortableRegistryTest, ParserRefusesDamagedTexts) {
  const std::string head = "rinkwarden-registry 1\n";
  const std::string key = "[HKEY_CURRENT_USER\\K]\n";
  // Each of these texts must be refused as a whole, with no partial result.
  const std::string cases[] = {
      "",                                         // no header
      "[HKEY_CURRENT_USER\\K]\n",                 // no header
      head + "\"a\"=integer:1\n",                 // value before any key
      head + "[HKEY_NOWHERE\\K]\n",               // unknown root
      head + "[HKEY_CURRENT_USER\\K\n",           // unclosed key
      head + key + "\"a\"=integer:2147483648\n",  // beyond 32 bits
      head + key + "\"a\"=integer:1x\n",          // not a number
      head + key + "\"a\"=binary:00\n",           // unknown type
      head + key + "\"a\"=string:\"x%G1\"\n",     // bad escape
      head + key + "\"a\"=string:\"x%4\"\n",      // cut escape
      head + key + "\"a\"=string:\"x\"y\"\n",     // text after the closing quote
      head + key + "\"a\"=string:\"x\ty\"\n",     // raw control byte
      head + key + "a=integer:1\n",               // unquoted name
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(PortableRegistry::Parse(text).has_value());
  }
  // A "#" comment line, CR LF line endings, a blank line and indentation before the key line are
  // all accepted.
  const auto ok = PortableRegistry::Parse("# note\r\n" + head + "\r\n  " + key + "\"a\"=integer:7\r\n");
  ASSERT_TRUE(ok.has_value());
  ASSERT_EQ(ok->size(), 1u);
  EXPECT_EQ((*ok)[0].values.at(0).value, RegValue::Integer(7));
}

TEST_F(PortableRegistryTest, RepeatedKeysAndValuesMergeInLinearTime) {
  // "K" and "k" under the current user are one key, because key paths ignore case. The local
  // machine's "K" stays a separate key, which gives 2 keys. The later "A" replaces "a".
  const auto merged = PortableRegistry::Parse(
      "rinkwarden-registry 1\n[HKEY_CURRENT_USER\\K]\n\"a\"=integer:1\n[HKEY_LOCAL_MACHINE\\K]\n"
      "\"a\"=integer:5\n[HKEY_CURRENT_USER\\k]\n\"A\"=integer:2\n\"b\"=integer:3\n");
  ASSERT_TRUE(merged.has_value());
  ASSERT_EQ(merged->size(), 2u);
  const auto& k = (*merged)[0];
  // The merged key keeps the spelling of its first appearance, and the value keeps both its first
  // name "a" and its position.
  EXPECT_EQ(k.path, "K");
  ASSERT_EQ(k.values.size(), 2u);
  EXPECT_EQ(k.values[0].name, "a");
  EXPECT_EQ(k.values[0].value, RegValue::Integer(2));
  EXPECT_EQ((*merged)[1].values.at(0).value, RegValue::Integer(5));

  // A store of the largest size read, with distinct keys and values: comparing each name with
  // every earlier one took about a minute here.
  std::string big = "rinkwarden-registry 1\n[HKEY_CURRENT_USER\\Wide]\n";
  // keys starts at 1 to count "Wide". Both counters are incremented after each line is added, so
  // they end as the number of keys and values written.
  std::size_t values = 0, keys = 1;
  while (big.size() < kMaxPortableStoreSize / 2) big += "\"v" + std::to_string(values++) + "\"=integer:1\n";
  while (big.size() < kMaxPortableStoreSize - 64)
    big += "[HKEY_CURRENT_USER\\Key" + std::to_string(keys++) + "]\n";
  const auto loaded = PortableRegistry::Parse(big);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->size(), keys);
  EXPECT_EQ((*loaded)[0].values.size(), values);
}

TEST_F(PortableRegistryTest, AnswersMachineValuesUnlessTheFileHoldsItsOwn) {
  PortableRegistry reg(Folder(), kMachine, errors);
  // The Winlogon key opens even though no file exists, because it is answered from the machine
  // values.
  EXPECT_TRUE(reg.OpenKey(RootKey::LocalMachine, kWinlogonKey, false));
  EXPECT_EQ(ReadRegString(reg, "HLM", kWinlogonKey, "DefaultUserName"), "jdoe");
  EXPECT_EQ(ReadRegString(reg, "HCU", kShellFoldersKey, "Personal"), "/home/jdoe/Documents");
  // Only a write creates the file.
  EXPECT_FALSE(fs::exists(File()));  // answering machine values writes nothing

  // A write to the Shell Folders key, spelled in lower case, puts the file's own Personal value
  // ahead of the machine value. Winlogon, which has no stored value, still comes from the machine.
  ASSERT_TRUE(WriteRegString(reg, "HCU",
                             "software\\microsoft\\windows\\currentversion\\explorer\\shell folders",
                             "Personal", "D:\\Docs"));
  EXPECT_EQ(ReadRegString(reg, "HCU", kShellFoldersKey, "Personal"), "D:\\Docs");
  EXPECT_EQ(ReadRegString(reg, "HLM", kWinlogonKey, "DefaultUserName"), "jdoe");
}

TEST_F(PortableRegistryTest, UnwritableFolderMakesWritesFail) {
  // A regular file takes the place of the cfg folder, so the store can never create its folder.
  WriteText(dir.path() / "cfg", "a file where the folder should be");
  PortableRegistry reg(Folder(), kMachine, errors);
  EXPECT_FALSE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 1));
  // The failed write leaves nothing behind, so the read gives 0.
  EXPECT_EQ(ReadRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat"), 0);
  // Machine values do not depend on the folder and are still answered.
  EXPECT_EQ(ReadRegString(reg, "HLM", kWinlogonKey, "DefaultUserName"), "jdoe");

  // Without a configuration folder (no HOME) nothing is written anywhere, not even here.
  PortableRegistry nowhere("", kMachine, errors);
  // With an empty folder, the write fails. The store file's bare name is checked relative to the
  // working directory to show that nothing landed there either.
  EXPECT_FALSE(WriteRegInteger(nowhere, "HCU", "Software\\Brevikon", "StatSaveFormat", 1));
  EXPECT_FALSE(fs::exists(kPortableStoreFileName));
  EXPECT_EQ(ReadRegString(nowhere, "HCU", kShellFoldersKey, "Personal"), "/home/jdoe/Documents");
}

}  // namespace
}  // namespace rw
