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

bool Before(const std::string& keyA, const RankedCaller& a, const std::string& keyB,
            const RankedCaller& b) {
  if (a.calls != b.calls) return a.calls > b.calls;
  if (a.minutes != b.minutes) return a.minutes > b.minutes;
  if (keyA != keyB) return keyA < keyB;
  return a.name < b.name;
}

}  // namespace

void CallerTally::AddDay(std::string_view records) {
  for (std::size_t at = 0; records.size() - at >= kRecordSize; at += kRecordSize) {
    const CallerRecordView record = ViewCallerRecord(records.substr(at, kRecordSize));
    key_.assign(record.name);
    for (char& c : key_) c = UpperCase(c);
    const auto [found, added] = byKey_.try_emplace(key_, callers_.size());
    if (added) callers_.push_back({.key = key_, .caller = {.name = std::string(record.name)}});
    RankedCaller& caller = callers_[found->second].caller;
    caller.from.assign(record.from);
    caller.calls += record.calls;
    caller.minutes += record.minutes;
    caller.messages += record.messages;
    caller.uploads += record.uploads;
    caller.downloads += record.downloads;
    totals_.Add(record);
  }
}

TopCallers CallerTally::Top(std::size_t count) const {
  TopCallers top;
  top.totals = totals_;
  // A caller of many days is one caller of the period.
  top.totals.callers = static_cast<std::int64_t>(callers_.size());
  std::vector<const Summed*> ranked;
  ranked.reserve(callers_.size());
  for (const Summed& summed : callers_) ranked.push_back(&summed);
  const std::size_t kept = std::min(count, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept),
                    ranked.end(), [](const Summed* a, const Summed* b) {
                      return Before(a->key, a->caller, b->key, b->caller);
                    });
  for (std::size_t i = 0; i < kept; ++i) top.ranked.push_back(ranked[i]->caller);
  return top;
}

TopCallers RankCallers(const std::vector<std::string_view>& days, std::size_t count) {
  CallerTally tally;
  for (const std::string_view records : days) tally.AddDay(records);
  return tally.Top(count);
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
