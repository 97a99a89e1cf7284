#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <system_error>

#include "common/upper_case.h"
#include "daily/bulletin.h"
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

}  // namespace tally::fuzz
