#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <set>

#include "common/upper_case.h"
#include "daily/bulletin.h"
#include "view/display_text.h"

namespace tally::fuzz {

namespace {

constexpr std::size_t kFramedWidth = 79;

// A caller's text as the bulletin must show it: "@" and control bytes turned into "?".
std::string Neutral(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

std::vector<std::string_view> SplitCrLf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  FUZZ_CHECK(text.empty());  // the last line ends in CR LF too
  return lines;
}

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

// What the board shows of one line of the file: its text, colour codes taken out. Clears and
// pauses inside a framed line would be a caller's text turned into a board code.
std::string Shown(std::string_view line, CodeSet codes) {
  std::string shown;
  for (const DisplayPiece& piece : TranslateDisplay(line, codes)) {
    FUZZ_CHECK(piece.kind == PieceKind::Text);
    shown += piece.text;
  }
  return shown;
}

}  // namespace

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

void CheckBulletin(std::string_view bulletin, const Config& config, TimeMode timeMode,
                   const std::optional<std::vector<CallerRecord>>& callers) {
  const bool wildcat = IsWildcat(config);
  const CodeSet codes = wildcat ? CodeSet::Wildcat : CodeSet::Pcboard;
  const std::vector<std::string_view> lines = SplitCrLf(bulletin);
  const std::size_t rows = callers ? callers->size() : 0;
  FUZZ_CHECK(lines.size() == (callers ? 13 + rows : 10));
  FUZZ_CHECK(lines.front() == "@CLS@");
  FUZZ_CHECK(lines.back() == (wildcat ? "@PAUSE@" : "@MORE@"));
  const bool fits = !callers || NumbersFit(*callers, timeMode);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    FUZZ_CHECK(lines[i].find_first_of("\r\n") == std::string_view::npos);
    const std::string shown = Shown(lines[i], codes);
    const bool clean = std::all_of(shown.begin(), shown.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return c != '@' && byte >= 32 && byte != 127;
    });
    const bool wide = fits ? shown.size() == kFramedWidth : shown.size() >= kFramedWidth;
    if (!clean || !wide) std::fprintf(stderr, "line %zu shows: [%s]\n", i + 1, shown.c_str());
    FUZZ_CHECK(wide);
    FUZZ_CHECK(clean);
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const CallerRecord& record = (*callers)[row];
    const std::string shown = Shown(lines[7 + row], codes);
    FUZZ_CHECK(shown.substr(0, 1) == "\xB3" && shown.substr(22, 1) == "\xB3");
    FUZZ_CHECK(shown.substr(1, kNameWidth) == Neutral(FitText(record.name, kNameWidth)));
    FUZZ_CHECK(shown.substr(23, kFromWidth) == Neutral(FitText(record.from, kFromWidth)));
    FUZZ_CHECK(shown.substr(44, 1) == "\xB3");
  }
}

void CheckBulletinShape(std::string_view bulletin, const Config& config,
                        const std::optional<std::vector<CallerRecord>>& callers) {
  const std::vector<std::string_view> lines = SplitCrLf(bulletin);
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

}  // namespace tally::fuzz
