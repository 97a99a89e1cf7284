#pragma once
// The call that has just ended, as an analyser reads it from the board's log. Filled by one
// analyser, read by the exclusion check, the daily database and the bulletin.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tally {

inline constexpr std::size_t kNameWidth = 21;

struct SessionRecord {
  std::string name{};        // as the log writes it; at most 21 characters after the hand-over
  std::string nameKey{};     // name blank-padded to 21 and upper-cased; set at the hand-over
  std::string from{};        // any length; the database keeps 21
  std::string timeOfCall{};  // "1432" (PCBoard) or "14:32" (Wildcat)
  std::int32_t baud = 0;     // 0 is a local login
  double minutes = 0;        // rounded when stored
  int messages = 0;
  int uploads = 0;
  int downloads = 0;
  bool carrierDropped = false;  // the call ended by loss of carrier
  bool newUser = false;         // the log marks the caller as new
  bool sessionFound = false;    // a caller's name was found (and not excluded)
  bool notToday = false;        // the newest call in the log is of another day

  bool operator==(const SessionRecord&) const = default;
};

// Every field in one line, texts between brackets, for a test that finds two records differ.
void PrintTo(const SessionRecord& session, std::ostream* out);

// True when the record holds a call of today that the database merges.
bool HasSessionOfToday(const SessionRecord& session);

// Cuts `name` to 21 characters and sets `nameKey`: the last step of every analyser.
void FinishSessionRecord(SessionRecord& session);

// `name` blank-padded (or cut) to 21 characters and upper-cased.
std::string MakeNameKey(std::string_view name);

}  // namespace tally
