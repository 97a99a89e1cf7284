#pragma once
// "Last callers": the newest calls TallyDay knows, across the days' boundary, newest first. Each
// caller record of a day is one call, its latest counted one of that day; a day's calls go by
// their time of call, newest first, and then by name. The days are added newest first, so that
// the list is whole once it holds as many calls as asked for. Its bulletin has the frame, colours
// and pause code of the day's bulletin; a damaged record is shown as that bulletin shows it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "daily/caller_record.h"
#include "platform/clock.h"

namespace tally {

// The minute of the day that a record's time of call gives: PCBoard's "1432 " and Wildcat's
// "14:32" alike. Nothing for a text that is no time of the day (a damaged record).
std::optional<int> MinuteOfCall(std::string_view timeOfCall);

struct LastCall {
  platform::LocalTime date;   // the day of the call
  CallerRecord caller;        // its record, as the day holds it
  std::optional<int> minute;  // MinuteOfCall of its time of call
};

// The newest calls of the days added, at most `count` of them.
class LastCallers {
 public:
  explicit LastCallers(std::size_t count) : count_(count) {}

  // A day's caller records, 65 bytes each; the days newer than it are added already. A record
  // whose time of call is no time goes after that day's others.
  void AddDay(const platform::LocalTime& date, std::string_view records);

  bool Full() const { return calls_.size() >= count_; }
  const std::vector<LastCall>& Calls() const { return calls_; }

 private:
  std::size_t count_;
  std::vector<LastCall> calls_;
};

// The bulletin of `calls`, newest first, under the title and the heading "The Last N Callers"
// (N those shown); a line saying that nobody has called in place of the table when there are
// none.
std::string BuildLastBulletin(const Config& config, TimeMode timeMode,
                              const std::vector<LastCall>& calls);

}  // namespace tally
