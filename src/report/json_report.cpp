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

// The record's fields, without the braces around them.
std::string CallerFields(const CallerRecordView& r) {
  return "\"name\": " + JsonString(WithoutTrailingBlanks(r.name)) +
         ", \"from\": " + JsonString(WithoutTrailingBlanks(r.from)) +
         ", \"timeOfCall\": " + JsonString(WithoutTrailingBlanks(r.timeOfCall)) +
         ", \"baud\": " + std::to_string(r.baud) + ", \"calls\": " + std::to_string(r.calls) +
         ", \"minutes\": " + std::to_string(r.minutes) +
         ", \"messages\": " + std::to_string(r.messages) +
         ", \"uploads\": " + std::to_string(r.uploads) +
         ", \"downloads\": " + std::to_string(r.downloads) +
         ", \"carrierDropped\": " + Flag(r.carrierDropped) + ", \"newUser\": " + Flag(r.newUser);
}

std::string Caller(const CallerRecordView& r) {
  return "{" + CallerFields(r) + "}";
}

// The day's totals as its bulletin shows them.
std::string Totals(const CallerTotals& t) {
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

void JsonReportWriter::Begin(const platform::LocalTime& today) {
  write_("{\n  \"today\": \"" + IsoDate(today) + "\",\n  \"days\": [");
}

void JsonReportWriter::Day(const platform::LocalTime& date, std::string_view records) {
  write_(std::string(anyDay_ ? ",\n" : "\n") + "    {\n      \"date\": \"" + IsoDate(date) +
         "\",\n      \"callers\": [");
  anyDay_ = true;
  CallerTotals totals;
  for (std::size_t at = 0; records.size() - at >= kRecordSize; at += kRecordSize) {
    const CallerRecordView caller = ViewCallerRecord(records.substr(at, kRecordSize));
    totals.Add(caller);
    write_((at == 0 ? "\n        " : ",\n        ") + Caller(caller));
  }
  write_("\n      ],\n      \"totals\": " + Totals(totals) + "\n    }");
}

void JsonReportWriter::End() {
  write_(anyDay_ ? "\n  ]\n}\n" : "]\n}\n");
}

std::string BuildJsonReport(const platform::LocalTime& today, const std::vector<JsonDay>& days) {
  std::string text;
  JsonReportWriter json([&](std::string_view piece) { text += piece; });
  json.Begin(today);
  for (const JsonDay& day : days) {
    std::string records;
    for (const CallerRecord& caller : day.callers) records += EncodeCallerRecord(caller);
    json.Day(day.date, records);
  }
  json.End();
  return text;
}

std::string BuildLastCallsJson(const std::vector<LastCall>& calls) {
  if (calls.empty()) return "[]\n";
  std::string text = "[";
  for (const LastCall& call : calls) {
    text += (text.size() == 1 ? "\n  {\"date\": \"" : ",\n  {\"date\": \"") + IsoDate(call.date) +
            "\", " + CallerFields(ViewCallerRecord(call.caller)) + "}";
  }
  return text + "\n]\n";
}

}  // namespace tally
