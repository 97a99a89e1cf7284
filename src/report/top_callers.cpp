/*
 * Sums caller records over many days and ranks the callers by one measure, then lays the ranking
 * out as a bulletin. CallerTally does the summing: AddDay folds each day into one entry per
 * upper-cased name and into running totals, and Top sorts what has been gathered so far. The order
 * of the AddDay calls matters, since an entry keeps the first name text it meets and the last
 * "from" text. BuildTopBulletin works only from the finished TopCallers, so it needs neither the
 * tally nor the day's bytes.
 */
#include "report/top_callers.h"

#include <algorithm>
#include <array>

#include "common/upper_case.h"
#include "daily/bulletin_text.h"

namespace tally {

namespace {

// Rank, name, from, calls, minutes, messages, uploads, downloads; with the bars between them, the
// 77 columns of the day's bulletin. Sums of a month need wider cells than a day's.
constexpr std::array<std::size_t, 8> kColumns = {4, kNameWidth, kFromWidth, 5, 6, 5, 4, 4};

// Each measure as the command line names it, the list's name in its heading, and the line that
// stands in for the table when no caller has any of it.
struct MeasureWords {
  Measure measure;
  std::string_view name;
  std::string_view list;
  std::string_view none;
};
constexpr std::array<MeasureWords, 5> kMeasures = {{
    {Measure::Calls, "calls", "Callers", "No one called in these days."},
    {Measure::Minutes, "minutes", "Time Users", "No one used any time in these days."},
    {Measure::Messages, "messages", "Message Posters", "No one left a message in these days."},
    {Measure::Uploads, "uploads", "Uploaders", "No one uploaded in these days."},
    {Measure::Downloads, "downloads", "Downloaders", "No one downloaded in these days."},
}};

// WordsOf indexes the table by the enum's value, so Uploads, value 3, must be row 3. Swapping two
// rows, or two enumerators, stops the build here. A new measure needs a row at its own place and a
// case in ValueOf.
constexpr bool InTheMeasuresOrder() {
  for (std::size_t i = 0; i < kMeasures.size(); ++i) {
    if (static_cast<std::size_t>(kMeasures[i].measure) != i) return false;
  }
  return true;
}
static_assert(InTheMeasuresOrder(), "WordsOf finds a measure's words at its place");

const MeasureWords& WordsOf(Measure measure) {
  return kMeasures[static_cast<std::size_t>(measure)];
}

template <typename Caller>
std::int64_t ValueOf(const Caller& caller, Measure measure) {
  switch (measure) {
    case Measure::Calls: return caller.calls;
    case Measure::Minutes: return caller.minutes;
    case Measure::Messages: return caller.messages;
    case Measure::Uploads: return caller.uploads;
    case Measure::Downloads: return caller.downloads;
  }
  return 0;
}

}  // namespace

// The match is exact, case included: "calls" gives Calls, "Calls" gives nothing.
std::optional<Measure> MeasureNamed(std::string_view name) {
  for (const MeasureWords& words : kMeasures) {
    if (words.name == name) return words.measure;
  }
  return std::nullopt;
}

void CallerTally::AddDay(std::string_view records) {
  // `at` moves on only when a whole record was left, so the unsigned subtraction cannot wrap.
  // Bytes after the last whole record are ignored: 140 bytes give two records of 65 and leave 10
  // unread.
  for (std::size_t at = 0; records.size() - at >= kRecordSize; at += kRecordSize) {
    const CallerRecordView record = ViewCallerRecord(records.substr(at, kRecordSize));
    key_.assign(record.name);
    for (char& c : key_) c = UpperCase(c);
    // The value offered is the place the new entry is about to take, so the emplace_back below
    // must follow directly. The map holds places, not pointers, because callers_ may move its
    // entries as it grows.
    const auto [found, added] = byKey_.try_emplace(key_, callers_.size());
    Summed* caller = nullptr;
    if (added) {
      caller = &callers_.emplace_back();
      caller->key = key_;
      record.name.copy(caller->name.data(), kNameWidth);
    } else {
      caller = &callers_[found->second];
    }
    // Written for known callers too, unlike the name, so the latest record's text wins.
    record.from.copy(caller->from.data(), kFromWidth);
    caller->calls += record.calls;
    caller->minutes += record.minutes;
    caller->messages += record.messages;
    caller->uploads += record.uploads;
    caller->downloads += record.downloads;
    totals_.Add(record);
  }
}

CallerTotals CallerTally::Totals() const {
  // A copy, so that totals_ keeps its running sums and more days can be added afterwards.
  CallerTotals totals = totals_;
  // A caller of many days is one caller of the period.
  totals.callers = static_cast<std::int64_t>(callers_.size());
  return totals;
}

TopCallers CallerTally::Top(Measure measure, std::size_t count) const {
  std::vector<const Summed*> above;
  for (const Summed& summed : callers_) {
    if (ValueOf(summed, measure) > 0) above.push_back(&summed);
  }
  // With equal uploads, a caller of 9 calls comes before one of 7. Keys are unique in callers_, so
  // no two callers tie at the end and the unstable sort still gives one fixed order.
  const auto before = [measure](const Summed* a, const Summed* b) {
    const std::int64_t x = ValueOf(*a, measure);
    const std::int64_t y = ValueOf(*b, measure);
    if (x != y) return x > y;
    if (a->calls != b->calls) return a->calls > b->calls;
    // The order the calls list has always had.
    if (measure == Measure::Calls && a->minutes != b->minutes) return a->minutes > b->minutes;
    // std::string compares its bytes as unsigned codes: the letters above 127 after Z.
    return a->key < b->key;
  };
  // Fewer callers than asked for may be above 0: a count of 10 with 4 of them keeps 4, which also
  // holds the sort's middle within the vector.
  const std::size_t kept = std::min(count, above.size());
  std::partial_sort(above.begin(), above.begin() + static_cast<std::ptrdiff_t>(kept), above.end(),
                    before);
  TopCallers top;
  for (std::size_t i = 0; i < kept; ++i) {
    const Summed& r = *above[i];
    // The values go in by position and the counts share one type, so their order must stay that of
    // RankedCaller's fields.
    top.ranked.push_back({std::string(r.name.data(), r.name.size()),
                          std::string(r.from.data(), r.from.size()), r.calls, r.minutes, r.messages,
                          r.uploads, r.downloads});
  }
  top.totals = Totals();
  return top;
}

std::string TopHeading(Measure measure, int count, const Period& period) {
  return "Top " + std::to_string(count) + " " + std::string(WordsOf(measure).list) + " " +
         PeriodInWords(period);
}

std::string BuildTopBulletin(const Config& c, Measure measure, std::string_view heading,
                             const TopCallers& top, int days) {
  BulletinText out(c);
  const BoardCodes& k = out.codes();
  const auto number = [](std::int64_t value, std::size_t width) {
    return RightAligned(std::to_string(value), width);
  };
  out.Line("@CLS@");
  out.Frame(Edge::Top);
  out.Title();
  out.Centred(k.red, heading);
  out.Frame(Edge::Divider);
  // Each label is padded to its column in kColumns plus one for the bar: "Name" and 18 spaces make
  // 22, for a 21-character cell. A changed width must be changed here too.
  out.Framed(c.statColor + "Rank " + c.nameColor + "Name" + std::string(18, ' ') + c.fromColor +
             "From" + std::string(18, ' ') + c.callsColor + "Calls " + c.minutesColor + "Time   " +
             c.messagesColor + "Msg   " + c.uploadsColor + "Ups  " + c.downloadsColor + "Dns ");
  if (top.ranked.empty()) {
    out.Closing(k.red, WordsOf(measure).none);
  } else {
    out.Frame(Edge::Top, kColumns);
    std::int64_t rank = 0;
    for (const RankedCaller& r : top.ranked) {
      // Three digits and the dot fill the first column's four characters, as in "  1.".
      out.Cells({{c.statColor, number(++rank, 3) + "."},
                 {c.nameColor, NeutralizedCell(FitText(r.name, kNameWidth))},
                 {c.fromColor, NeutralizedCell(FitText(r.from, kFromWidth))},
                 {c.callsColor, number(r.calls, 5)},
                 {c.minutesColor, number(r.minutes, 6)},
                 {c.messagesColor, number(r.messages, 5)},
                 {c.uploadsColor, number(r.uploads, 4)},
                 {c.downloadsColor, number(r.downloads, 4)}});
    }
    out.Frame(Edge::Divider, kColumns);
    const CallerTotals& t = top.totals;
    out.Cells(
        {{k.white, "    "},
         {k.white, LeftAligned("All " + std::to_string(t.callers) + " caller(s)", kNameWidth)},
         {k.white, LeftAligned("in " + std::to_string(days) + " day(s)", kFromWidth)},
         {k.yellow, number(t.calls, 5)},
         {k.yellow, number(t.minutes, 6)},
         {k.yellow, number(t.messages, 5)},
         {k.yellow, number(t.uploads, 4)},
         {k.yellow, number(t.downloads, 4)}});
    out.Frame(Edge::Bottom, kColumns);
  }
  out.Line(k.pause);
  return std::move(out.text());
}

}  // namespace tally
