/*
 * Formats numbers and dates after the Windows user's default locale. It gives the decimal
 * separator, and a short date followed by the locale's time when the time of day is not exactly
 * midnight.
 */
#include <windows.h>

#include "platform/win32.h"

namespace rw {
namespace {

class Win32Locale : public ILocale {
 public:
  char DecimalSeparator() override {
    char buf[8] = {};
    // A return above 1 means at least one character plus the terminator; anything less falls back
    // to '.'.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) > 1) return buf[0];
    return '.';
  }

  std::string FormatDateTime(const LocalDateTime& t) override {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.millisecond);
    char date[128] = {};
    if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date) == 0) return {};
    std::string out = date;
    // Example: 2007-03-05 00:00:00.000 gives the short date alone; one second later the time
    // follows after a space.
    if (t.hour || t.minute || t.second || t.millisecond) {
      char time[128] = {};
      if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time) != 0) {
        out += ' ';
        out += time;
      }
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<ILocale> MakeWin32Locale() {
  return std::make_unique<Win32Locale>();
}

}  // namespace rw
