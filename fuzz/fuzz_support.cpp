#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <system_error>

#include "common/calendar.h"
#include "common/upper_case.h"
#include "daily/bulletin.h"
#include "daily/history.h"
#include "view/display_text.h"

namespace tally::fuzz {

namespace {

constexpr std::size_t kFramedWidth = 79;

std::size_t Digits(std::int64_t value) {
  return std::to_string(value).size();
}

// Every cell of every row and of the totals box holds its number without widening.
bool NumbersFit(const std::vector<CallerRecord>& callers, TimeMode timeMode) {
  std::int64_t calls = 0, minutes = 0, messages = 0, uploads = 0, downloads = 0;
  std::int64_t drops = 0, newUsers = 0;
  for (const CallerRecord& r : callers) {
    if (Digits(r.calls) > 5 || Digits(r.minutes) > 4 || Digits(r.messages) > 3 ||
        Digits(r.uploads) > 3 || Digits(r.downloads) > 3) {
      return false;
    }
    if (timeMode == TimeMode::Baud && SpeedCell(r.baud).size() > 5) return false;
    calls += r.calls;
    minutes += r.minutes;
    messages += r.messages;
    uploads += r.uploads;
    downloads += r.downloads;
    drops += r.carrierDropped;
    newUsers += r.newUser;
  }
  std::int64_t hours = minutes / 60;
  if (minutes % 60 < 0) hours -= 1;
  if (Digits(hours) > 2) return false;
  for (std::int64_t total : {calls, messages, uploads, downloads, drops, newUsers}) {
    if (Digits(total) > 4) return false;
  }
  return true;
}

}  // namespace

std::string Neutral(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

std::vector<std::string_view> BulletinLines(std::string_view bulletin) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = bulletin.find("\r\n")) != std::string_view::npos;) {
    lines.push_back(bulletin.substr(0, end));
    bulletin.remove_prefix(end + 2);
  }
  FUZZ_CHECK(bulletin.empty());  // the last line ends in CR LF too
  return lines;
}

std::string ShownText(std::string_view line, CodeSet codes) {
  std::string shown;
  for (const DisplayPiece& piece : TranslateDisplay(line, codes)) {
    FUZZ_CHECK(piece.kind == PieceKind::Text);
    shown += piece.text;
  }
  return shown;
}

void ExpectCode(int code, std::initializer_list<int> allowed) {
  if (std::find(allowed.begin(), allowed.end(), code) != allowed.end()) return;
  std::fprintf(stderr, "unexpected error code %d\n", code);
  std::abort();
}

Config BulletinConfig(bool wildcat, std::string_view title, std::string_view choices) {
  static constexpr std::array<const char*, 4> kPcboard = {"", "@X0E", "@X1F", "@X09"};
  static constexpr std::array<const char*, 4> kWildcat = {"", "@0E@", "@1F@", "@09@"};
  const auto& pool = wildcat ? kWildcat : kPcboard;
  Config config;
  config.boardType = wildcat ? "Wildcat" : "PCBOARD";
  config.title = title;
  for (char& c : config.title) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || byte < 32 || byte == 127) c = '#';
  }
  std::string* colors[] = {&config.titleColor,     &config.frameColor,      &config.nameColor,
                           &config.fromColor,      &config.timeOrBaudColor, &config.callsColor,
                           &config.minutesColor,   &config.messagesColor,   &config.uploadsColor,
                           &config.downloadsColor, &config.statColor};
  std::size_t next = 0;
  for (std::string* color : colors) {
    const auto choice = next < choices.size() ? static_cast<unsigned char>(choices[next++]) : 1u;
    *color = pool[choice % pool.size()];
  }
  return config;
}

