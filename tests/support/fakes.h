#pragma once
// Recording fakes of the core's outside-world interfaces, for tests.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/outside.h"

namespace rw::test {

class FakeClock : public IClock {
 public:
  explicit FakeClock(LocalDateTime t = {2007, 3, 5, 21, 14, 33, 0}) : now(t) {}
  LocalDateTime Now() override { return now; }
  LocalDateTime now;
};

struct ShownMessage {
  std::string text, caption;
  MessageIcon icon;
};

class FakeUi : public IUi {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
    messages.push_back({text, caption, icon});
  }
  void Beep() override { ++beeps; }
  void ShowPleaseWait() override {
    ++pleaseWaitShown;
    pleaseWaitVisible = true;
  }
  void HidePleaseWait() override { pleaseWaitVisible = false; }

  std::vector<ShownMessage> messages;
  int beeps = 0;
  int pleaseWaitShown = 0;
  bool pleaseWaitVisible = false;
};

class FakeShell : public IShell {
 public:
  bool Open(const std::string& target) override {
    opened.push_back(target);
    return opens;
  }
  std::vector<std::string> opened;
  bool opens = true;  // false: as a machine without a program for the link
};

// "." as decimal separator; the plain locale's dates and times, the hour without a leading zero.
class FakeLocale : public ILocale {
 public:
  char DecimalSeparator() override { return separator; }
  std::string FormatDateTime(const LocalDateTime& t) override;
  char separator = '.';
};

// The file and folder pickers, answering from a queue: NextAnswer("C:\\x.log") or
// NextAnswer(std::nullopt) (the user cancels); with the queue empty the user cancels. Records
// what was asked.
class FakeDialogs : public IDialogs {
 public:
  void NextAnswer(std::optional<std::string> answer) { answers.push_back(std::move(answer)); }
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override {
    openRequests.push_back(request);
    return Take();
  }
  std::optional<std::string> PickFolder(const std::string& title) override {
    folderTitles.push_back(title);
    return Take();
  }
  std::deque<std::optional<std::string>> answers;
  std::vector<OpenFileRequest> openRequests;
  std::vector<std::string> folderTitles;

 private:
  std::optional<std::string> Take() {
    if (answers.empty()) return std::nullopt;
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace rw::test
