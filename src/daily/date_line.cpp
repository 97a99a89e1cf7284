#include "daily/date_line.h"

#include <array>

namespace tally {

namespace {

constexpr std::array<const char*, 7> kWeekdays = {
    "Sunday, ", "Monday, ", "Tuesday, ", "Wednesday, ", "Thursday, ", "Friday, ", "Saturday, "};
constexpr std::array<const char*, 12> kMonths = {
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December "};

// 0 = Sunday, by the Gregorian calendar (Sakamoto's method); the date alone decides it.
int WeekdayIndex(int year, int month, int day) {
  static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + day) % 7;
}

const char* Ordinal(int day) {
  // 11th, 12th and 13th, as English writes them, though their last digits are 1, 2 and 3.
  if (day % 100 >= 11 && day % 100 <= 13) return "th, ";
  switch (day % 10) {
    case 1: return "st, ";
    case 2: return "nd, ";
    case 3: return "rd, ";
    default: return "th, ";
  }
}

}  // namespace

std::string BuildDateLine(const platform::LocalTime& today) {
  std::string line = kWeekdays[WeekdayIndex(today.year, today.month, today.day)];
  line += kMonths[today.month - 1];
  line += std::to_string(today.day);
  line += Ordinal(today.day);
  line += std::to_string(today.year);
  return line;
}

}  // namespace tally