void CheckFramedLines(const std::vector<std::string_view>& lines, CodeSet codes, bool fits) {
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    FUZZ_CHECK(lines[i].find_first_of("\r\n") == std::string_view::npos);
    const std::string shown = ShownText(lines[i], codes);
    const bool clean = std::all_of(shown.begin(), shown.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return c != '@' && byte >= 32 && byte != 127;
    });
    const bool wide = fits ? shown.size() == kFramedWidth : shown.size() >= kFramedWidth;
    if (!clean || !wide) std::fprintf(stderr, "line %zu shows: [%s]\n", i + 1, shown.c_str());
    FUZZ_CHECK(wide);
    FUZZ_CHECK(clean);
  }
}

void CheckBulletin(std::string_view bulletin, const Config& config, TimeMode timeMode,
                   const std::optional<std::vector<CallerRecord>>& callers) {
  const bool wildcat = IsWildcat(config);
  const CodeSet codes = wildcat ? CodeSet::Wildcat : CodeSet::Pcboard;
  const std::vector<std::string_view> lines = BulletinLines(bulletin);
  const std::size_t rows = callers ? callers->size() : 0;
  FUZZ_CHECK(lines.size() == (callers ? 13 + rows : 10));
  FUZZ_CHECK(lines.front() == "@CLS@");
  FUZZ_CHECK(lines.back() == (wildcat ? "@PAUSE@" : "@MORE@"));
  CheckFramedLines(lines, codes, !callers || NumbersFit(*callers, timeMode));
  for (std::size_t row = 0; row < rows; ++row) {
    const CallerRecord& record = (*callers)[row];
    const std::string shown = ShownText(lines[7 + row], codes);
    FUZZ_CHECK(shown.substr(0, 1) == "\xB3" && shown.substr(22, 1) == "\xB3");
    FUZZ_CHECK(shown.substr(1, kNameWidth) == Neutral(FitText(record.name, kNameWidth)));
    FUZZ_CHECK(shown.substr(23, kFromWidth) == Neutral(FitText(record.from, kFromWidth)));
    FUZZ_CHECK(shown.substr(44, 1) == "\xB3");
  }
}

void CheckBulletinShape(std::string_view bulletin, const Config& config,
                        const std::optional<std::vector<CallerRecord>>& callers) {
  const std::vector<std::string_view> lines = BulletinLines(bulletin);
  const std::size_t rows = callers ? callers->size() : 0;
  FUZZ_CHECK(lines.size() == (callers ? 13 + rows : 10));
  FUZZ_CHECK(lines.front() == "@CLS@");
  FUZZ_CHECK(lines.back() == (IsWildcat(config) ? "@PAUSE@" : "@MORE@"));
  for (std::size_t row = 0; row < rows; ++row) {
    const CallerRecord& record = (*callers)[row];
    const std::string_view line = lines[7 + row];
    const std::string bar = config.frameColor + "\xB3";
    FUZZ_CHECK(line.starts_with(bar + config.nameColor + Neutral(FitText(record.name, kNameWidth)) +
                                bar + config.fromColor + Neutral(FitText(record.from, kFromWidth)) +
                                bar));
  }
}

void CheckDatabaseShape(std::string_view bytes, const platform::LocalTime& today) {
  FUZZ_CHECK(bytes.size() >= kRecordSize);
  FUZZ_CHECK(bytes.size() % kRecordSize == 0);
  FUZZ_CHECK(bytes.substr(0, kRecordSize) == EncodeCallerRecord(DateHeader(today)));
}

std::vector<CallerRecord> DecodeCallers(std::string_view bytes) {
  std::vector<CallerRecord> callers;
  for (std::size_t at = kRecordSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    callers.push_back(DecodeCallerRecord(bytes.substr(at, kRecordSize)));
  }
  return callers;
}

bool NamesAreUnique(const std::vector<CallerRecord>& callers) {
  std::set<std::string> names;
  for (const CallerRecord& record : callers) {
    if (!names.insert(UpperCase(FitText(record.name, kNameWidth))).second) return false;
  }
  return true;
}

