#include "support/expected_json.h"

namespace tally::test {

namespace {

std::string Caller(const JsonCaller& c) {
  return "{\"name\": \"" + c.name + "\", \"from\": \"" + c.from + "\", \"timeOfCall\": \"" +
         c.timeOfCall + "\", \"baud\": " + c.baud + ", \"calls\": " + c.calls +
         ", \"minutes\": " + c.minutes + ", \"messages\": " + c.messages +
         ", \"uploads\": " + c.uploads + ", \"downloads\": " + c.downloads +
         ", \"carrierDropped\": " + c.carrierDropped + ", \"newUser\": " + c.newUser + "}";
}

std::string Totals(const JsonTotals& t) {
  return "{\"callers\": " + t.callers + ", \"calls\": " + t.calls + ", \"minutes\": " + t.minutes +
         ", \"messages\": " + t.messages + ", \"uploads\": " + t.uploads +
         ", \"downloads\": " + t.downloads + ", \"carrierDrops\": " + t.carrierDrops +
         ", \"newUsers\": " + t.newUsers + "}";
}

}  // namespace

std::string ExpectedJson(std::string_view today, const std::vector<JsonDay>& days) {
  std::string json = "{\n  \"today\": \"" + std::string(today) + "\",\n  \"days\": [";
  if (days.empty()) return json + "]\n}\n";
  for (std::size_t d = 0; d < days.size(); ++d) {
    json += d == 0 ? "\n" : ",\n";
    json += "    {\n      \"date\": \"" + days[d].date + "\",\n      \"callers\": [\n";
    for (std::size_t c = 0; c < days[d].callers.size(); ++c) {
      json += "        " + Caller(days[d].callers[c]);
      json += c + 1 < days[d].callers.size() ? ",\n" : "\n";
    }
    json += "      ],\n      \"totals\": " + Totals(days[d].totals) + "\n    }";
  }
  return json + "\n  ]\n}\n";
}

}  // namespace tally::test
