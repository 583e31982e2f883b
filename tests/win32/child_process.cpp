/*
 * Runs a program as a Windows child process, its output and errors optionally in one file, and
 * waits for it or ends it; also builds quoted command lines for the test programs and polls for
 * the game window by class and title.
 */
#include "child_process.h"

#include <vector>

namespace rw::test {

ChildProcess::ChildProcess(const std::string& commandLine, const std::wstring& outputFile) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  HANDLE out = INVALID_HANDLE_VALUE;
  if (!outputFile.empty()) {
    // Inheritable, so the child can write to the file; CreateProcessA inherits handles only when
    // the file opened.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    out = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      si.hStdOutput = out;
      si.hStdError = out;
    }
  }
  // CreateProcessA may modify the command line, so it gets a writable, null-terminated copy.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, out != INVALID_HANDLE_VALUE, 0, nullptr,
                      nullptr, &si, &info_)) {
    // A failed start leaves zero handles, which Wait, Kill and the destructor treat as no process.
    info_ = {};
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
}

ChildProcess::~ChildProcess() {
  Kill();
  if (info_.hThread) CloseHandle(info_.hThread);
  if (info_.hProcess) CloseHandle(info_.hProcess);
}

int ChildProcess::Wait(DWORD ms) {
  if (!info_.hProcess || WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

void ChildProcess::Kill() {
  if (info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 5000);
  }
}

std::string WindowsPath(std::string path) {
  // Under Wine, Z: maps the host's root: /tmp/a/b.exe becomes Z:\tmp\a\b.exe.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string FakeGameCommand(const std::string& args) {
  return "\"" + WindowsPath(RW_FAKE_GAME) + "\" " + args;
}

std::string CliCommand(const std::string& args) {
  return "\"" + WindowsPath(RW_CLI) + "\" " + args;
}

namespace {
bool WaitForWindow(bool present, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if ((FindWindowA("WINCLASS1", "NHL07") != nullptr) == present) return true;
    if (GetTickCount() - start > ms) return false;
    Sleep(50);
  }
}
}  // namespace

bool WaitForGameWindow(DWORD ms) {
  return WaitForWindow(true, ms);
}
bool WaitForNoGameWindow(DWORD ms) {
  return WaitForWindow(false, ms);
}

}  // namespace rw::test