namespace {

constexpr int kMostJsonDepth = 64;

// The length of the UTF-8 character that `text` starts with, 0 when it starts with none: the
// well-formed sequences alone, so no overlong form, no surrogate and nothing past U+10FFFF.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto within = [&](std::size_t i, unsigned low, unsigned high) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const unsigned first = byte(0);
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (!within(1, low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!within(i, 0x80, 0xBF)) return 0;
  }
  return length;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue value;
    if (!Value(value, 0)) return std::nullopt;
    SkipBlanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool Value(JsonValue& value, int depth) {
    if (depth > kMostJsonDepth) return false;
    SkipBlanks();
    if (at_ == text_.size()) return false;
    switch (text_[at_]) {
      case '{': return Object(value, depth);
      case '[': return Array(value, depth);
      case '"': value.kind = JsonValue::Kind::String; return String(value.text);
      case 't':
        value.kind = JsonValue::Kind::Boolean;
        value.boolean = true;
        return Word("true");
      case 'f': value.kind = JsonValue::Kind::Boolean; return Word("false");
      case 'n': value.kind = JsonValue::Kind::Null; return Word("null");
      default: value.kind = JsonValue::Kind::Number; return Number(value.text);
    }
  }

  bool Object(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Object;
    ++at_;
    SkipBlanks();
    if (Take('}')) return true;
    for (;;) {
      SkipBlanks();
      std::string key;
      if (at_ == text_.size() || text_[at_] != '"' || !String(key)) return false;
      SkipBlanks();
      if (!Take(':')) return false;
      JsonValue member;
      if (!Value(member, depth + 1)) return false;
      value.keys.push_back(std::move(key));
      value.values.push_back(std::move(member));
      SkipBlanks();
      if (Take(',')) continue;
      return Take('}');
    }
  }

  bool Array(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Array;
    ++at_;
    SkipBlanks();
    if (Take(']')) return true;
    for (;;) {
      JsonValue item;
      if (!Value(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      SkipBlanks();
      if (Take(',')) continue;
      return Take(']');
    }
  }

  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++at_;
      } else {
        const std::size_t length = Utf8Length(text_.substr(at_));
        if (length == 0) return false;
        out += text_.substr(at_, length);
        at_ += length;
      }
    }
    return false;
  }

  bool Escape(std::string& out) {
    ++at_;  // the backslash
    if (at_ == text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/': out += c; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    std::optional<std::uint32_t> code = Hex4();
    if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) return false;
    if (*code >= 0xD800 && *code <= 0xDBFF) {
      if (!Take('\\') || !Take('u')) return false;
      const std::optional<std::uint32_t> low = Hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
      *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
    }
    AppendUtf8(out, *code);
    return true;
  }

  std::optional<std::uint32_t> Hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      code <<= 4;
      if (IsDigit(c)) {
        code |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return code;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool Number(std::string& out) {
    const std::size_t start = at_;
    Take('-');
    // A leading 0 is the whole of the integer part.
    if (!Take('0') && !Digits()) return false;
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    out = text_.substr(start, at_ - start);
    return true;
  }

  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ > start;
  }

  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Take(char c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Member(std::string_view key) const {
  const JsonValue* found = nullptr;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != key) continue;
    if (found) return nullptr;
    found = &values[i];
  }
  return found;
}

std::optional<std::int64_t> JsonValue::Integer() const {
  if (kind != Kind::Number || text.find_first_of(".eE") != std::string::npos) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
  return JsonParser(text).Document();
}

// ---- tallyday-report's files: made from the input, and read whole ----

