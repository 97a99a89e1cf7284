/*
 * Builds a date's English wording by joining the month, the day with its ordinal ending and the
 * year, with the weekday put in front for the full line.
 */
#include "daily/date_line.h"

#include <array>

#include "common/calendar.h"

namespace tally {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December "};

// The ending carries the comma and space before the year, so 22 gives "nd, " through its last
// digit 2.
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
  return std::string(WeekdayName(Weekday(today))) + ", " + DateInWords(today);
}

std::string DateInWords(const platform::LocalTime& date) {
  // The month must be 1 to 12, as the index is unchecked: 12 reads entry 11, "December ", whose
  // own space parts it from the day.
  std::string words = kMonths[date.month - 1];
  words += std::to_string(date.day);
  words += Ordinal(date.day);
  words += std::to_string(date.year);
  return words;
}

std::string_view WeekdayName(int weekday) {
  // Unchecked too: the caller keeps the number within 0 to 6.
  return kWeekdays[static_cast<std::size_t>(weekday)];
}

}  // namespace tally
