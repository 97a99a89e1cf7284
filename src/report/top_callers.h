#pragma once
// "Top callers": the callers of a period ranked by calls, then minutes, then name, each matched
// across the days as the database matches a caller (the upper-cased 21 characters of the name),
// and the bulletin that lists the first of them in the frame, colours and pause code of the
// day's bulletin, with a totals line for the whole period.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/config.h"
#include "daily/caller_record.h"

namespace tally {

struct RankedCaller {
  std::string name{};  // as the caller's first day of the period wrote it
  std::string from{};  // of the caller's last day of the period
  std::int64_t calls = 0;
  std::int64_t minutes = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
};

struct TopCallers {
  std::vector<RankedCaller> ranked;  // the first `count`, best first
  // Every caller and every count of the period, not only the ranked ones: the days' SumCallers,
  // but for `callers`, which counts each caller of the period once.
  CallerTotals totals;
};

// The callers of a period, summed as its days are added, oldest first: each day's bytes are
// needed only while it is added, so that a period costs the memory of its callers, not of its
// records.
class CallerTally {
 public:
  // A day's caller records, 65 bytes each.
  void AddDay(std::string_view records);
  // The first `count` of the callers of the days added.
  TopCallers Top(std::size_t count) const;

 private:
  struct Summed {
    std::string key;  // the name's 21 characters upper-cased, as the database matches a caller
    RankedCaller caller;
  };
  std::vector<Summed> callers_;  // in the order they first called
  // Each caller's place in `callers_`, by the caller's key. On a ten-year board of 2,000 callers a
  // day (bench/make_history.cpp, 7.3 million records) a ranking of all its days takes about half
  // a second of CPU with this map, 0.3 s more than a hash index made by hand for the name's bytes;
  // a year's or a month's takes the same either way.
  std::unordered_map<std::string, std::size_t> byKey_;
  std::string key_;  // the key of the record being added, kept for its room
  CallerTotals totals_;
};

// The callers of the days' caller records (65 bytes each, oldest day first), the first `count`.
TopCallers RankCallers(const std::vector<std::string_view>& days, std::size_t count);

// The bulletin: `heading` (at most 77 characters) under the title, one row per ranked caller and
// the period's totals, or a line saying that nobody called in the period.
std::string BuildTopBulletin(const Config& config, std::string_view heading, const TopCallers& top,
                             int days);

}  // namespace tally
