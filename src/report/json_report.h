#pragma once
// The stored days as one JSON document (UTF-8, LF line ends) for a web page or a bot:
//
//   {"today": "2026-12-22", "days": [{"date": "2026-12-22", "callers": [{...}, ...],
//    "totals": {...}}, ...]}
//
// Days newest first. Each caller has every field of its record under the record's own names;
// texts are decoded from code page 437 with their trailing blanks dropped, numbers are numbers
// and the two flags true or false. The schema is in docs/history.md.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/caller_record.h"
#include "platform/clock.h"
#include "report/last_callers.h"

namespace tally {

// The document written a piece at a time as its days are read, so that it costs the memory of a
// day whatever the period: Begin, then each day, newest first, then End. Each piece goes to
// `write` as it is made, a caller's line at a time.
class JsonReportWriter {
 public:
  explicit JsonReportWriter(std::function<void(std::string_view)> write)
      : write_(std::move(write)) {}

  void Begin(const platform::LocalTime& today);
  // A day's caller records, 65 bytes each, in the database's order.
  void Day(const platform::LocalTime& date, std::string_view records);
  void End();

 private:
  std::function<void(std::string_view)> write_;
  bool anyDay_ = false;
};

struct JsonDay {
  platform::LocalTime date;
  std::vector<CallerRecord> callers;
};

// The whole document of `days`, newest first.
std::string BuildJsonReport(const platform::LocalTime& today, const std::vector<JsonDay>& days);

// The calls of `last N --json`: an array of them, newest first, each with its day as "date" and
// then its record's fields, named as in the document's callers:
//
//   [{"date": "2026-12-22", "name": "Mary Jones", ...}, ...]
std::string BuildLastCallsJson(const std::vector<LastCall>& calls);

// A JSON string of code page 437 text: letters and signs above 127 as their Unicode characters in
// UTF-8, control bytes as \u escapes (they are data here, not glyphs of a screen), quotes and
// backslashes escaped, and <, > and & escaped too, so that the document can stand in a page's
// <script> element as it is.
std::string JsonString(std::string_view cp437);

}  // namespace tally
