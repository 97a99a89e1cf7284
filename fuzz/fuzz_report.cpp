// tallyday-report over TALLYDAY.CFG, TALLYDAY.DAT, TALLYDAY.HST and TALLYDAY.HSP of any shape: a
// file missing, a folder in its place, days and torn blocks and damage with callers of any bytes
// (some of which read as headers), any bytes at all, and whole days before or after them, so that
// the history is read a part at a time from a place found by bisection. Each command, written to
// standard output or with -o; then the same report with one file operation failing, standard
// output taking only part of it, or the -o file's writes failing. Checked against a reading of
// the whole files:
// - the days: those of the period, a later block over an earlier one of its date, TALLYDAY.HSP
//   over the history and TALLYDAY.DAT over both, as the whole reading finds them from the place
//   the bisection gives, which loses no day where the dates of the headers run in order; the
//   damage named in the whole reading's words, from the last day before the period on;
// - json: it parses (strictly), its strings are UTF-8, no <, > or & stands in it, its days are
//   newest first and none twice, each caller's fields are its record's and each day's totals the
//   sums of its records, as SumCallers gives them; and it is the document made whole from the
//   days' decoded callers;
// - top: the callers of the period ranked by the measure, then calls (then minutes, by calls),
//   then name, at most N of them, and the period's totals; chart: each day's calls and each
//   weekday's, bars in proportion to the busiest's, the period's totals; yesterday and day: that
//   day's bulletin, or no output and the days the files hold for a day before them;
// - every framed line of a bulletin is 79 columns when every number fits its cell, codes left out;
// - a report that fails exits with 2 and one line after the damage it named, writes to standard
//   output only a first part of the whole report, and leaves the -o file as it was (one rewritten
//   in place holds a first part); no report creates, writes or keeps locked a file but its -o file.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.h"
#include "common/config.h"
#include "common/failure_message.h"
#include "common/upper_case.h"
#include "daily/bulletin.h"
#include "daily/bulletin_text.h"
#include "daily/caller_record.h"
#include "daily/daily_database.h"
#include "daily/date_line.h"
#include "daily/history.h"
#include "fuzz_support.h"
#include "platform/cp437.h"
#include "platform/failure.h"
#include "report/call_chart.h"
#include "report/json_report.h"
#include "report/period.h"
#include "report/report.h"
#include "report/report_command_line.h"
#include "report/top_callers.h"
#include "support/recording_files.h"

