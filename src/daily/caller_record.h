#pragma once
// One 65-byte record of TALLYDAY.DAT, the day's callers, and its date header (record 1). Encoding
// is field by field, little-endian; texts are cut or blank-padded to their width. Decoding takes
// exactly 65 bytes (a short read is zero-filled first) and yields every field at its full width.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/session_record.h"
#include "platform/clock.h"

namespace tally {

// Offset  Width  Field           Meaning
//      0     21  name            text: the caller's name as the first call of the day wrote it
//     21     21  from            text: where the latest counted call came from
//     42      5  timeOfCall      text: time of the latest counted call ("1432 " or "14:32")
//     47      4  baud            int32: speed of the latest counted call; 0 is a local login
//     51      2  calls           int16: calls counted today
//     53      2  minutes         int16: minutes today, summed
//     55      2  messages        int16: messages and comments today, summed
//     57      2  uploads         int16: uploads today, summed
//     59      2  downloads       int16: downloads today, summed
//     61      2  carrierDropped  int16: 1 once a call of the day lost carrier
//     63      2  newUser         int16: 1 once a call of the day was made by a new user
//
// Record 1 has the same layout: name is 0x1A, the date as mm-dd-yyyy and 10 blanks; the other
// texts are blank and the numbers 0. Only the date at offsets 1 to 10 is ever compared.
inline constexpr std::size_t kFromWidth = 21;  // kNameWidth, the name's, is 21 as well
inline constexpr std::size_t kTimeWidth = 5;
inline constexpr std::size_t kBaudWidth = 4;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kFromOffset = 21;
inline constexpr std::size_t kTimeOffset = 42;
inline constexpr std::size_t kBaudOffset = 47;
inline constexpr std::size_t kCountsOffset = 51;  // the seven 16-bit counts, in the order above
inline constexpr std::size_t kCountCount = 7;
inline constexpr std::size_t kRecordSize = 65;
inline constexpr std::size_t kHeaderDateOffset = 1;
inline constexpr std::size_t kHeaderDateWidth = 10;

static_assert(kNameWidth + kFromWidth + kTimeWidth + kBaudWidth + kCountCount * 2 == kRecordSize);
static_assert(kNameOffset + kNameWidth == kFromOffset && kFromOffset + kFromWidth == kTimeOffset &&
              kTimeOffset + kTimeWidth == kBaudOffset && kBaudOffset + kBaudWidth == kCountsOffset);

struct CallerRecord {
  std::string name{};        // 21 characters once decoded
  std::string from{};        // 21 characters once decoded
  std::string timeOfCall{};  // 5 characters once decoded
  std::int32_t baud = 0;
  std::int16_t calls = 0;
  std::int16_t minutes = 0;
  std::int16_t messages = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  // As stored: 1 once a call of the day set it. A damaged file can hold any value, which the
  // bulletin's totals add up as they stand, so the record keeps the number.
  std::int16_t carrierDropped = 0;
  std::int16_t newUser = 0;

  bool operator==(const CallerRecord&) const = default;
};

// A record seen in place: its texts are views, of a record's 65 bytes or of a CallerRecord's
// strings, valid as long as those are.
struct CallerRecordView {
  std::string_view name{};
  std::string_view from{};
  std::string_view timeOfCall{};
  std::int32_t baud = 0;
  std::int16_t calls = 0;
  std::int16_t minutes = 0;
  std::int16_t messages = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  std::int16_t carrierDropped = 0;
  std::int16_t newUser = 0;
};

// Every field in one line, texts between brackets, for a test that finds two records differ.
void PrintTo(const CallerRecord& record, std::ostream* out);

// `text` cut to `width` characters or filled up with blanks.
std::string FitText(std::string_view text, std::size_t width);

// Exactly kRecordSize bytes.
std::string EncodeCallerRecord(const CallerRecord& record);
// `bytes` must hold kRecordSize bytes.
CallerRecord DecodeCallerRecord(std::string_view bytes);
// The same without copying the texts: views of `bytes`, which must hold kRecordSize bytes.
CallerRecordView ViewCallerRecord(std::string_view bytes);
// Views of the record's own strings, as they stand (of any length).
CallerRecordView ViewCallerRecord(const CallerRecord& record);

// The 16-bit integer at `offset` of a record's bytes, such as a count at kCountsOffset + 2 × its
// place in the order above, read without decoding the record's texts. Inline: the reports sum a
// year of records with it.
std::int16_t ReadInt16(std::string_view bytes, std::size_t offset);

// Record 1 for the day of `today`.
CallerRecord DateHeader(const platform::LocalTime& today);

// The totals of callers as every bulletin and report shows them: how many records, and each count
// summed as stored. The two flags are summed as stored too, so that a damaged record whose flag
// holds 2 counts 2: the totals the day's bulletin has always shown, which the reports keep.
struct CallerTotals {
  std::int64_t callers = 0;
  std::int64_t calls = 0;
  std::int64_t minutes = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
  std::int64_t carrierDrops = 0;
  std::int64_t newUsers = 0;

  void Add(const CallerRecordView& record);
  bool operator==(const CallerTotals&) const = default;
};

// The totals of `records`: whole 65-byte records one after another, as TALLYDAY.DAT and
// TALLYDAY.HST hold a day's callers.
CallerTotals SumCallers(std::string_view records);
// The same of decoded records.
CallerTotals SumCallers(const std::vector<CallerRecord>& records);

// ---- Inline definitions ----

// Inline: a bulletin adds each row as it writes it, and the reports a year of records.
inline void CallerTotals::Add(const CallerRecordView& record) {
  callers += 1;
  calls += record.calls;
  minutes += record.minutes;
  messages += record.messages;
  uploads += record.uploads;
  downloads += record.downloads;
  carrierDrops += record.carrierDropped;
  newUsers += record.newUser;
}

inline std::int16_t ReadInt16(std::string_view bytes, std::size_t offset) {
  const auto low = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]));
  const auto high = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset + 1]));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

}  // namespace tally