namespace {

constexpr std::string_view kNames[] = {
    "John Doe",
    "JOHN DOE",
    "john doe",
    "Mary Roe",
    "Christopher Montgomery Jr",  // the same 21 characters as the next
    "CHRISTOPHER MONTGOMERY SR",
    "\x81"
    "ber Alles",  // the same upper-cased as the next
    "\x9A"
    "BER ALLES",
    "Zed",
    "@X1FSneaky @CLS@",
    "Tab\tand\x07 bell",
    "",
    "<b>Tom & \"Jerry\"</b> \\",
    "\x1A"
    "12-21-2026",
    "Ann \xFF Lee \xB3 \xDB",
    "Bob\x7F",
};
constexpr std::string_view kPlaces[] = {
    "Dallas, TX", "Tulsa, OK", "", "Portland \xB3 OR", "@0E@Code", "Z\x81rich", "A\x01\x1B[31mB",
};
constexpr std::int32_t kSpeeds[] = {0, 2400, 9600, 14400, 28800, 115200, 1000000, -1};

std::string HistoryHeader(int day, int callers) {
  return tally::EncodeCallerRecord(
      {.name = "\x1A" + tally::platform::FormatDate(tally::DateOfDay(day)),
       .calls = static_cast<std::int16_t>(callers)});
}

// A caller record of a block dated `day`: as a run writes one, a name with any bytes after it,
// any bytes, or a record that reads as a header.
std::string FuzzedRecord(FuzzedDataProvider& in, int day) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 4:
    case 5:
      return tally::FitText(PickFrom(in, kNames), tally::kNameWidth) +
             InputBytes(in, kRecordSize - tally::kNameWidth);
    case 6: return InputBytes(in, kRecordSize);
    case 7: {
      const int date = day + in.ConsumeIntegralInRange(-5, 5);
      return HistoryHeader(date, in.ConsumeIntegralInRange(1, 4));
    }
    default: break;
  }
  const int minute = in.ConsumeIntegralInRange(0, 1439);
  char time[8];
  std::snprintf(time, sizeof time, in.ConsumeBool() ? "%02d%02d " : "%02d:%02d", minute / 60,
                minute % 60);
  const auto count = [&](int most) {
    return static_cast<std::int16_t>(in.ConsumeIntegralInRange(0, most));
  };
  return tally::EncodeCallerRecord({.name = std::string(PickFrom(in, kNames)),
                                    .from = std::string(PickFrom(in, kPlaces)),
                                    .timeOfCall = time,
                                    .baud = PickFrom(in, kSpeeds),
                                    .calls = count(6),
                                    .minutes = count(240),
                                    .messages = count(9),
                                    .uploads = count(9),
                                    .downloads = count(9),
                                    .carrierDropped = count(2),
                                    .newUser = count(1)});
}

}  // namespace

int ReportToday() {
  return DayNumber(test::Dec22());
}

std::string ReportHome(std::string_view name) {
  return platform::HomeFile(kHome, name);
}

int SmallOrWide(FuzzedDataProvider& in, int least, int small, int wide) {
  if (in.ConsumeIntegralInRange(0, 7) == 7) return in.ConsumeIntegralInRange(least, wide);
  return in.ConsumeIntegralInRange(least, small);
}

std::string InputBytes(FuzzedDataProvider& in, std::size_t size) {
  std::string bytes = in.ConsumeBytesAsString(size);
  bytes.resize(size, '\0');
  return bytes;
}

std::string FuzzedBlockFile(FuzzedDataProvider& in, int& first) {
  std::string bytes;
  first = ReportToday() - in.ConsumeIntegralInRange(0, 70);
  int day = first;
  const int pieces = in.ConsumeIntegralInRange(0, 10);
  for (int piece = 0; piece < pieces; ++piece) {
    const int kind = in.ConsumeIntegralInRange(0, 7);
    if (kind == 6) {
      bytes += in.ConsumeRandomLengthString(90);
      continue;
    }
    day += in.ConsumeIntegralInRange(-1, 4);
    const int callers = in.ConsumeIntegralInRange(1, 5);
    if (kind == 7) {  // an append cut short in its header
      bytes += HistoryHeader(day, callers).substr(0, in.ConsumeIntegralInRange<std::size_t>(1, 64));
      continue;
    }
    const bool torn = kind == 5;  // its header counts more than follow it
    bytes += HistoryHeader(day, torn ? callers + in.ConsumeIntegralInRange(1, 3) : callers);
    for (int caller = 0; caller < callers; ++caller) bytes += FuzzedRecord(in, day);
    if (torn) bytes += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  }
  return bytes;
}

