// Local date-times and OLE Automation dates, which logs store for when a game ended and when its
// log was written. Before 1899-12-30 the day part is negative while the fraction still counts
// forward from that day's midnight: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
#include "common/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace rw {

// How a failed comparison shows a date-time.
void PrintTo(const LocalDateTime& t, std::ostream* os) {
  *os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second
      << '.' << t.millisecond;
}

namespace {

std::string Show(const LocalDateTime& t) {
  return ::testing::PrintToString(t);
}

struct DateCase {
  LocalDateTime t;
  double ole;  // exact in binary: whole days, quarters and halves
};

// Dates both ways, exactly.
const DateCase kExact[] = {
    {{1899, 12, 30, 0, 0, 0}, 0.0},  // the epoch
    {{1899, 12, 30, 6, 0, 0}, 0.25},
    {{1899, 12, 31, 0, 0, 0}, 1.0},
    {{1900, 1, 1, 12, 0, 0}, 2.5},
    {{1900, 2, 28, 0, 0, 0}, 60.0},  // 1900 is no leap year: no 29 February between these
    {{1900, 3, 1, 0, 0, 0}, 61.0},
    {{2000, 2, 29, 18, 0, 0}, 36585.75},  // 2000 is one (divisible by 400)
    {{2000, 3, 1, 0, 0, 0}, 36586.0},
    {{2100, 3, 1, 0, 0, 0}, 73110.0},  // 2100 is not
    {{9999, 12, 31, 0, 0, 0}, 2958465.0},
    // Before the epoch: the sign belongs to the day, the fraction runs forward within it.
    {{1899, 12, 29, 0, 0, 0}, -1.0},
    {{1899, 12, 29, 6, 0, 0}, -1.25},
    {{1899, 12, 29, 18, 0, 0}, -1.75},
    {{1899, 12, 28, 12, 0, 0}, -2.5},
    {{1896, 2, 29, 6, 0, 0}, -1400.25},  // a leap day before the epoch
    {{1800, 1, 1, 0, 0, 0}, -36522.0},
    {{1600, 2, 29, 12, 0, 0}, -109512.5},
    {{1, 1, 1, 0, 0, 0}, -693593.0},
};

TEST(OleDate, ExactDatesBothWays) {
  for (const auto& c : kExact) {
    SCOPED_TRACE(Show(c.t));
    EXPECT_EQ(ToOleDate(c.t), c.ole);
    EXPECT_EQ(FromOleDate(c.ole), c.t);
    EXPECT_EQ(DaysSinceOleEpoch(c.t.year, c.t.month, c.t.day), static_cast<std::int64_t>(std::trunc(c.ole)));
  }
}

TEST(OleDate, RoundTripsToTheMillisecond) {
  const LocalDateTime times[] = {
      {2007, 3, 5, 21, 14, 33, 0},     {2007, 3, 5, 21, 14, 33, 1},     {2007, 3, 5, 23, 59, 59, 999},
      {2007, 3, 6, 0, 0, 0, 1},        {2004, 2, 29, 13, 7, 41, 500},   {2038, 1, 19, 3, 14, 8, 0},
      {1899, 12, 30, 0, 0, 0, 1},      {1899, 12, 30, 23, 59, 59, 999}, {1899, 12, 29, 0, 0, 0, 1},
      {1899, 12, 29, 23, 59, 59, 999}, {1899, 1, 1, 12, 34, 56, 789},   {1752, 9, 14, 8, 0, 0, 250},
      {1600, 2, 29, 23, 59, 59, 999},
  };
  for (const auto& t : times) {
    SCOPED_TRACE(Show(t));
    const double ole = ToOleDate(t);
    EXPECT_EQ(FromOleDate(ole), t);
    // The day part names the day whatever the sign; the fraction is the time of day.
    EXPECT_EQ(static_cast<std::int64_t>(std::trunc(ole)), DaysSinceOleEpoch(t.year, t.month, t.day));
    const double ms = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000.0 + t.millisecond;
    EXPECT_NEAR(std::fabs(ole - std::trunc(ole)) * 86'400'000.0, ms, 1e-3);
  }
}

TEST(OleDate, TimesThatRoundUpToMidnightMoveToTheNextDay) {
  // Less than half a millisecond before midnight is the next day's midnight, on either side of
  // the epoch. Before it that next day is the one nearer the epoch: the fraction counts forward.
  const double nearMs = 0.4 / 86'400'000.0;
  const struct {
    double ole;
    LocalDateTime t;
  } cases[] = {
      {39146.0 + (1.0 - nearMs), {2007, 3, 6, 0, 0, 0}}, {1.0 - nearMs, {1899, 12, 31, 0, 0, 0}},
      {-(1.0 - nearMs), {1899, 12, 31, 0, 0, 0}},   // day 0, late in the evening
      {-(2.0 - nearMs), {1899, 12, 30, 0, 0, 0}},   // 1899-12-29 late in the evening
      {-(1401.0 - nearMs), {1896, 3, 1, 0, 0, 0}},  // 1896-02-29 late in the evening
      {-(1.0 + nearMs), {1899, 12, 29, 0, 0, 0}},   // just after midnight stays on its day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.ole);
    EXPECT_EQ(FromOleDate(c.ole), c.t);
  }
}

TEST(OleDate, ValuesNoDateHasGiveTheEpoch) {
  const LocalDateTime epoch{};
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), 1e300, -1e300, 3.0e6 + 1}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(FromOleDate(v), epoch);
  }
}

TEST(FileTimeStamp, TwoDigitsEachWithTheCenturyDropped) {
  EXPECT_EQ(FileTimeStamp({2007, 3, 5, 21, 4, 3}), "05_03_07__21_04_03");
  EXPECT_EQ(FileTimeStamp({1899, 12, 29, 6, 0, 0}), "29_12_99__06_00_00");
  EXPECT_EQ(FileTimeStamp({2000, 1, 1, 0, 0, 0}), "01_01_00__00_00_00");
}

}  // namespace
}  // namespace rw