namespace {

using tally::CallerRecord;
using tally::kRecordSize;
using tally::fuzz::AddBlockFile;
using tally::fuzz::AddDatabaseDay;
using tally::fuzz::EntryShape;
using tally::fuzz::EntryShapeOf;
using tally::fuzz::FuzzedBlockFile;
using tally::fuzz::FuzzedDatabase;
using tally::fuzz::InputBytes;
using tally::fuzz::JsonValue;
using tally::fuzz::PickFrom;
using tally::fuzz::ReportedDamage;
using tally::fuzz::ReportHome;
using tally::fuzz::ReportModel;
using tally::fuzz::ReportToday;
using tally::fuzz::SmallOrWide;
using tally::fuzz::WholeDaysBefore;
using Operation = tally::test::FileOperation;

constexpr std::string_view kProgram = "tallyday-report: ";
constexpr char kBar = '\xB3';

// The -o file is in a folder of its own, which may refuse new files.
constexpr const char* kOutputFolder = "PUB";
std::string OutputPath() {
  return tally::platform::HomeFile(kOutputFolder, "REPORT.OUT");
}

// The damage lines a report wrote: the history's, then the waiting file's.
void CheckDamage(const std::vector<std::string>& lines, const ReportModel& model) {
  std::size_t line = 0;
  for (const ReportedDamage* file : {&model.history, &model.waiting}) {
    const std::string prefix = std::string(kProgram) + file->path + ": ";
    std::vector<std::string> named;
    for (; line < lines.size() && lines[line].starts_with(prefix); ++line) {
      named.push_back(lines[line].substr(prefix.size()));
    }
    if (file->exact) {
      FUZZ_CHECK(named == file->named);
    } else {
      FUZZ_CHECK(named.size() <= file->all.size() &&
                 std::equal(named.begin(), named.end(),
                            file->all.end() - static_cast<std::ptrdiff_t>(named.size())));
    }
  }
  FUZZ_CHECK(line == lines.size());
}

// ---- The report's command and the run ----

struct Command {
  tally::ReportKind kind = tally::ReportKind::Yesterday;
  int day = 0;  // Day
  bool isoDate = true;
  bool time = false;
  int count = 0;
  std::optional<tally::Measure> measure;
  std::optional<int> days;
  bool output = false;
};

constexpr std::string_view kMeasureNames[] = {"calls", "minutes", "messages", "uploads",
                                              "downloads"};

std::vector<std::string> Arguments(const Command& c) {
  std::vector<std::string> args = {tally::fuzz::kHome};
  switch (c.kind) {
    case tally::ReportKind::Yesterday: args.push_back("yesterday"); break;
    case tally::ReportKind::Day: {
      const tally::platform::LocalTime date = tally::DateOfDay(c.day);
      args.insert(args.end(),
                  {"day", c.isoDate ? tally::IsoDate(date) : tally::platform::FormatDate(date)});
      break;
    }
    case tally::ReportKind::Top:
      args.insert(args.end(), {"top", std::to_string(c.count)});
      if (c.measure) {
        args.insert(args.end(),
                    {"--by", std::string(kMeasureNames[static_cast<std::size_t>(*c.measure)])});
      }
      break;
    case tally::ReportKind::Chart: args.push_back("chart"); break;
    case tally::ReportKind::Json: args.push_back("json"); break;
    case tally::ReportKind::Last: args.insert(args.end(), {"last", std::to_string(c.count)}); break;
  }
  if (c.time) args.push_back("--time");
  if (c.days) args.insert(args.end(), {"--days", std::to_string(*c.days)});
  if (c.output) args.insert(args.end(), {"-o", OutputPath()});
  return args;
}

// Standard output that takes `room` bytes and then no more, as a full disk or a closed pipe.
class ShortOutput final : public std::streambuf {
 public:
  explicit ShortOutput(std::size_t room) : room_(room) {}
  const std::string& text() const { return text_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    const auto taken = std::min(static_cast<std::size_t>(size), room_ - text_.size());
    text_.append(data, taken);
    return static_cast<std::streamsize>(taken);
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (text_.size() == room_) return traits_type::eof();
    text_ += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::size_t room_;
  std::string text_;
};

// What a failure does to the report.
struct Fault {
  enum class Kind { None, Operation, OutputWrites, ShortOutput } kind = Kind::None;
  std::size_t operation = 0;  // Operation: which operation of an open file (not the -o file's)
  std::size_t room = 0;       // ShortOutput
  int code = 0;
};

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
  std::vector<Operation> operations;
};

bool Checked(const Operation& operation) {
  // The operations that RecordingFiles can fail: those of an open file, but its opening and
  // closing; not the -o file's.
  return !operation.replacement && operation.kind != Operation::Kind::Open &&
         operation.kind != Operation::Kind::Close && operation.kind != Operation::Kind::FlushFolder;
}

Outcome RunOnce(tally::test::MemoryFiles& files, const std::vector<std::string>& args,
                const Fault& fault) {
  tally::test::RecordingFiles recording(files);
  std::size_t seen = 0;
  if (fault.kind == Fault::Kind::Operation) {
    recording.failWhen = [&](const Operation& operation) {
      return Checked(operation) && seen++ == fault.operation ? fault.code : 0;
    };
  }
  if (fault.kind == Fault::Kind::OutputWrites) recording.failReplacementWrites = fault.code;
  ShortOutput buffer(fault.kind == Fault::Kind::ShortOutput ? fault.room : SIZE_MAX);
  std::ostream out(&buffer);
  std::ostringstream err;
  tally::test::FixedClock clock{tally::test::Dec22()};
  Outcome outcome;
  outcome.status = tally::RunReport(args, recording, clock, {out, err});
  outcome.out = buffer.text();
  outcome.err = err.str();
  outcome.operations = std::move(recording.operations);
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  FUZZ_CHECK(start == text.size());  // every message is a line
  return lines;
}

// ---- The checks of each report ----

std::string Utf8Of(std::string_view cp437) {
  const std::size_t end = cp437.find_last_not_of(' ');
  cp437 = end == std::string_view::npos ? std::string_view() : cp437.substr(0, end + 1);
  std::string text;
  for (const char c : cp437) {
    if (static_cast<unsigned char>(c) < 0x80) {
      text += c;
    } else {
      text += tally::platform::Cp437ToUtf8(std::string_view(&c, 1));
    }
  }
  return text;
}

bool IsText(const JsonValue* value, std::string_view text) {
  return value && value->kind == JsonValue::Kind::String && value->text == text;
}
bool IsNumber(const JsonValue* value, std::int64_t number) {
  return value && value->Integer() == number;
}
bool IsFlag(const JsonValue* value, bool flag) {
  return value && value->kind == JsonValue::Kind::Boolean && value->boolean == flag;
}

void CheckJson(const std::string& document, const ReportModel& model) {
  // Written as its days are read, the document is the one made whole from their decoded callers.
  std::vector<tally::JsonDay> whole;
  for (auto day = model.days.rbegin(); day != model.days.rend(); ++day) {
    whole.push_back({tally::DateOfDay(day->first), tally::DecodeCallerRecords(day->second)});
  }
  FUZZ_CHECK(document == tally::BuildJsonReport(tally::test::Dec22(), whole));
  FUZZ_CHECK(document.find_first_of("<>&\r") == std::string::npos);
  FUZZ_CHECK(!document.empty() && document.back() == '\n');
  const std::optional<JsonValue> json = tally::fuzz::ParseJson(document);
  FUZZ_CHECK(json && json->kind == JsonValue::Kind::Object);
  FUZZ_CHECK(json->keys == (std::vector<std::string>{"today", "days"}));
  FUZZ_CHECK(IsText(json->Member("today"), "2026-12-22"));
  const JsonValue& days = *json->Member("days");
  FUZZ_CHECK(days.kind == JsonValue::Kind::Array && days.items.size() == model.days.size());
  std::optional<int> newer;
  auto expected = model.days.rbegin();
  for (const JsonValue& day : days.items) {
    FUZZ_CHECK(day.keys == (std::vector<std::string>{"date", "callers", "totals"}));
    const JsonValue* dateText = day.Member("date");
    FUZZ_CHECK(dateText->kind == JsonValue::Kind::String && dateText->text.size() == 10 &&
               dateText->text[4] == '-');
    const std::optional<tally::platform::LocalTime> date = tally::ParseReportDate(dateText->text);
    FUZZ_CHECK(date);
    // Newest first, none twice.
    FUZZ_CHECK(!newer || tally::DayNumber(*date) < *newer);
    newer = tally::DayNumber(*date);
    FUZZ_CHECK(*newer == expected->first);
    const std::string_view records = expected->second;
    const JsonValue& callers = *day.Member("callers");
    FUZZ_CHECK(callers.kind == JsonValue::Kind::Array &&
               callers.items.size() == records.size() / kRecordSize);
    std::int64_t calls = 0, minutes = 0, messages = 0, uploads = 0, downloads = 0;
    for (std::size_t i = 0; i < callers.items.size(); ++i) {
      const JsonValue& caller = callers.items[i];
      const CallerRecord r =
          tally::DecodeCallerRecord(records.substr(i * kRecordSize, kRecordSize));
      FUZZ_CHECK(caller.keys ==
                 (std::vector<std::string>{"name", "from", "timeOfCall", "baud", "calls", "minutes",
                                           "messages", "uploads", "downloads", "carrierDropped",
                                           "newUser"}));
      FUZZ_CHECK(IsText(caller.Member("name"), Utf8Of(r.name)));
      FUZZ_CHECK(IsText(caller.Member("from"), Utf8Of(r.from)));
      FUZZ_CHECK(IsText(caller.Member("timeOfCall"), Utf8Of(r.timeOfCall)));
      FUZZ_CHECK(IsNumber(caller.Member("baud"), r.baud));
      FUZZ_CHECK(IsNumber(caller.Member("calls"), r.calls));
      FUZZ_CHECK(IsNumber(caller.Member("minutes"), r.minutes));
      FUZZ_CHECK(IsNumber(caller.Member("messages"), r.messages));
      FUZZ_CHECK(IsNumber(caller.Member("uploads"), r.uploads));
      FUZZ_CHECK(IsNumber(caller.Member("downloads"), r.downloads));
      FUZZ_CHECK(IsFlag(caller.Member("carrierDropped"), r.carrierDropped == 1));
      FUZZ_CHECK(IsFlag(caller.Member("newUser"), r.newUser == 1));
      calls += *caller.Member("calls")->Integer();
      minutes += *caller.Member("minutes")->Integer();
      messages += *caller.Member("messages")->Integer();
      uploads += *caller.Member("uploads")->Integer();
      downloads += *caller.Member("downloads")->Integer();
    }
    // The day's totals: the sums of the callers shown, and the flags as stored; the same of the
    // decoded records.
    const tally::CallerTotals sums = tally::SumCallers(records);
    FUZZ_CHECK(tally::SumCallers(tally::DecodeCallerRecords(records)) == sums);
    const JsonValue& totals = *day.Member("totals");
    FUZZ_CHECK(totals.keys ==
               (std::vector<std::string>{"callers", "calls", "minutes", "messages", "uploads",
                                         "downloads", "carrierDrops", "newUsers"}));
    FUZZ_CHECK(IsNumber(totals.Member("callers"), static_cast<std::int64_t>(callers.items.size())));
    FUZZ_CHECK(IsNumber(totals.Member("calls"), calls) && calls == sums.calls);
    FUZZ_CHECK(IsNumber(totals.Member("minutes"), minutes) && minutes == sums.minutes);
    FUZZ_CHECK(IsNumber(totals.Member("messages"), messages) && messages == sums.messages);
    FUZZ_CHECK(IsNumber(totals.Member("uploads"), uploads) && uploads == sums.uploads);
    FUZZ_CHECK(IsNumber(totals.Member("downloads"), downloads) && downloads == sums.downloads);
    FUZZ_CHECK(IsNumber(totals.Member("carrierDrops"), sums.carrierDrops));
    FUZZ_CHECK(IsNumber(totals.Member("newUsers"), sums.newUsers));
    ++expected;
  }
}

// The days a report of `days` days covers, as the period's rule says: the last `days` up to today,
// none before the first the files hold; a first held day after today leaves today alone.
tally::Period CoveredDays(int days, const ReportModel& model) {
  int first = ReportToday() - (days - 1);
  if (model.firstHeld) first = std::max(first, std::min(*model.firstHeld, ReportToday()));
  return {first, ReportToday()};
}

// The callers of the period summed by their upper-cased 21 characters, the slow way.
struct Summed {
  std::string key;
  std::string name;  // of the first record, at its width
  std::string from;  // of the last
  std::int64_t calls = 0, minutes = 0, messages = 0, uploads = 0, downloads = 0;

