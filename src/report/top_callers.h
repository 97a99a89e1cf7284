#pragma once
// "Top callers": the callers of a period, each matched across the days as the database matches a
// caller (the upper-cased 21 characters of the name), ranked by one measure (calls, minutes,
// messages, uploads or downloads), and the bulletin that lists the first of them in the frame,
// colours and pause code of the day's bulletin, with a totals line for the whole period. The
// callers are summed a day at a time, so that the days can be read one after another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/config.h"
#include "daily/caller_record.h"
#include "report/period.h"

namespace tally {

// What a list ranks its callers by.
enum class Measure { Calls, Minutes, Messages, Uploads, Downloads };

// The measure a sysop names on the command line ("calls", "minutes", "messages", "uploads",
// "downloads"), or none.
std::optional<Measure> MeasureNamed(std::string_view name);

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
  std::vector<RankedCaller> ranked;  // the first `count` above 0, best first
  // Every caller and every count of the period, not only the ranked ones: the days' SumCallers,
  // but for `callers`, which counts each caller of the period once.
  CallerTotals totals;
};

// The callers of a period, summed as its days are added, oldest first. Each day's bytes are
// needed only while it is added.
class CallerTally {
 public:
  // A day's caller records, 65 bytes each.
  void AddDay(std::string_view records);

  // Every caller and every count of the days added: the days' SumCallers, but for `callers`, which
  // counts each caller once.
  CallerTotals Totals() const;

  // The callers whose `measure` is above 0, the first `count` of them: by the measure, then by
  // calls, then by name (upper-cased, compared byte by byte as unsigned codes). By calls, minutes
  // come between the calls and the name.
  TopCallers Top(Measure measure, std::size_t count) const;

 private:
  // A caller while the days are added: the texts at their record widths, copied in place, since
  // a day's bytes go once it is added.
  struct Summed {
    std::string key;  // the name's 21 characters upper-cased, as the database matches a caller
    std::array<char, kNameWidth> name{};
    std::array<char, kFromWidth> from{};
    std::int64_t calls = 0;
    std::int64_t minutes = 0;
    std::int64_t messages = 0;
    std::int64_t uploads = 0;
    std::int64_t downloads = 0;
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

// "Top 10 Uploaders from December 1st, 2026 to December 22nd, 2026": the list's name and its
// days, at most 75 characters.
std::string TopHeading(Measure measure, int count, const Period& period);

// The bulletin: `heading` (at most 77 characters) under the title, one row per ranked caller and
// the period's totals over `days`; or, when none is ranked, a line saying that nobody called in
// the period (or uploaded, or so on) in place of the table.
std::string BuildTopBulletin(const Config& config, Measure measure, std::string_view heading,
                             const TopCallers& top, int days);

}  // namespace tally
