#include "report/top_callers.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "common/upper_case.h"
#include "daily/bulletin_text.h"

namespace tally {

namespace {

// Rank, name, from, calls, minutes, messages, uploads, downloads; with the bars between them, the
// 77 columns of the day's bulletin. Sums of a month need wider cells than a day's.
constexpr std::array<std::size_t, 8> kColumns = {4, kNameWidth, kFromWidth, 5, 6, 5, 4, 4};

// A caller while the days are summed: the name and the place are views of the days' bytes.
struct Ranked {
  std::string key{};  // the name's 21 characters upper-cased, as the database matches a caller
  std::string_view name{};
  std::string_view from{};
  std::int64_t calls = 0;
  std::int64_t minutes = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
};

bool Before(const Ranked& a, const Ranked& b) {
  if (a.calls != b.calls) return a.calls > b.calls;
  if (a.minutes != b.minutes) return a.minutes > b.minutes;
  if (a.key != b.key) return a.key < b.key;
  return a.name < b.name;
}

}  // namespace

TopCallers RankCallers(const std::vector<std::string_view>& days, std::size_t count) {
  std::vector<Ranked> callers;
  // Each caller's place in `callers`, by the caller's key. On a ten-year board of 2,000 callers a
  // day (bench/make_history.cpp, 7.3 million records) a ranking of all its days takes about half
  // a second of CPU with this map, 0.3 s more than a hash index made by hand for the name's bytes;
  // a year's or a month's takes the same either way.
  std::unordered_map<std::string, std::size_t> byKey;
  std::string key;
  TopCallers top;
  for (const std::string_view records : days) {
    for (std::size_t at = 0; records.size() - at >= kRecordSize; at += kRecordSize) {
      const CallerRecordView record = ViewCallerRecord(records.substr(at, kRecordSize));
      key.assign(record.name);
      for (char& c : key) c = UpperCase(c);
      const auto [found, added] = byKey.try_emplace(key, callers.size());
      if (added) callers.push_back({.key = key, .name = record.name});
      Ranked& caller = callers[found->second];
      caller.from = record.from;
      caller.calls += record.calls;
      caller.minutes += record.minutes;
      caller.messages += record.messages;
      caller.uploads += record.uploads;
      caller.downloads += record.downloads;
      top.totals.Add(record);
    }
  }
  // A caller of many days is one caller of the period.
  top.totals.callers = static_cast<std::int64_t>(callers.size());
  const std::size_t kept = std::min(count, callers.size());
  std::partial_sort(callers.begin(), callers.begin() + static_cast<std::ptrdiff_t>(kept),
                    callers.end(), Before);
  for (std::size_t i = 0; i < kept; ++i) {
    const Ranked& r = callers[i];
    top.ranked.push_back({std::string(r.name), std::string(r.from), r.calls, r.minutes, r.messages,
                          r.uploads, r.downloads});
  }
  return top;
}

std::string BuildTopBulletin(const Config& c, std::string_view heading, const TopCallers& top,
                             int days) {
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
  out.Framed(c.statColor + "Rank " + c.nameColor + "Name" + std::string(18, ' ') + c.fromColor +
             "From" + std::string(18, ' ') + c.callsColor + "Calls " + c.minutesColor + "Time   " +
             c.messagesColor + "Msg   " + c.uploadsColor + "Ups  " + c.downloadsColor + "Dns ");
  if (top.ranked.empty()) {
    out.Frame(Edge::Divider);
    out.Centred(k.red, "No one called in these days.");
    out.Frame(Edge::Bottom);
  } else {
    out.Frame(Edge::Top, kColumns);
    std::int64_t rank = 0;
    for (const RankedCaller& r : top.ranked) {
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