const std::string& WholeDaysBefore(int next, int count, int callers) {
  // Made once for each day they end before: a fuzzer's run makes only a few kinds.
  static std::map<std::array<int, 3>, std::string> made;
  if (made.size() > 40) made.clear();
  std::string& days = made[{next, count, callers}];
  if (!days.empty()) return days;
  for (int day = next - count; day < next; ++day) {
    days += HistoryHeader(day, callers);
    for (int caller = 0; caller < callers; ++caller) {
      days += tally::EncodeCallerRecord(
          {.name = "Caller " + std::to_string(caller), .calls = 1, .minutes = 26});
    }
  }
  return days;
}

std::string FuzzedDatabase(FuzzedDataProvider& in) {
  std::string header;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: header = HistoryHeader(ReportToday() - 1, 0); break;
    case 1: header = HistoryHeader(ReportToday(), 0); break;
    case 2: header = HistoryHeader(ReportToday() - in.ConsumeIntegralInRange(-3, 60), 0); break;
    default: header = "\x1A" + InputBytes(in, 10) + std::string(kRecordSize - 11, ' ');
  }
  const int day = ReportToday() - 1;
  const int callers = in.ConsumeIntegralInRange(0, 8);
  for (int caller = 0; caller < callers; ++caller) header += FuzzedRecord(in, day);
  return header + in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 70));
}

EntryShape EntryShapeOf(int choice) {
  return choice == 1 ? EntryShape::Missing : choice == 2 ? EntryShape::Folder : EntryShape::Bytes;
}

