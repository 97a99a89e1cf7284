#include "report/json_report.h"

#include <cstdint>
#include <cstdio>

#include "common/calendar.h"
#include "platform/cp437.h"

namespace tally {

namespace {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string Flag(std::int16_t value) {
  // As the bulletin's Stat cell reads it: set when it is 1.
  return value == 1 ? "true" : "false";
}

std::string Caller(const CallerRecord& r) {
  return "{\"name\": " + JsonString(WithoutTrailingBlanks(r.name)) +
         ", \"from\": " + JsonString(WithoutTrailingBlanks(r.from)) +
         ", \"timeOfCall\": " + JsonString(WithoutTrailingBlanks(r.timeOfCall)) +
         ", \"baud\": " + std::to_string(r.baud) + ", \"calls\": " + std::to_string(r.calls) +
         ", \"minutes\": " + std::to_string(r.minutes) +
         ", \"messages\": " + std::to_string(r.messages) +
         ", \"uploads\": " + std::to_string(r.uploads) +
         ", \"downloads\": " + std::to_string(r.downloads) +
         ", \"carrierDropped\": " + Flag(r.carrierDropped) + ", \"newUser\": " + Flag(r.newUser) +
         "}";
}

// The day's totals as its bulletin shows them.
std::string Totals(const std::vector<CallerRecord>& callers) {
  const CallerTotals t = SumCallers(callers);
  return "{\"callers\": " + std::to_string(t.callers) + ", \"calls\": " + std::to_string(t.calls) +
         ", \"minutes\": " + std::to_string(t.minutes) +
         ", \"messages\": " + std::to_string(t.messages) +
         ", \"uploads\": " + std::to_string(t.uploads) +
         ", \"downloads\": " + std::to_string(t.downloads) +
         ", \"carrierDrops\": " + std::to_string(t.carrierDrops) +
         ", \"newUsers\": " + std::to_string(t.newUsers) + "}";
}

}  // namespace

std::string JsonString(std::string_view cp437) {
  std::string out = "\"";
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '&') {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else if (byte < 0x80) {
      out += c;
    } else {
      out += platform::Cp437ToUtf8(std::string_view(&c, 1));
    }
  }
  return out + "\"";
}

std::string BuildJsonReport(const platform::LocalTime& today, const std::vector<JsonDay>& days) {
  std::string text = "{\n  \"today\": \"" + IsoDate(today) + "\",\n  \"days\": [";
  for (std::size_t d = 0; d < days.size(); ++d) {
    const JsonDay& day = days[d];
    text += d == 0 ? "\n" : ",\n";
    text += "    {\n      \"date\": \"" + IsoDate(day.date) + "\",\n      \"callers\": [";
    for (std::size_t i = 0; i < day.callers.size(); ++i) {
      text += i == 0 ? "\n        " : ",\n        ";
      text += Caller(day.callers[i]);
    }
    text += "\n      ],\n      \"totals\": " + Totals(day.callers) + "\n    }";
  }
  text += days.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

}  // namespace tally
