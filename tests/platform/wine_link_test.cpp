// The game under Wine, followed natively: a stand-in process plays the game's part as Wine shows
// it to the kernel (its name, its command line, its environment, the executable mapped at the
// image base, game data at a known address), and the link finds it, reads it and names its
// executable; the host takes the user's values from the stand-in's prefix.
#ifndef _WIN32

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/paths.h"
#include "common/registry_keys.h"
#include "platform/host.h"
#include "platform/wine_game_link.h"
#include "shell/registry.h"
#include "support/env.h"
#include "support/fakes.h"

extern char** environ;

namespace rw {
namespace {

namespace fs = std::filesystem;

constexpr std::uintptr_t kImageBase = 0x400000;
constexpr std::uintptr_t kDataAddress = 0x00810000;
constexpr std::size_t kPage = 4096;

std::uint8_t DataByte(std::size_t k) {
  return static_cast<std::uint8_t>(k * 7 + 3);
}

// The stand-in's side: started as this very binary with RW_STAND_IN_COMM set, it runs before
// main and never reaches the tests. It says "ready" once its memory is in place and lives
// until its standard input closes.
[[noreturn]] void RunStandIn(const char* comm) {
  prctl(PR_SET_NAME, comm, 0, 0, 0);
  if (const char* image = std::getenv("RW_STAND_IN_IMAGE"); image && *image) {
    const int fd = open(image, O_RDONLY);
    if (fd < 0 || mmap(reinterpret_cast<void*>(kImageBase), kPage, PROT_READ,
                       MAP_PRIVATE | MAP_FIXED_NOREPLACE, fd, 0) == MAP_FAILED)
      _exit(3);
    close(fd);
  }
  void* data = mmap(reinterpret_cast<void*>(kDataAddress), kPage, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (data == MAP_FAILED) _exit(4);
  for (std::size_t k = 0; k < kPage; ++k) static_cast<std::uint8_t*>(data)[k] = DataByte(k);
  if (const char* u = std::getenv("RW_STAND_IN_UNDUMPABLE"); u && *u == '1')
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  if (write(1, "ready\n", 6) != 6) _exit(5);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  _exit(0);
}

[[maybe_unused]] const bool kIsStandIn = [] {
  if (const char* comm = std::getenv("RW_STAND_IN_COMM")) RunStandIn(comm);
  return false;
}();

struct StandInSetup {
  std::string comm;         // the process name (the kernel keeps 15 characters)
  std::string argv0;        // the command line's first argument
  std::string prefix;       // WINEPREFIX of the stand-in; empty: none
  std::string image;        // a file mapped at the image base; empty: nothing there
  bool undumpable = false;  // the kernel refuses others to read it
  std::string
      program;  // a copy of this binary to run (its name is the process's executable); empty: this one
};

class StandIn {
 public:
  explicit StandIn(const StandInSetup& setup) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      if (v.rfind("RW_STAND_IN_", 0) != 0 && v.rfind("WINEPREFIX=", 0) != 0) env.emplace_back(v);
    }
    env.push_back("RW_STAND_IN_COMM=" + setup.comm);
    env.push_back("RW_STAND_IN_IMAGE=" + setup.image);
    env.push_back(std::string("RW_STAND_IN_UNDUMPABLE=") + (setup.undumpable ? "1" : "0"));
    if (!setup.prefix.empty()) env.push_back("WINEPREFIX=" + setup.prefix);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argv0 = setup.argv0;
    char* argv[] = {argv0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string program = setup.program.empty() ? std::string("/proc/self/exe") : setup.program;
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    if (rc != 0) throw std::runtime_error("posix_spawn: " + std::string(std::strerror(rc)));
    pollfd p{out[0], POLLIN, 0};
    char buf[8] = {};
    const bool ready = poll(&p, 1, 20000) == 1 && read(out[0], buf, 6) == 6 && std::string(buf) == "ready\n";
    close(out[0]);
    if (!ready) {
      Stop();
      throw std::runtime_error("the stand-in game did not start");
    }
  }
  ~StandIn() { Stop(); }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  int pid() const { return pid_; }

 private:
  void Stop() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    pid_ = 0;
  }
  pid_t pid_ = 0;
  int toChild_ = -1;
};

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A Wine prefix: the registry files, drive_c (and drive_c2 for D:, a folder whose name extends
// C:'s; drive_c3, behind no drive), and the game's executable in each.
struct Prefix {
  fs::path root;
  Prefix(const fs::path& at, const std::string& systemValues, const std::string& userValues) : root(at) {
    WriteText(root / "system.reg",
              "WINE REGISTRY Version 2\n#arch=win32\n"
              "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\Winlogon] 1\n" +
                  systemValues);
    WriteText(root / "user.reg",
              "WINE REGISTRY Version 2\n[Control Panel\\\\International] 1\n" + userValues);
    WriteText(root / "drive_c" / "Games" / "NHL 07" / "nhl2007.exe", "MZ" + std::string(kPage, 'c'));
    WriteText(root / "drive_c2" / "Game" / "nhl2007.exe", "MZ" + std::string(kPage, 'd'));
    WriteText(root / "drive_c3" / "nhl2007.exe", "MZ" + std::string(kPage, 'x'));  // behind no drive
    fs::create_directories(root / "dosdevices");
    fs::create_directory_symlink("../drive_c", root / "dosdevices" / "c:");
    fs::create_directory_symlink("../drive_c2", root / "dosdevices" / "d:");
  }
  std::string str() const { return root.string(); }
};

// A name for a stand-in that no other test's stand-in has.
std::string UniqueComm(const char* tag) {
  return std::string("rw") + tag + std::to_string(getpid() % 100000) + ".exe";
}

std::vector<std::uint8_t> Read(IGameProcess& p, std::uintptr_t address, std::size_t n) {
  std::vector<std::uint8_t> out(n, 0xEE);
  out.resize(p.Read(static_cast<std::uint32_t>(address), out));
  return out;
}

std::vector<std::uint8_t> Expected(std::size_t from, std::size_t n) {
  std::vector<std::uint8_t> out;
  for (std::size_t k = from; k < from + n; ++k) out.push_back(DataByte(k));
  return out;
}

class WineLinkTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

// Without an X display the host's link looks for the game's executable by name (by default the
// game's own); the prefix's registry gives the user's name and decimal separator, or nothing
// where it has none, and its drives stand for the drive letters. (Only a prefix without a separator runs
// under the default name: another test of the host, perhaps running at the same time, may meet it and expects
// ".".)
TEST_F(WineLinkTest, HostFindsTheExecutableWithoutADisplayAndAsksItsPrefix) {
  test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/config");
  test::ScopedEnv data("XDG_DATA_HOME", dir.str() + "/data");
  const struct {
    const char* what;
    bool defaultName;
    std::string system, user;
    char decimal;
    std::string userName;
  } cases[] = {
      {"a fresh prefix, the default name", true, "", "\"sLanguage\"=\"ENU\"\n", '.', ""},
      {"a prefix with both values", false, "\"DefaultUserName\"=\"Jagr\"\n", "\"sDecimal\"=\",\"\n", ',',
       "Jagr"},
      {"a separator of two characters", false, "", "\"sDecimal\"=\",,\"\n", '.', ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Prefix prefix(dir.path() / ("prefix" + std::to_string(n++)), c.system, c.user);
    HostOptions options;
    if (!c.defaultName) options.gameExe = UniqueComm("h");
    StandIn game({c.defaultName ? "nhl2007.exe" : options.gameExe, "C:\\Games\\NHL 07\\nhl2007.exe",
                  prefix.str(), "", false, ""});
    Host host = MakeHost(options);
    ASSERT_NE(host.link, nullptr);
    EXPECT_TRUE(host.link->WindowExists("WINCLASS1", "NHL07"));
    EXPECT_EQ(host.locale->DecimalSeparator(), c.decimal);
    EXPECT_EQ(ReadRegString(*host.registry, "HLM", kWinlogonKey, "DefaultUserName"), c.userName);
    auto process = host.link->OpenProcess();
    ASSERT_NE(process, nullptr) << host.link->OpenProblem();
    EXPECT_EQ(host.link->OpenProblem(), "");
    EXPECT_EQ(Read(*process, kDataAddress + 100, 16), Expected(100, 16));
    // A read that runs off the mapped page returns what lay before its end.
    EXPECT_EQ(Read(*process, kDataAddress + kPage - 8, 16), Expected(kPage - 8, 8));
    EXPECT_EQ(host.link->ExecutablePath(), "C:\\Games\\NHL 07\\nhl2007.exe");
    EXPECT_EQ(host.paths.ToHost("C:\\Games"), prefix.str() + "/dosdevices/c:/Games");
  }
}

// The window that stands for the game: titled "NHL07" in any letter case and owned by a Wine
// process; without a display, the process of the executable's name (its first 15 characters).
TEST_F(WineLinkTest, GameIsTheWineOwnedNhl07WindowOrTheNamedProcess) {
  const std::string comm = UniqueComm("w");
  StandIn game({comm, "C:\\nhl.exe", "", "", false, ""});
  // A name longer than the kernel keeps no longer ends in ".exe": such a process is known as
  // Wine's by its executable, Wine's loader.
  const std::string longName = "rwlong" + std::to_string(getpid() % 100000) + "-standin-name.exe";
  const fs::path loader = dir.path() / "wine-preloader";
  fs::copy_file("/proc/self/exe", loader);
  StandIn longGame({longName, "C:\\nhl.exe", "", "", false, loader.string()});
  using Windows = std::optional<std::vector<DisplayWindow>>;
  const struct {
    const char* what;
    Windows windows;
    std::string gameExe;
    std::optional<int> pid;
  } cases[] = {
      {"title in other case",
       Windows(std::vector<DisplayWindow>{{"NHL07 Launcher", game.pid()}, {"nhl07", game.pid()}}), "",
       game.pid()},
      {"owner not a Wine process", Windows(std::vector<DisplayWindow>{{"NHL07", static_cast<int>(getpid())}}),
       comm, std::nullopt},
      {"window without an owner", Windows(std::vector<DisplayWindow>{{"NHL07", 0}}), comm, std::nullopt},
      {"a display: the process name is not asked", Windows(std::vector<DisplayWindow>{}), comm, std::nullopt},
      {"no display: the process of that name", std::nullopt, comm, game.pid()},
      {"no display: a name one letter short", std::nullopt, comm.substr(1), std::nullopt},
      {"no display: a long name compares on 15 characters", std::nullopt, longName, longGame.pid()},
      {"no display: 14 characters are another name", std::nullopt, longName.substr(0, 14), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WineGameLinkOptions options;
    options.gameExe = c.gameExe;
    options.listWindows = [&] { return c.windows; };
    WineGameLink link(options);
    EXPECT_EQ(link.GamePid(), c.pid);
    EXPECT_EQ(link.WindowExists("WINCLASS1", "NHL07"), c.pid.has_value());
  }
}

// When Wine's command line does not start with a Windows path, the executable is the file
// mapped at the image base, named through the prefix's drives: the drive whose folder holds
// it, not one whose folder's name only begins the same way.
TEST_F(WineLinkTest, ExecutablePathFromTheMemoryMap) {
  const Prefix prefix(dir.path() / "prefix", "", "");
  const struct {
    std::string argv0;
    fs::path image;
    std::optional<std::string> path;
  } cases[] = {
      {"nhl2007.exe", prefix.root / "drive_c" / "Games" / "NHL 07" / "nhl2007.exe",
       "C:\\Games\\NHL 07\\nhl2007.exe"},
      {"nhl2007.exe", prefix.root / "drive_c2" / "Game" / "nhl2007.exe", "D:\\Game\\nhl2007.exe"},
      {"E:\\Other\\nhl2007.exe  ", prefix.root / "drive_c2" / "Game" / "nhl2007.exe",
       "E:\\Other\\nhl2007.exe"},
      {"nhl2007.exe", prefix.root / "drive_c3" / "nhl2007.exe", std::nullopt},  // no drive leads there
      {"nhl2007.exe", "", std::nullopt},                                        // nothing mapped there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image.string());
    StandIn game({UniqueComm("m"), c.argv0, prefix.str(), c.image.string(), false, ""});
    WineGameLinkOptions options;
    options.listWindows = [&] { return std::vector<DisplayWindow>{{"NHL07", game.pid()}}; };
    WineGameLink link(options);
    EXPECT_EQ(link.GamePrefix(), prefix.str());
    const std::string mappedBefore = ToHostPath("C:\\Games");
    EXPECT_EQ(link.ExecutablePath(), c.path);
    // Asking leaves the process's path map as it was.
    EXPECT_EQ(ToHostPath("C:\\Games"), mappedBefore);
    auto process = link.OpenProcess();
    ASSERT_NE(process, nullptr);
    if (!c.image.empty()) {
      EXPECT_EQ(Read(*process, kImageBase, 2), (std::vector<std::uint8_t>{'M', 'Z'}));
    }
  }
}

// The probe at the image base: a kernel that refuses the read is explained; nothing mapped there
// is no refusal. As root the refusal is met by a child process that gave up root first.
TEST_F(WineLinkTest, ReadRefusalIsExplainedAndAnUnmappedProbeIsNone) {
  {
    StandIn readable({UniqueComm("r"), "C:\\nhl.exe", "", "", false, ""});
    WineGameLinkOptions options;
    options.listWindows = [&] { return std::vector<DisplayWindow>{{"NHL07", readable.pid()}}; };
    WineGameLink link(options);
    auto process = link.OpenProcess();
    ASSERT_NE(process, nullptr) << link.OpenProblem();
    EXPECT_EQ(Read(*process, kDataAddress, 4), Expected(0, 4));
  }

  StandIn refused({UniqueComm("u"), "C:\\nhl.exe", "", "", true, ""});
  auto attempt = [&] {
    WineGameLinkOptions options;
    options.listWindows = [&] { return std::vector<DisplayWindow>{{"NHL07", refused.pid()}}; };
    WineGameLink link(options);
    const bool opened = link.OpenProcess() != nullptr;
    return (opened ? "opened" : "refused: ") + link.OpenProblem();
  };
  std::string outcome;
  if (geteuid() != 0) {
    outcome = attempt();
  } else {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      std::string text = "cannot give up root";
      if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) text = attempt();
      if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
      _exit(0);
    }
    close(fds[1]);
    char buf[1024];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      outcome.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
  }
  const std::string expected =
      "refused: the game runs (process " + std::to_string(refused.pid()) +
      ") but the system does not let Rinkwarden read its memory (Operation not permitted";
  EXPECT_EQ(outcome.rfind(expected, 0), 0u) << outcome;
  EXPECT_NE(outcome.find("sudo setcap cap_sys_ptrace=ep \"$(command -v rinkwarden-cli)\""), std::string::npos)
      << outcome;
}

}  // namespace
}  // namespace rw

#endif