namespace {

// A piece of a file of blocks as a reading of all of it finds it, in the order of the file.
struct BlockPiece {
  std::uint64_t offset = 0;
  std::optional<int> day;  // a block, or the whole records of a torn one
  std::string records;     // the day's
  std::string damage;      // in the reports' words; empty for a whole block
};

struct WholeBlockFile {
  std::string_view bytes;
  std::vector<BlockPiece> pieces;
  // Every header's date, wherever one starts, inside blocks and damage too, is no earlier than
  // the one before it: the order the bisection relies on.
  bool inOrder = true;
};

int DayOfDate(std::string_view date) {
  return tally::DayNumber(*tally::ParseDatabaseDate(date));
}

WholeBlockFile ReadBlocksWhole(std::string_view view) {
  WholeBlockFile whole;
  whole.bytes = view;
  const tally::HistoryLayout layout = tally::ScanHistory(view);
  tally::HistoryBytes reading(view);
  for (const tally::HistoryBlock& block : layout.blocks) {
    whole.pieces.push_back({block.offset, DayOfDate(tally::BlockDate(view, block)),
                            std::string(tally::BlockRecords(view, block)), ""});
  }
  for (const tally::SkippedBytes& skipped : layout.skipped) {
    whole.pieces.push_back(
        {skipped.offset, std::nullopt, "",
         tally::DamageInWords(reading, {.kind = tally::HistoryPiece::Kind::Skipped,
                                        .offset = skipped.offset,
                                        .size = skipped.size})});
  }
  std::sort(whole.pieces.begin(), whole.pieces.end(),
            [](const BlockPiece& a, const BlockPiece& b) { return a.offset < b.offset; });
  if (layout.torn) {
    const tally::TornBlock& torn = *layout.torn;
    BlockPiece piece{torn.offset, std::nullopt, "",
                     tally::DamageInWords(reading, {.kind = tally::HistoryPiece::Kind::Torn,
                                                    .offset = torn.offset,
                                                    .size = view.size() - torn.offset,
                                                    .callers = torn.callers,
                                                    .whole = torn.whole})};
    if (torn.whole > 0) {
      piece.day = DayOfDate(tally::BlockDate(view, torn.Kept()));
      piece.records = tally::BlockRecords(view, torn.Kept());
    }
    whole.pieces.push_back(std::move(piece));
  } else if (layout.keptEnd < view.size()) {
    whole.pieces.push_back(
        {layout.keptEnd, std::nullopt, "",
         tally::DamageInWords(reading, {.kind = tally::HistoryPiece::Kind::ShortTail,
                                        .offset = layout.keptEnd,
                                        .size = view.size() - layout.keptEnd})});
  }
  std::optional<int> last;
  for (std::size_t at = view.find('\x1A');
       at != std::string_view::npos && at + kRecordSize <= view.size();
       at = view.find('\x1A', at + 1)) {
    if (!tally::HistoryHeaderCallers(view.substr(at, kRecordSize))) continue;
    const int day = DayOfDate(view.substr(at + tally::kHeaderDateOffset, tally::kHeaderDateWidth));
    if (last && day < *last) whole.inOrder = false;
    last = day;
  }
  return whole;
}

// What a report of the days from `first` to `last` finds in one file of blocks.
struct ReportedDays {
  std::map<int, std::string> days;  // of the period: a later block over an earlier one
  std::vector<int> held;            // the days it holds, as the report learns them
  std::vector<std::string> damage;  // from the last day before the period on (when in order)
  std::vector<std::string> allDamage;
};

// Read from `start`, a place of the whole reading, as the report reads the file; its first day
// is known from a look at its start.
ReportedDays DaysFrom(const WholeBlockFile& whole, std::uint64_t start, int first, int last) {
  ReportedDays found;
  for (const BlockPiece& piece : whole.pieces) {
    if (piece.day) {
      found.held.push_back(*piece.day);
      break;
    }
  }
  std::size_t damageFrom = 0;
  for (const BlockPiece& piece : whole.pieces) {
    if (!piece.damage.empty()) found.allDamage.push_back(piece.damage);
    if (piece.offset < start) continue;
    if (piece.day) {
      found.held.push_back(*piece.day);
      if (*piece.day >= first && *piece.day <= last) found.days[*piece.day] = piece.records;
      if (*piece.day < first) damageFrom = found.allDamage.size() - (piece.damage.empty() ? 0 : 1);
    }
  }
  found.damage.assign(found.allDamage.begin() + static_cast<std::ptrdiff_t>(damageFrom),
                      found.allDamage.end());
  return found;
}

// The place the report starts its reading at, found on the bytes in memory as the report finds it
// in the file; in order, a reading from there finds every day of the period a whole reading does.
ReportedDays DaysAsTheReportReads(const WholeBlockFile& whole, int first, int last) {
  tally::HistoryBytes reading(whole.bytes);
  const std::uint64_t start = tally::StartOfDays(reading, first);
  ReportedDays found = DaysFrom(whole, start, first, last);
  if (whole.inOrder) FUZZ_CHECK(found.days == DaysFrom(whole, 0, first, last).days);
  return found;
}

}  // namespace

void AddBlockFile(ReportModel& model, ReportedDamage& damage, const std::string& bytes) {
  const WholeBlockFile whole = ReadBlocksWhole(bytes);
  ReportedDays found = DaysAsTheReportReads(whole, model.first, model.last);
  for (auto& [day, records] : found.days) model.days[day] = std::move(records);
  for (const int day : found.held) {
    model.firstHeld = std::min(model.firstHeld.value_or(day), day);
    model.lastHeld = std::max(model.lastHeld.value_or(day), day);
  }
  damage.named = std::move(found.damage);
  damage.all = std::move(found.allDamage);
  damage.exact = whole.inOrder;
}

void AddDatabaseDay(ReportModel& model, const std::string& bytes) {
  if (bytes.size() < 2 * kRecordSize) return;
  const std::optional<tally::platform::LocalTime> date =
      tally::ParseDatabaseDate(std::string_view(bytes).substr(1, 10));
  if (!date) return;
  const int day = tally::DayNumber(*date);
  model.firstHeld = std::min(model.firstHeld.value_or(day), day);
  model.lastHeld = std::max(model.lastHeld.value_or(day), day);
  if (day >= model.first && day <= model.last) {
    model.days[day] = bytes.substr(kRecordSize, (bytes.size() / kRecordSize - 1) * kRecordSize);
  }
}

}  // namespace tally::fuzz
