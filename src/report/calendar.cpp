#include "report/calendar.h"

#include <cstdio>

#include "daily/date_line.h"
#include "daily/history.h"

namespace tally {

// The civil-from-days arithmetic counts years from March, so that the leap day ends a year.
int DayNumber(const platform::LocalTime& date) {
  const int year = date.year - (date.month <= 2 ? 1 : 0);
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

platform::LocalTime DateOfDay(int dayNumber) {
  const int days = dayNumber + 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int dayOfEra = days - era * 146097;
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int monthFromMarch = (5 * dayOfYear + 2) / 153;
  platform::LocalTime date;
  date.day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  date.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

std::optional<platform::LocalTime> ParseReportDate(std::string_view text) {
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const std::string asDatabase = std::string(text.substr(5, 2)) + "-" +
                                   std::string(text.substr(8, 2)) + "-" +
                                   std::string(text.substr(0, 4));
    return ParseDatabaseDate(asDatabase);
  }
  return ParseDatabaseDate(text);
}

std::string IsoDate(const platform::LocalTime& date) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string DateInWords(const platform::LocalTime& date) {
  const std::string line = BuildDateLine(date);
  return line.substr(line.find(", ") + 2);
}

}  // namespace tally
