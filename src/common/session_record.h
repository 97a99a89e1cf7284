#pragma once
// The call that has just ended, as an analyser reads it from the board's log, and the text steps
// both analysers share. Filled by one analyser, read by the exclusion check, the daily database and
// the bulletin. Conversions that overflow throw Failure(kOverflow).

#include <cstdint>
#include <string>
#include <string_view>

namespace tally {

inline constexpr std::size_t kNameWidth = 21;

struct SessionRecord {
  std::string name;        // as the log writes it; at most 21 characters after the hand-over
  std::string nameKey;     // name blank-padded to 21 and upper-cased; set at the hand-over
  std::string from;        // any length; the database keeps 21
  std::string timeOfCall;  // "1432" (PCBoard) or "14:32" (Wildcat)
  std::int32_t baud = 0;   // 0 is a local login
  double minutes = 0;      // rounded when stored
  int messages = 0;
  int uploads = 0;
  int downloads = 0;
  int carrierDropped = 0;
  int newUser = 0;
  int sessionFound = 0;
  int notToday = 0;
};

// True when the record holds a call of today that the database merges.
bool HasSessionOfToday(const SessionRecord& session);

// Cuts `name` to 21 characters and sets `nameKey`: the last step of every analyser.
void FinishSessionRecord(SessionRecord& session);

// `name` blank-padded (or cut) to 21 characters and upper-cased.
std::string MakeNameKey(std::string_view name);

// Removes leading blanks (character 32 only).
std::string_view TrimLeadingBlanks(std::string_view line);

// Reads a decimal number from the start of `text` as far as it goes; blanks, tabs and line feeds
// are skipped anywhere. Sign, digits, one decimal point, exponent E or D; "&H" hexadecimal and "&O"
// octal whole numbers. Text that does not begin with a number gives 0; a number beyond the range
// of a double throws Failure(kOverflow).
double ReadNumber(std::string_view text);

// Rounds to the nearest whole number, halves to even; outside the type's range throws
// Failure(kOverflow).
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

}  // namespace tally
