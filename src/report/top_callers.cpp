#include "report/top_callers.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <unordered_map>

#include "common/upper_case.h"
#include "daily/bulletin.h"
#include "daily/caller_record.h"

namespace tally {

namespace {

constexpr std::size_t kTitleWidth = 76;
// Rank, name, from, calls, minutes, messages, uploads, downloads; with the bars between them, the
// 77 columns of the day's bulletin. Sums of a month need wider cells than a day's.
constexpr std::initializer_list<int> kColumns = {4, 21, 21, 5, 6, 5, 4, 4};

using NameKey = std::array<char, kNameWidth>;

struct NameKeyHash {
  std::size_t operator()(const NameKey& key) const {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (char c : key) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211u;
    }
    return static_cast<std::size_t>(hash);
  }
};

NameKey KeyOf(std::string_view name) {
  NameKey key;
  for (std::size_t i = 0; i < kNameWidth; ++i) key[i] = UpperCase(name[i]);
  return key;
}

// A field width is a minimum, as in the day's bulletin: a wider number widens its line.
std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}
std::string LeftAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}
std::string Number(std::int64_t value) {
  return std::to_string(value);
}

std::string Centred(std::string_view color, std::string_view text) {
  const Margins margins = CentringMargins(text.size());
  std::string body(color);
  body.append(margins.left, ' ');
  body += text;
  body.append(margins.right, ' ');
  return body;
}

struct Ranked {
  NameKey key;
  RankedCaller caller;
};

bool Before(const Ranked& a, const Ranked& b) {
  if (a.caller.calls != b.caller.calls) return a.caller.calls > b.caller.calls;
  if (a.caller.minutes != b.caller.minutes) return a.caller.minutes > b.caller.minutes;
  if (a.key != b.key) return a.key < b.key;
  return a.caller.name < b.caller.name;
}

}  // namespace

TopCallers RankCallers(const std::vector<std::string_view>& days, std::size_t count) {
  std::vector<Ranked> callers;
  std::unordered_map<NameKey, std::size_t, NameKeyHash> byKey;
  TopCallers top;
  for (const std::string_view records : days) {
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
      const std::string_view bytes = records.substr(at, kRecordSize);
      const CallerRecord record = DecodeCallerRecord(bytes);
      const auto [found, added] = byKey.try_emplace(KeyOf(record.name), callers.size());
      if (added) callers.push_back({found->first, {record.name, {}, 0, 0, 0, 0, 0}});
      RankedCaller& caller = callers[found->second].caller;
      caller.from = record.from;
      caller.calls += record.calls;
      caller.minutes += record.minutes;
      caller.messages += record.messages;
      caller.uploads += record.uploads;
      caller.downloads += record.downloads;
      top.totals.calls += record.calls;
      top.totals.minutes += record.minutes;
      top.totals.messages += record.messages;
      top.totals.uploads += record.uploads;
      top.totals.downloads += record.downloads;
    }
  }
  top.totals.callers = static_cast<std::int64_t>(callers.size());
  const std::size_t kept = std::min(count, callers.size());
  std::partial_sort(callers.begin(), callers.begin() + static_cast<std::ptrdiff_t>(kept),
                    callers.end(), Before);
  for (std::size_t i = 0; i < kept; ++i) top.ranked.push_back(std::move(callers[i].caller));
  return top;
}

std::string BuildTopBulletin(const Config& c, std::string_view heading, const TopCallers& top,
                             int days) {
  const BoardCodes k = CodesOf(c);
  const std::string bar = c.frameColor + '\xB3';
  std::string text;
  const auto line = [&](std::string_view body) {
    text += body;
    text += "\r\n";
  };
  const auto frame = [&](const std::string& frameLine) {
    line(c.frameColor + frameLine + std::string(k.white));
  };
  // Between two bars; the table's rows and its totals do not switch back to white.
  const auto framed = [&](std::string_view body, bool white) {
    line(bar + std::string(body) + bar + std::string(white ? k.white : ""));
  };
  const std::string divider = BoxLine('\xC3', '\xC4', '\xB4', {77});

  line("@CLS@");
  frame(BoxLine('\xDA', '\xC4', '\xBF', {77}));
  framed(Centred(c.titleColor, std::string_view(c.title).substr(0, kTitleWidth)), true);
  framed(Centred(k.red, heading), true);
  frame(divider);
  framed(c.statColor + "Rank " + c.nameColor + "Name" + std::string(18, ' ') + c.fromColor +
             "From" + std::string(18, ' ') + c.callsColor + "Calls " + c.minutesColor + "Time   " +
             c.messagesColor + "Msg   " + c.uploadsColor + "Ups  " + c.downloadsColor + "Dns ",
         true);
  if (top.ranked.empty()) {
    frame(divider);
    framed(Centred(k.red, "No one called in these days."), true);
    frame(BoxLine('\xC0', '\xC4', '\xD9', {77}));
  } else {
    frame(BoxLine('\xC3', '\xC2', '\xB4', kColumns));
    std::size_t rank = 0;
    for (const RankedCaller& r : top.ranked) {
      line(bar + c.statColor + RightAligned(Number(static_cast<std::int64_t>(++rank)) + ".", 4) +
           bar + c.nameColor + NeutralizedCell(FitText(r.name, kNameWidth)) + bar + c.fromColor +
           NeutralizedCell(FitText(r.from, kFromWidth)) + bar + c.callsColor +
           RightAligned(Number(r.calls), 5) + bar + c.minutesColor +
           RightAligned(Number(r.minutes), 6) + bar + c.messagesColor +
           RightAligned(Number(r.messages), 5) + bar + c.uploadsColor +
           RightAligned(Number(r.uploads), 4) + bar + c.downloadsColor +
           RightAligned(Number(r.downloads), 4) + bar);
    }
    frame(BoxLine('\xC3', '\xC5', '\xB4', kColumns));
    const PeriodTotals& t = top.totals;
    const std::string white(k.white);
    const std::string yellow(k.yellow);
    line(bar + white + "    " + bar + white +
         LeftAligned("All " + Number(t.callers) + " caller(s)", kNameWidth) + bar + white +
         LeftAligned("in " + Number(days) + " day(s)", kFromWidth) + bar + yellow +
         RightAligned(Number(t.calls), 5) + bar + yellow + RightAligned(Number(t.minutes), 6) +
         bar + yellow + RightAligned(Number(t.messages), 5) + bar + yellow +
         RightAligned(Number(t.uploads), 4) + bar + yellow + RightAligned(Number(t.downloads), 4) +
         bar);
    frame(BoxLine('\xC0', '\xC1', '\xD9', kColumns));
  }
  line(k.pause);
  return text;
}

}  // namespace tally
