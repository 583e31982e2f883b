#pragma once
// Programs the Windows tests start as separate processes: the fake game and the CLI.

#include <windows.h>

#include <string>

namespace rw::test {

// A process started from a command line; killed (if still running) and closed when destroyed.
class ChildProcess {
 public:
  // `outputFile` (a native path, may be empty) receives the process's standard output and error.
  explicit ChildProcess(const std::string& commandLine, const std::wstring& outputFile = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return info_.hProcess != nullptr; }
  // Waits up to `ms`; the exit code, or -1 when it is still running after that.
  int Wait(DWORD ms);
  void Kill();

 private:
  PROCESS_INFORMATION info_{};
};

// The command line that starts the fake game (or the CLI) built beside the tests, with `args`.
std::string FakeGameCommand(const std::string& args);
std::string CliCommand(const std::string& args);
// A Windows form of a path the build gave ("/work/x" under Wine is "Z:\work\x").
std::string WindowsPath(std::string path);

// Waits until the game window exists (true) or `ms` have passed (false); likewise until it is gone.
bool WaitForGameWindow(DWORD ms);
bool WaitForNoGameWindow(DWORD ms);

}  // namespace rw::test