  std::int64_t Of(tally::Measure measure) const {
    switch (measure) {
      case tally::Measure::Calls: return calls;
      case tally::Measure::Minutes: return minutes;
      case tally::Measure::Messages: return messages;
      case tally::Measure::Uploads: return uploads;
      case tally::Measure::Downloads: return downloads;
    }
    return 0;
  }
};

struct PeriodSums {
  std::map<std::string, Summed> callers;
  Summed all;
  std::map<int, std::int64_t> callsOfDay;
  std::size_t records = 0;
};

PeriodSums SumPeriod(const ReportModel& model, const tally::Period& period) {
  PeriodSums sums;
  for (const auto& [day, records] : model.days) {
    if (day < period.first || day > period.last) continue;
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
      const CallerRecord r =
          tally::DecodeCallerRecord(std::string_view(records).substr(at, kRecordSize));
      const std::string key = tally::UpperCase(r.name);
      Summed& caller = sums.callers[key];
      if (caller.key.empty()) {
        caller.key = key;
        caller.name = r.name;
      }
      caller.from = r.from;
      for (Summed* s : {&caller, &sums.all}) {
        s->calls += r.calls;
        s->minutes += r.minutes;
        s->messages += r.messages;
        s->uploads += r.uploads;
        s->downloads += r.downloads;
      }
      sums.callsOfDay[day] += r.calls;
      ++sums.records;
    }
  }
  return sums;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A table line as the board shows it, "│rank│name│from│n│n│n│n│n│", split into its cells: the
// name and the city are 21 bytes each and may hold a bar of their own.
std::vector<std::string> TopCells(std::string_view shown) {
  std::vector<std::string> cells;
  FUZZ_CHECK(!shown.empty() && shown[0] == kBar);
  const std::size_t rankEnd = shown.find(kBar, 1);
  FUZZ_CHECK(rankEnd != std::string_view::npos);
  cells.emplace_back(shown.substr(1, rankEnd - 1));
  std::size_t at = rankEnd + 1;
  for (int text = 0; text < 2; ++text) {
    FUZZ_CHECK(shown.size() > at + tally::kNameWidth && shown[at + tally::kNameWidth] == kBar);
    cells.emplace_back(shown.substr(at, tally::kNameWidth));
    at += tally::kNameWidth + 1;
  }
  while (at < shown.size()) {
    const std::size_t end = shown.find(kBar, at);
    FUZZ_CHECK(end != std::string_view::npos);
    cells.emplace_back(shown.substr(at, end - at));
    at = end + 1;
  }
  FUZZ_CHECK(cells.size() == 8);
  return cells;
}

bool Fits(std::int64_t value, std::size_t width) {
  return std::to_string(value).size() <= width;
}

// What the board shows of each line of a bulletin but its first and its last (the clear and the
// pause), which stand empty.
std::vector<std::string> ShownLines(const std::vector<std::string_view>& lines,
                                    tally::CodeSet codes) {
  std::vector<std::string> shown(lines.size());
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    shown[i] = tally::fuzz::ShownText(lines[i], codes);
  }
  return shown;
}

