#include "daily/caller_record.h"

#include <array>
#include <ostream>

namespace tally {

namespace {

void PutInt16(std::string& out, std::size_t offset, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out[offset] = static_cast<char>(bits & 0xFF);
  out[offset + 1] = static_cast<char>(bits >> 8);
}

void PutInt32(std::string& out, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(std::string_view in, std::size_t offset) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
  }
  return static_cast<std::int32_t>(bits);
}

// The seven counts in their order in the record.
template <typename Record>
std::array<std::int16_t*, kCountCount> Counts(Record& r) {
  return {&r.calls,     &r.minutes,        &r.messages, &r.uploads,
          &r.downloads, &r.carrierDropped, &r.newUser};
}

}  // namespace

std::string FitText(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}

std::string EncodeCallerRecord(const CallerRecord& record) {
  std::string out(kRecordSize, '\0');
  out.replace(kNameOffset, kNameWidth, FitText(record.name, kNameWidth));
  out.replace(kFromOffset, kFromWidth, FitText(record.from, kFromWidth));
  out.replace(kTimeOffset, kTimeWidth, FitText(record.timeOfCall, kTimeWidth));
  PutInt32(out, kBaudOffset, record.baud);
  CallerRecord copy = record;
  const auto counts = Counts(copy);
  for (std::size_t i = 0; i < kCountCount; ++i) PutInt16(out, kCountsOffset + 2 * i, *counts[i]);
  return out;
}

CallerRecordView ViewCallerRecord(std::string_view bytes) {
  CallerRecordView record;
  record.name = bytes.substr(kNameOffset, kNameWidth);
  record.from = bytes.substr(kFromOffset, kFromWidth);
  record.timeOfCall = bytes.substr(kTimeOffset, kTimeWidth);
  record.baud = GetInt32(bytes, kBaudOffset);
  const auto counts = Counts(record);
  for (std::size_t i = 0; i < kCountCount; ++i)
    *counts[i] = ReadInt16(bytes, kCountsOffset + 2 * i);
  return record;
}

CallerRecordView ViewCallerRecord(const CallerRecord& r) {
  return {r.name,     r.from,    r.timeOfCall, r.baud,           r.calls,  r.minutes,
          r.messages, r.uploads, r.downloads,  r.carrierDropped, r.newUser};
}

CallerRecord DecodeCallerRecord(std::string_view bytes) {
  const CallerRecordView view = ViewCallerRecord(bytes);
  return {std::string(view.name),
          std::string(view.from),
          std::string(view.timeOfCall),
          view.baud,
          view.calls,
          view.minutes,
          view.messages,
          view.uploads,
          view.downloads,
          view.carrierDropped,
          view.newUser};
}

CallerRecord DateHeader(const platform::LocalTime& today) {
  CallerRecord header;
  header.name = "\x1A" + platform::FormatDate(today);
  return header;
}

CallerTotals SumCallers(std::string_view records) {
  CallerTotals totals;
  for (std::size_t at = 0; records.size() - at >= kRecordSize; at += kRecordSize) {
    totals.Add(ViewCallerRecord(records.substr(at, kRecordSize)));
  }
  return totals;
}

CallerTotals SumCallers(const std::vector<CallerRecord>& records) {
  CallerTotals totals;
  for (const CallerRecord& record : records) totals.Add(ViewCallerRecord(record));
  return totals;
}

void PrintTo(const CallerRecord& r, std::ostream* out) {
  *out << "{[" << r.name << "] [" << r.from << "] [" << r.timeOfCall << "] baud " << r.baud
       << " calls " << r.calls << " minutes " << r.minutes << " messages " << r.messages << " up "
       << r.uploads << " down " << r.downloads << " carrier " << r.carrierDropped << " new "
       << r.newUser << "}";
}

}  // namespace tally
