/*
 * Finds the game under Wine, either by an X11 window title and its _NET_WM_PID or by a /proc
 * process name, and checks that the owner is a Wine process. Each of WindowExists, OpenProcess,
 * GamePid, GamePrefix and ExecutablePath runs FindGame again, so every answer follows the game as
 * it starts and exits. The X11 helper opens the display at most once per link and keeps it for the
 * link's lifetime. An injected listWindows replaces the helper. OpenProcess probes one byte before
 * it hands out a WineProcess, and records in accessProblem_ why the kernel refused.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/ascii.h"
#include "platform/wine_game_link.h"
#include "platform/wine_prefix.h"

namespace rw {
namespace {

// Bounds for what we take from /proc and the X server: the files are small, but nothing here
// trusts another process to keep them so.
constexpr std::size_t kMaxProcFile = 1 << 20;
// Caps the /proc directory entries FindGame walks.
constexpr std::size_t kMaxProcEntries = 1 << 20;
// Caps the windows List collects, counting top-level windows and their children together.
constexpr std::size_t kMaxWindows = 1 << 14;
// OpenProcess probes this address, and ExecutablePath looks for the "00400000-" line of
// /proc/PID/maps.
constexpr std::uint32_t kImageBase = 0x400000;  // where a Windows executable's headers are mapped
// FindGame cuts gameExe to this length, so "nhl2007.exe" (11 characters) compares whole, and a
// 20-character name compares on its first 15.
constexpr std::size_t kCommLength = 15;         // the kernel keeps this much of a process name

// Reads in 4096-byte chunks and stops once the text reaches kMaxProcFile, so the result can pass
// it by less than one chunk. An unreadable path gives an empty string.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buf[4096];
  while (in && text.size() < kMaxProcFile) {
    in.read(buf, sizeof buf);
    // gcount also counts the short last chunk, because read sets failbit at end of file and the
    // loop then ends.
    text.append(buf, static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

std::string ReadProcFile(int pid, const char* name) {
  return ReadSmallFile("/proc/" + std::to_string(pid) + "/" + name);
}

// Accepts only the drive form "C:\..."; "C:", "C:foo" and "\\server\share" fail.
bool IsWindowsFullPath(std::string_view p) {
  return p.size() >= 3 && IsAsciiLetter(p[0]) && p[1] == ':' && p[2] == '\\';
}

// Returning 0 lets Xlib go on, where its default handler would end the program on an error such as
// a window vanishing.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}  // a window may vanish between calls

// Reads the game's memory at the game's own 32-bit addresses, because Wine maps the Windows
// program into the Linux process.
class WineProcess : public IGameProcess {
 public:
  explicit WineProcess(int pid) : pid_(pid) {}
  std::size_t Read(std::uint32_t address, std::span<std::uint8_t> out) override {
    // An empty span returns 0 without a system call.
    if (out.empty()) return 0;
    iovec local{out.data(), out.size()};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), out.size()};
    // Returns the byte count the kernel reports; any error, such as the game having exited, gives
    // 0.
    const ssize_t n = process_vm_readv(pid_, &local, 1, &remote, 1, 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

 private:
  int pid_;
};

}  // namespace

// Holds the display connection and its interned atoms. `tried` keeps a missing display from being
// retried on every look-up.
struct WineGameLink::X11 {
  Display* display = nullptr;
  bool tried = false;
  Atom netWmPid = None, netWmName = None, utf8String = None;

  ~X11() {
    if (display) XCloseDisplay(display);
  }

  bool Open() {
    // Later calls repeat the first attempt's outcome.
    if (tried) return display != nullptr;
    tried = true;
    const char* name = std::getenv("DISPLAY");
    // Without $DISPLAY there is no display, and FindGame searches /proc instead.
    if (!name || !*name) return false;
    display = XOpenDisplay(name);
    if (!display) return false;
    XSetErrorHandler(IgnoreXErrors);
    // Interned once per connection; False creates an atom when the server lacks it.
    netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
    return true;
  }

  // Prefers the UTF-8 _NET_WM_NAME and falls back to the legacy WM_NAME when that is empty.
  std::string Title(Window w) {
    std::string title;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so 1024 asks for at most 4096 bytes. The format check keeps
    // only byte data.
    if (XGetWindowProperty(display, w, netWmName, 0, 1024, False, utf8String, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
      title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    if (title.empty()) {
      char* name = nullptr;
      if (XFetchName(display, w, &name) && name) title = name;
      if (name) XFree(name);
    }
    return title;
  }

  std::optional<int> Pid(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<int> pid;
    if (XGetWindowProperty(display, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1) {
      long value = 0;
      // Xlib hands format-32 data as C longs (8 bytes on 64-bit Linux), hence a copy of
      // sizeof(long).
      std::memcpy(&value, data, sizeof value);  // 32-bit properties come as longs
      // Zero or negative values leave the pid unset, and List turns that into 0.
      if (value > 0) pid = static_cast<int>(value);
    }
    if (data) XFree(data);
    return pid;
  }

  // Top-level windows and, under a window manager's frames, their children: the game's
  // window is one of these. nullopt when there is no display.
  std::optional<std::vector<DisplayWindow>> List() {
    if (!Open()) return std::nullopt;
    std::vector<Window> windows;
    // Appends the children of `parent` until kMaxWindows windows are held in all.
    auto children = [&](Window parent) {
      Window root = 0, up = 0;
      Window* list = nullptr;
      unsigned int n = 0;
      if (XQueryTree(display, parent, &root, &up, &list, &n) && list) {
        for (unsigned int i = 0; i < n && windows.size() < kMaxWindows; ++i) windows.push_back(list[i]);
      }
      if (list) XFree(list);
    };
    children(DefaultRootWindow(display));
    // The count is fixed before the loop, so only one level below the top is visited. Children
    // appended inside the loop are not walked again.
    const std::size_t topLevel = windows.size();
    for (std::size_t i = 0; i < topLevel; ++i) children(windows[i]);
    std::vector<DisplayWindow> shown;
    shown.reserve(windows.size());
    // Windows without a pid get 0, which FindGame skips.
    for (Window w : windows) shown.push_back({Title(w), Pid(w).value_or(0)});
    return shown;
  }
};

bool IsWineProcess(int pid) {
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  // readlink writes no terminating NUL, so `n` gives the length.
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n > 0) {
    const std::string exe(target, static_cast<std::size_t>(n));
    // When there is no '/', npos + 1 wraps to 0 and the whole string is kept. For example,
    // "/usr/bin/wine64-preloader" gives "wine64-preloader", which starts with "wine".
    const std::string base = exe.substr(exe.find_last_of('/') + 1);
    if (base.rfind("wine", 0) == 0) return true;
  }
  // Another user's process hides its executable; Wine names its processes after the Windows
  // executable.
  std::string comm = ReadProcFile(pid, "comm");
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
  const std::string lower = LowerAscii(comm);
  // "NHL2007.EXE\n" is trimmed and lowered to "nhl2007.exe", which passes. A name of just ".exe"
  // fails the length test.
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0;
}

// Allocates the X11 helper without connecting; the first look-up opens it.
WineGameLink::WineGameLink(WineGameLinkOptions options)
    : options_(std::move(options)), x11_(std::make_unique<X11>()) {}

WineGameLink::~WineGameLink() = default;

std::optional<int> WineGameLink::FindGame(std::string_view title) {
  if (options_.useX11) {
    // A display list, injected or from the X server, settles the search: when no window matches,
    // the result is nullopt and /proc is not searched. Only a missing display falls through.
    if (auto windows = options_.listWindows ? options_.listWindows() : x11_->List()) {
      for (const DisplayWindow& w : *windows) {
        // The first match in list order wins. The cheap tests run before IsWineProcess reads
        // /proc.
        if (w.pid > 0 && EqualsIgnoringAsciiCase(w.title, title) && IsWineProcess(w.pid)) return w.pid;
      }
      return std::nullopt;
    }
  }
  // No display: the Wine process named after the game's executable.
  const std::string wanted = LowerAscii(options_.gameExe).substr(0, kCommLength);
  // An empty gameExe disables the process-name search.
  if (wanted.empty()) return std::nullopt;
  DIR* proc = opendir("/proc");
  if (!proc) return std::nullopt;
  std::optional<int> found;
  std::size_t seen = 0;
  while (const dirent* entry = readdir(proc)) {
    if (++seen > kMaxProcEntries) break;
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Entries that are not whole positive numbers, such as "self" (strtol stops at 's'), are
    // skipped.
    if (!end || *end != '\0' || pid <= 0) continue;
    std::string comm = ReadProcFile(static_cast<int>(pid), "comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
    // The first match in readdir order wins.
    if (LowerAscii(comm) == wanted && IsWineProcess(static_cast<int>(pid))) {
      found = static_cast<int>(pid);
      break;
    }
  }
  // Closed on both the break and the end of the listing.
  closedir(proc);
  return found;
}

bool WineGameLink::WindowExists(std::string_view windowClass, std::string_view title) {
  (void)windowClass;  // X11 shows Wine's windows under the executable's name, not the class
  return FindGame(title).has_value();
}

std::unique_ptr<IGameProcess> WineGameLink::OpenProcess() {
  const auto pid = FindGame(kGameWindowTitle);
  if (!pid) return nullptr;
  // One byte of the executable's headers tells whether the kernel lets us read at all.
  std::uint8_t probe = 0;
  iovec local{&probe, 1};
  iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(kImageBase)), 1};
  // EFAULT means the kernel allowed the read and only the address is unmapped, so access is
  // accepted. Any other error returns nullptr.
  if (process_vm_readv(*pid, &local, 1, &remote, 1, 0) < 0 && errno != EFAULT) {
    // Saved before the file reads below can overwrite errno.
    const int error = errno;
    if (error == EPERM || error == EACCES) {
      // Adds the Yama setting to the message when the file exists; otherwise that part is left
      // out.
      std::string scope = ReadSmallFile("/proc/sys/kernel/yama/ptrace_scope");
      while (!scope.empty() && (scope.back() == '\n')) scope.pop_back();
      accessProblem_ = "the game runs (process " + std::to_string(*pid) +
                       ") but the system does not let Rinkwarden read its memory (" + std::strerror(error) +
                       (scope.empty() ? std::string() : ", kernel.yama.ptrace_scope = " + scope) +
                       "). Run Rinkwarden as the user who runs the game, start the game from a shell that "
                       "Rinkwarden started, or allow it once with: sudo setcap cap_sys_ptrace=ep "
                       "\"$(command -v rinkwarden-cli)\"";
    }
    // Errors other than EPERM or EACCES, such as the game having exited, leave accessProblem_ as
    // it was.
    return nullptr;
  }
  // The message is cleared only when access succeeds.
  accessProblem_.clear();
  return std::make_unique<WineProcess>(*pid);
}

std::optional<int> WineGameLink::GamePid() {
  return FindGame(kGameWindowTitle);
}

std::string WineGameLink::GamePrefix() {
  const auto pid = FindGame(kGameWindowTitle);
  if (!pid) return {};
  const std::string environ = ReadProcFile(*pid, "environ");
  // The environment is a run of NUL-separated "NAME=value" entries.
  for (std::size_t start = 0; start < environ.size();) {
    std::size_t end = environ.find('\0', start);
    if (end == std::string::npos) end = environ.size();
    const std::string_view var(environ.data() + start, end - start);
    // "WINEPREFIX=" is 11 characters. An empty value is passed over and the search goes on.
    if (var.rfind("WINEPREFIX=", 0) == 0 && var.size() > 11) return std::string(var.substr(11));
    start = end + 1;
  }
  struct stat st {};
  const std::string dir = "/proc/" + std::to_string(*pid);
  // The /proc/PID folder belongs to the process's user, whose home then gives ~/.wine. That folder
  // is not checked here.
  if (stat(dir.c_str(), &st) == 0) {
    if (const passwd* pw = getpwuid(st.st_uid); pw && pw->pw_dir) return std::string(pw->pw_dir) + "/.wine";
  }
  return {};
}

std::optional<std::string> WineGameLink::ExecutablePath() {
  const auto pid = FindGame(kGameWindowTitle);
  if (!pid) return std::nullopt;
  // Wine starts the command line with the executable's Windows path, as the program sees it.
  const std::string cmdline = ReadProcFile(*pid, "cmdline");
  // Takes the first argument; without a NUL the whole text is used.
  std::string first = cmdline.substr(0, cmdline.find('\0'));
  while (!first.empty() && first.back() == ' ') first.pop_back();
  if (IsWindowsFullPath(first)) return first;
  // Else the file mapped at the image base, seen through the prefix's drives.
  const std::string maps = ReadProcFile(*pid, "maps");
  for (std::size_t start = 0; start < maps.size();) {
    std::size_t end = maps.find('\n', start);
    if (end == std::string::npos) end = maps.size();
    const std::string_view line(maps.data() + start, end - start);
    start = end + 1;
    // The mapping at kImageBase is the executable. Its path starts at the line's first '/'.
    if (line.rfind("00400000-", 0) != 0) continue;
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    // Returns on the first such line even when the translation gives nullopt. GamePrefix runs its
    // own look-up.
    return WindowsPathInPrefix(line.substr(slash), GamePrefix());
  }
  return std::nullopt;
}

std::string FindWinePrefix(WineGameLink& link) {
  std::string prefix = link.GamePrefix();
  if (prefix.empty()) {
    if (const char* env = std::getenv("WINEPREFIX"); env && *env) {
      prefix = env;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
      prefix = std::string(home) + "/.wine";
    }
  }
  struct stat st {};
  // A prefix counts only when system.reg exists; otherwise the result is empty.
  if (prefix.empty() || stat((prefix + "/system.reg").c_str(), &st) != 0) return {};
  return prefix;
}

}  // namespace rw