void CheckTop(const std::string& bulletin, const tally::Config& config, bool boardCodes,
              const Command& command, const ReportModel& model) {
  const tally::Measure measure = command.measure.value_or(tally::Measure::Calls);
  const tally::Period period = CoveredDays(command.days.value_or(30), model);
  const PeriodSums sums = SumPeriod(model, period);
  std::vector<const Summed*> ranked;
  for (const auto& entry : sums.callers) {
    if (entry.second.Of(measure) > 0) ranked.push_back(&entry.second);
  }
  std::sort(ranked.begin(), ranked.end(), [&](const Summed* a, const Summed* b) {
    if (a->Of(measure) != b->Of(measure)) return a->Of(measure) > b->Of(measure);
    if (a->calls != b->calls) return a->calls > b->calls;
    if (measure == tally::Measure::Calls && a->minutes != b->minutes) {
      return a->minutes > b->minutes;
    }
    return a->key < b->key;
  });
  ranked.resize(std::min(ranked.size(), static_cast<std::size_t>(command.count)));

  const std::vector<std::string_view> lines = tally::fuzz::BulletinLines(bulletin);
  FUZZ_CHECK(lines.size() == (ranked.empty() ? 10 : 11 + ranked.size()));
  FUZZ_CHECK(lines.front() == "@CLS@");
  FUZZ_CHECK(lines.back() == (tally::IsWildcat(config) ? "@PAUSE@" : "@MORE@"));
  if (!boardCodes) return;
  const tally::CodeSet codes = tally::CodeSetOf(config);
  const std::vector<std::string> shown = ShownLines(lines, codes);
  FUZZ_CHECK(Trimmed(shown[3].substr(1, tally::kInnerWidth)) ==
             tally::TopHeading(measure, command.count, period));
  bool fits = ranked.size() <= 999;
  const auto fitsRow = [&](const Summed& s) {
    return Fits(s.calls, 5) && Fits(s.minutes, 6) && Fits(s.messages, 5) && Fits(s.uploads, 4) &&
           Fits(s.downloads, 4);
  };
  fits = fits && fitsRow(sums.all);
  for (const Summed* s : ranked) fits = fits && fitsRow(*s);
  tally::fuzz::CheckFramedLines(lines, codes, fits);
  if (ranked.empty()) {
    FUZZ_CHECK(Trimmed(shown[7].substr(1, tally::kInnerWidth)).starts_with("No one "));
    return;
  }
  const auto numbers = [](const std::vector<std::string>& cells, const Summed& s) {
    return Trimmed(cells[3]) == std::to_string(s.calls) &&
           Trimmed(cells[4]) == std::to_string(s.minutes) &&
           Trimmed(cells[5]) == std::to_string(s.messages) &&
           Trimmed(cells[6]) == std::to_string(s.uploads) &&
           Trimmed(cells[7]) == std::to_string(s.downloads);
  };
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const std::vector<std::string> cells = TopCells(shown[7 + i]);
    FUZZ_CHECK(Trimmed(cells[0]) == std::to_string(i + 1) + ".");
    FUZZ_CHECK(cells[1] == tally::fuzz::Neutral(ranked[i]->name));
    FUZZ_CHECK(cells[2] == tally::fuzz::Neutral(ranked[i]->from));
    FUZZ_CHECK(numbers(cells, *ranked[i]));
  }
  // The period's totals: every caller, not only the ranked ones.
  const std::vector<std::string> cells = TopCells(shown[8 + ranked.size()]);
  FUZZ_CHECK(Trimmed(cells[0]).empty());
  FUZZ_CHECK(Trimmed(cells[1]) == "All " + std::to_string(sums.callers.size()) + " caller(s)");
  FUZZ_CHECK(Trimmed(cells[2]) == "in " + std::to_string(period.days()) + " day(s)");
  FUZZ_CHECK(numbers(cells, sums.all));
}

