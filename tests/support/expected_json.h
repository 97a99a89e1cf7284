#pragma once
// Whole JSON documents of tallyday-report as a test expects them, built here from rows (never by
// the program's own code): the layout of the document, with each caller's and each day's fields
// given as the text the document shows for them.

#include <string>
#include <string_view>
#include <vector>

namespace tally::test {

// One caller: the texts as JSON strings without their quotes (escaped already), the numbers and
// the two flags as the document writes them ("115200", "true").
struct JsonCaller {
  std::string name, from, timeOfCall, baud, calls, minutes, messages, uploads, downloads,
      carrierDropped, newUser;
};

// A day's totals, each as the document writes it.
struct JsonTotals {
  std::string callers, calls, minutes, messages, uploads, downloads, carrierDrops, newUsers;
};

struct JsonDay {
  std::string date;  // "2026-12-22"
  std::vector<JsonCaller> callers;
  JsonTotals totals;
};

// The document of `today` ("2026-12-22") and `days`, newest first.
std::string ExpectedJson(std::string_view today, const std::vector<JsonDay>& days);

}  // namespace tally::test