// A bar's length in half columns: full blocks, then at most one left half block, then blanks.
std::int64_t Halves(std::string_view bar) {
  const std::size_t full = bar.find_first_not_of('\xDB');
  if (full == std::string_view::npos) return 2 * static_cast<std::int64_t>(bar.size());
  const bool half = bar[full] == '\xDD';
  FUZZ_CHECK(bar.find_first_not_of(' ', full + (half ? 1 : 0)) == std::string_view::npos);
  return 2 * static_cast<std::int64_t>(full) + (half ? 1 : 0);
}

// Bars of each count: none for none, half a column at least for any, the busiest's whole, and each
// the nearest half column to its share of the busiest's.
void CheckBars(const std::vector<std::pair<std::int64_t, std::int64_t>>& countsAndHalves) {
  std::int64_t busiest = 0;
  for (const auto& entry : countsAndHalves) busiest = std::max(busiest, entry.first);
  constexpr std::int64_t kWhole = 2 * static_cast<std::int64_t>(tally::kBarWidth);
  for (const auto& [count, halves] : countsAndHalves) {
    if (count <= 0) {
      FUZZ_CHECK(halves == 0);
      continue;
    }
    FUZZ_CHECK(halves >= 1 && halves <= kWhole);
    if (count == busiest) FUZZ_CHECK(halves == kWhole);
    const std::int64_t off = halves * busiest - kWhole * count;
    FUZZ_CHECK(2 * std::abs(off) <= busiest || (halves == 1 && kWhole * count < busiest));
  }
}

void CheckChart(const std::string& bulletin, const tally::Config& config, bool boardCodes,
                const Command& command, const ReportModel& model) {
  const tally::Period period = CoveredDays(command.days.value_or(30), model);
  const PeriodSums sums = SumPeriod(model, period);
  const std::vector<std::string_view> lines = tally::fuzz::BulletinLines(bulletin);
  const std::size_t days = static_cast<std::size_t>(period.days());
  FUZZ_CHECK(lines.size() == (sums.records == 0 ? 8 : days + 21));
  FUZZ_CHECK(lines.front() == "@CLS@");
  FUZZ_CHECK(lines.back() == (tally::IsWildcat(config) ? "@PAUSE@" : "@MORE@"));
  if (!boardCodes) return;
  const tally::CodeSet codes = tally::CodeSetOf(config);
  const std::vector<std::string> shown = ShownLines(lines, codes);
  const auto centred = [&](std::size_t line) {
    return Trimmed(std::string_view(shown[line]).substr(1, shown[line].size() - 2));
  };
  const std::string inWords = tally::PeriodInWords(period);
  FUZZ_CHECK(centred(3) == "Calls per Day " + inWords);
  if (sums.records == 0) {
    FUZZ_CHECK(centred(5) == "No one called in these days.");
    tally::fuzz::CheckFramedLines(lines, codes, true);
    return;
  }
  const std::string totals = "Callers: " + std::to_string(sums.callers.size()) +
                             "   Calls: " + std::to_string(sums.all.calls) +
                             "   Minutes: " + std::to_string(sums.all.minutes) +
                             "   Days: " + std::to_string(days);
  bool fits = totals.size() <= tally::kInnerWidth;
  // "│Tue 12-22-2026│bar│count│"
  const auto row = [&](std::size_t line, std::string_view label, std::int64_t count) {
    const std::string_view text = shown[line];
    FUZZ_CHECK(text.size() > 72 && text[0] == kBar && text[15] == kBar && text[70] == kBar &&
               text.back() == kBar);
    FUZZ_CHECK(text.substr(1, 14) == label);
    FUZZ_CHECK(Trimmed(text.substr(71, text.size() - 72)) == std::to_string(count));
    fits = fits && Fits(count, 7);
    return Halves(text.substr(16, tally::kBarWidth));
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> dayBars;
  std::array<std::int64_t, 7> weekdays{};  // Monday first
  for (std::size_t i = 0; i < days; ++i) {
    const int day = period.first + static_cast<int>(i);
    const tally::platform::LocalTime date = tally::DateOfDay(day);
    constexpr std::string_view kShortNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const int weekday = tally::Weekday(date);
    const auto found = sums.callsOfDay.find(day);
    const std::int64_t calls = found == sums.callsOfDay.end() ? 0 : found->second;
    weekdays[static_cast<std::size_t>((weekday + 6) % 7)] += calls;
    const std::string label =
        std::string(kShortNames[weekday]) + " " + tally::platform::FormatDate(date);
    dayBars.emplace_back(calls, row(5 + i, label, calls));
  }
  CheckBars(dayBars);
  FUZZ_CHECK(centred(7 + days) == "Calls per Weekday " + inWords);
  constexpr std::string_view kWeekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
  std::vector<std::pair<std::int64_t, std::int64_t>> weekdayBars;
  for (std::size_t i = 0; i < weekdays.size(); ++i) {
    const std::string label = tally::LeftAligned(kWeekdays[i], 14);
    weekdayBars.emplace_back(weekdays[i], row(9 + days + i, label, weekdays[i]));
  }
  CheckBars(weekdayBars);
  FUZZ_CHECK(centred(18 + days) == totals);
  tally::fuzz::CheckFramedLines(lines, codes, fits);
}

void CheckDay(const std::string& bulletin, const tally::Config& config, bool boardCodes,
              const Command& command, int day, const ReportModel& model) {
  std::optional<std::vector<CallerRecord>> callers;
  if (const auto found = model.days.find(day); found != model.days.end()) {
    callers.emplace();
    for (std::size_t at = 0; at + kRecordSize <= found->second.size(); at += kRecordSize) {
      callers->push_back(
          tally::DecodeCallerRecord(std::string_view(found->second).substr(at, kRecordSize)));
    }
  }
  const tally::TimeMode timeMode =
      command.time ? tally::TimeMode::TimeOfCall : tally::TimeMode::Baud;
  // The bulletin that day's last run wrote, but for the line of a day nobody called.
  FUZZ_CHECK(bulletin == tally::BuildBulletin(config, timeMode,
                                              tally::BuildDateLine(tally::DateOfDay(day)), callers,
                                              tally::CentredText("No one called that day.")));
  if (boardCodes) {
    tally::fuzz::CheckBulletin(bulletin, config, timeMode, callers);
  } else {
    tally::fuzz::CheckBulletinShape(bulletin, config, callers);
  }
}

}  // namespace

namespace {

// What stands at the -o path.
enum class OutputShape {
  None,        // standard output
  New,         // no file there
  Old,         // a file there, written beside and renamed over
  Folder,      // a folder in its place: the report fails
  InPlace,     // a file in a folder that takes no new file, rewritten in place
  NotAllowed,  // no file there, and the folder takes none: the report fails
};

constexpr int kCodes[] = {tally::platform::kDiskMediaError, tally::platform::kPermissionDenied,
                          tally::platform::kPathNotFound, tally::platform::kDiskFull};

void Put(tally::test::MemoryFiles& files, const std::string& path, EntryShape shape,
         const std::string& bytes) {
  if (shape == EntryShape::Folder) files.PutFolder(path);
  if (shape == EntryShape::Bytes) files.Put(path, bytes);
}

std::string ConfigText(const tally::Config& c) {
  std::string text;
  for (const std::string* line :
       {&c.title, &c.boardType, &c.bulletinPath, &c.userFilePath, &c.titleColor, &c.frameColor,
        &c.nameColor, &c.fromColor, &c.timeOrBaudColor, &c.callsColor, &c.minutesColor,
        &c.messagesColor, &c.uploadsColor, &c.downloadsColor, &c.statColor}) {
    text += *line + "\r\n";
  }
  return text;
}

// A report creates no file, writes none but its -o file, and keeps no lock once it ends.
void CheckUntouched(tally::test::MemoryFiles& files,
                    const std::map<std::string, std::string>& before, const Outcome& outcome,
                    bool database) {
  for (const Operation& operation : outcome.operations) {
    FUZZ_CHECK(!operation.created);
    if (!operation.replacement) {
      FUZZ_CHECK(operation.kind != Operation::Kind::Write &&
                 operation.kind != Operation::Kind::Append &&
                 operation.kind != Operation::Kind::Truncate);
    }
  }
  std::map<std::string, std::string> after = files.Contents();
  after.erase(OutputPath());
  std::size_t kept = 0;
  for (const auto& [path, bytes] : before) {
    if (path == OutputPath()) continue;
    const auto found = after.find(path);
    FUZZ_CHECK(found != after.end() && found->second == bytes);
    ++kept;
  }
  FUZZ_CHECK(kept == after.size());
  if (!database) return;
  const auto file =
      files.Open(ReportHome("TALLYDAY.DAT"), tally::platform::OpenMode::ExistingRecords);
  try {
    file->Lock();
  } catch (const tally::platform::Failure&) {
    tally::fuzz::Broken("TALLYDAY.DAT is left locked", __FILE__, __LINE__);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  using tally::ReportKind;
  Command command;
  // Every command but last, whose reading from the files' end is not modelled here.
  command.kind = static_cast<ReportKind>(in.ConsumeIntegralInRange(0, 4));
  switch (command.kind) {
    case ReportKind::Yesterday: command.time = in.ConsumeBool(); break;
    case ReportKind::Day:
      command.day = ReportToday() - SmallOrWide(in, -2, 40, 800);
      command.isoDate = in.ConsumeBool();
      command.time = in.ConsumeBool();
      break;
    case ReportKind::Top:
      command.count = SmallOrWide(in, 1, 12, tally::kMostOfANumber);
      if (const int measure = in.ConsumeIntegralInRange(0, 5); measure < 5) {
        command.measure = static_cast<tally::Measure>(measure);
      }
      [[fallthrough]];
    case ReportKind::Last: break;  // not made: its reading from the end has a model of its own
    case ReportKind::Chart:
    case ReportKind::Json:
      if (in.ConsumeIntegralInRange(0, 3) != 0) {
        command.days = SmallOrWide(
            in, 1, 45,
            command.kind == ReportKind::Chart ? tally::kMostChartDays : tally::kMostOfANumber);
      }
      break;
  }
  const auto outputShape = static_cast<OutputShape>(in.ConsumeIntegralInRange(0, 5));
  command.output = outputShape != OutputShape::None;
  Fault fault;
  fault.kind = static_cast<Fault::Kind>(in.ConsumeIntegralInRange(0, 3));
  fault.operation = in.ConsumeIntegral<std::uint16_t>();
  fault.room = in.ConsumeIntegral<std::uint16_t>();
  fault.code = PickFrom(in, kCodes);
  tally::test::MemoryFiles files;
  files.refuseMaps = in.ConsumeBool();

  // TALLYDAY.CFG: board codes, so that the lines can be measured, or any bytes.
  const int configShape = in.ConsumeIntegralInRange(0, 3);
  tally::Config config;
  std::string configBytes;
  const bool boardCodes = configShape == 0;
  if (boardCodes) {
    const bool wildcat = in.ConsumeBool();
    const std::string choices = in.ConsumeBytesAsString(11);
    config = tally::fuzz::BulletinConfig(wildcat, in.ConsumeRandomLengthString(80), choices);
    config.bulletinPath = "WHOTODAY.BBS";
    configBytes = ConfigText(config);
  } else if (configShape == 3) {
    configBytes = in.ConsumeRandomLengthString(600);
  }
  const bool configRead =
      configShape == 0 ||
      (configShape == 3 &&
       tally::ConfigLines(configBytes, tally::kConfigLines).size() == tally::kConfigLines);
  if (configShape == 3 && configRead) config = tally::ParseConfig(configBytes);

  const EntryShape databaseShape = EntryShapeOf(in.ConsumeIntegralInRange(0, 2));
  const std::string database = databaseShape == EntryShape::Bytes ? FuzzedDatabase(in) : "";
  const int historyChoice = in.ConsumeIntegralInRange(0, 3);
  const EntryShape historyShape = EntryShapeOf(historyChoice % 3);
  const int wholeDays = in.ConsumeIntegralInRange(0, 15);
  const bool wholeDaysAfter = in.ConsumeBool();
  std::string history;
  if (historyShape == EntryShape::Bytes) {
    int first = ReportToday();
    history = historyChoice == 3 ? in.ConsumeRandomLengthString(4000) : FuzzedBlockFile(in, first);
    // The days before the file's first, before it as the runs append them, or after it as a
    // clock set back would have it.
    if (wholeDays >= 12) {
      const std::string days =
          wholeDays == 15 ? WholeDaysBefore(first, 1900, 20) : WholeDaysBefore(first, 330, 12);
      history = wholeDaysAfter ? history + days : days + history;
    }
    // A document of every one of those days says nothing the shorter ones do not, slowly.
    if (wholeDays >= 12 && command.kind == ReportKind::Json && !command.days) command.days = 60;
  }
  const int waitingChoice = in.ConsumeIntegralInRange(0, 3);
  const EntryShape waitingShape = EntryShapeOf(waitingChoice % 3);
  std::string waiting;
  if (waitingShape == EntryShape::Bytes) {
    int first = ReportToday();
    waiting = waitingChoice == 3 ? in.ConsumeRandomLengthString(4000) : FuzzedBlockFile(in, first);
  }

  Put(files, ReportHome("TALLYDAY.CFG"), EntryShapeOf(configShape % 3), configBytes);
  Put(files, ReportHome("TALLYDAY.DAT"), databaseShape, database);
  Put(files, ReportHome(tally::kHistoryName), historyShape, history);
  Put(files, ReportHome(tally::kWaitingName), waitingShape, waiting);
  const std::string oldOutput = "the report before\r\n";
  if (outputShape == OutputShape::InPlace || outputShape == OutputShape::NotAllowed) {
    files.RefuseNewFiles(kOutputFolder);
  }
  if (outputShape == OutputShape::Old || outputShape == OutputShape::InPlace) {
    files.Put(OutputPath(), oldOutput);
  }
  if (outputShape == OutputShape::Folder) files.PutFolder(OutputPath());

  // The days the report asks for, and what a whole reading finds of them.
  ReportModel model;
  switch (command.kind) {
    case ReportKind::Yesterday: model.first = model.last = ReportToday() - 1; break;
    case ReportKind::Day: model.first = model.last = command.day; break;
    case ReportKind::Top:
    case ReportKind::Chart:
      model.first = ReportToday() - (command.days.value_or(30) - 1);
      model.last = ReportToday();
      break;
    case ReportKind::Json:
    case ReportKind::Last:
      model.first = command.days ? ReportToday() - (*command.days - 1) : INT_MIN / 2;
      model.last = command.days ? ReportToday() : INT_MAX / 2;
      break;
  }
  if (historyShape == EntryShape::Bytes) AddBlockFile(model, model.history, history);
  if (waitingShape == EntryShape::Bytes) AddBlockFile(model, model.waiting, waiting);
  if (databaseShape == EntryShape::Bytes) AddDatabaseDay(model, database);

  const std::vector<std::string> args = Arguments(command);
  const std::map<std::string, std::string> before = files.Contents();
  const Outcome clean = RunOnce(files, args, {});
  CheckUntouched(files, before, clean, databaseShape == EntryShape::Bytes);
  const std::vector<std::string> lines = Lines(clean.err);

  // A day after today is refused before any file is read.
  if (command.kind == ReportKind::Day && command.day > ReportToday()) {
    FUZZ_CHECK(clean.status == 2 && clean.out.empty() && clean.operations.empty());
    FUZZ_CHECK(clean.err == std::string(kProgram) + "unknown date " +
                                tally::IsoDate(tally::DateOfDay(command.day)) +
                                ": it is after today, 2026-12-22\n");
    return 0;
  }
  // A file that cannot be read, before the days are read, or the output that cannot be made.
  std::optional<std::string> failure;
  const auto cannot = [&](tally::FileStage stage, const std::string& path, int code) {
    failure = tally::FailureMessage(kProgram, stage, path, code);
  };
  using tally::platform::kPathFileAccessError;
  bool daysRead = false;
  if (command.kind != ReportKind::Json && configShape == 1) {
    cannot(tally::FileStage::Read, ReportHome("TALLYDAY.CFG"), tally::platform::kFileNotFound);
  } else if (command.kind != ReportKind::Json && configShape == 2) {
    cannot(tally::FileStage::Read, ReportHome("TALLYDAY.CFG"), kPathFileAccessError);
  } else if (command.kind != ReportKind::Json && !configRead) {
    cannot(tally::FileStage::Read, ReportHome("TALLYDAY.CFG"), tally::platform::kInputPastEnd);
  } else if (databaseShape == EntryShape::Folder) {
    cannot(tally::FileStage::Read, ReportHome("TALLYDAY.DAT"), kPathFileAccessError);
  } else if (historyShape == EntryShape::Folder) {
    cannot(tally::FileStage::Read, ReportHome(tally::kHistoryName), kPathFileAccessError);
  } else if (waitingShape == EntryShape::Folder) {
    cannot(tally::FileStage::Read, ReportHome(tally::kWaitingName), kPathFileAccessError);
  } else {
    daysRead = true;
    if (command.kind == ReportKind::Day && model.days.empty() &&
        (!model.firstHeld || command.day < *model.firstHeld)) {
      failure =
          std::string(kProgram) + "that day is not in the history (" +
          (model.firstHeld
               ? "it holds " + tally::platform::FormatDate(tally::DateOfDay(*model.firstHeld)) +
                     " to " + tally::platform::FormatDate(tally::DateOfDay(*model.lastHeld))
               : std::string("it holds no day")) +
          ")";
    } else if (outputShape == OutputShape::Folder) {
      cannot(tally::FileStage::Write, OutputPath(), kPathFileAccessError);
    } else if (outputShape == OutputShape::NotAllowed) {
      cannot(tally::FileStage::Write, OutputPath(), tally::platform::kPermissionDenied);
    }
  }
  std::vector<std::string> damage = lines;
  if (failure) {
    // The failure's line last, after the damage of the days read.
    FUZZ_CHECK(clean.status == 2 && clean.out.empty());
    FUZZ_CHECK(!lines.empty() && lines.back() == *failure);
    damage.pop_back();
    if (!daysRead) FUZZ_CHECK(damage.empty());
  }
  if (daysRead) CheckDamage(damage, model);
  if (failure) {
    if (command.output) {
      const auto old = before.find(OutputPath());
      FUZZ_CHECK(files.Get(OutputPath()) ==
                 (old == before.end() ? std::nullopt : std::optional<std::string>(old->second)));
    }
    return 0;
  }
  FUZZ_CHECK(clean.status == (damage.empty() ? 0 : 2));

  // The report, whole.
  std::string report = clean.out;
  if (command.output) {
    FUZZ_CHECK(clean.out.empty());
    const std::optional<std::string> written = files.Get(OutputPath());
    FUZZ_CHECK(written);
    report = *written;
  }
  switch (command.kind) {
    case ReportKind::Yesterday:
      CheckDay(report, config, boardCodes, command, ReportToday() - 1, model);
      break;
    case ReportKind::Day: CheckDay(report, config, boardCodes, command, command.day, model); break;
    case ReportKind::Top: CheckTop(report, config, boardCodes, command, model); break;
    case ReportKind::Chart: CheckChart(report, config, boardCodes, command, model); break;
    case ReportKind::Json: CheckJson(report, model); break;
    case ReportKind::Last: break;  // never made, as above
  }

  // The same report once more, failing on the way.
  switch (fault.kind) {
    case Fault::Kind::None: return 0;
    case Fault::Kind::Operation: {
      const auto checked = static_cast<std::size_t>(
          std::count_if(clean.operations.begin(), clean.operations.end(), Checked));
      if (checked == 0) return 0;
      fault.operation %= checked;
      break;
    }
    case Fault::Kind::OutputWrites:
      if (!command.output) return 0;
      break;
    case Fault::Kind::ShortOutput:
      if (command.output || report.empty()) return 0;
      fault.room %= report.size();
      break;
  }
  const std::map<std::string, std::string> written = files.Contents();
  const Outcome failed = RunOnce(files, args, fault);
  CheckUntouched(files, written, failed, databaseShape == EntryShape::Bytes);
  std::string message = std::string(kProgram) + "cannot write standard output";
  if (fault.kind == Fault::Kind::OutputWrites) {
    message = tally::FailureMessage(kProgram, tally::FileStage::Write, OutputPath(), fault.code);
  } else if (fault.kind == Fault::Kind::Operation) {
    const auto failing =
        std::find_if(failed.operations.begin(), failed.operations.end(),
                     [](const Operation& operation) { return operation.failure != 0; });
    FUZZ_CHECK(failing != failed.operations.end());
    message =
        fault.code == tally::platform::kPathNotFound
            ? std::string(kProgram) + "no home folder " + tally::fuzz::kHome + " (cannot read " +
                  failing->path + ")"
            : tally::FailureMessage(kProgram, tally::FileStage::Read, failing->path, fault.code);
  }
  FUZZ_CHECK(failed.status == 2);
  const std::vector<std::string> failedLines = Lines(failed.err);
  FUZZ_CHECK(!failedLines.empty() && failedLines.back() == message);
  // Before it, the damage, when the days were read.
  FUZZ_CHECK(failedLines.size() == 1 ||
             std::vector<std::string>(failedLines.begin(), failedLines.end() - 1) == damage);
  // What went out is a first part of the report, and the -o file is the one before, but for one
  // rewritten in place, whose old bytes go as the new ones come.
  FUZZ_CHECK(report.starts_with(failed.out));
  if (command.output) {
    FUZZ_CHECK(failed.out.empty());
    const std::optional<std::string> after = files.Get(OutputPath());
    FUZZ_CHECK(after);
    FUZZ_CHECK(outputShape == OutputShape::InPlace ? report.starts_with(*after) : *after == report);
  }
  return 0;
}
