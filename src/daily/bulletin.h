#pragma once
// The "Who Called Today" bulletin, rewritten whole from the daily database in every run that gets
// this far: written beside the old one, flushed and renamed over it, so a caller never sees half a
// bulletin and a failure leaves the old one whole. Shows the last two status lines; the lock on
// the database is released only once the new bulletin is in place. Failures throw. Its frame and
// lines are BulletinText's (bulletin_text.h), its totals SumCallers' (caller_record.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/run_state.h"
#include "daily/bulletin_text.h"
#include "daily/caller_record.h"

namespace tally {

void WriteBulletin(RunState& state);

// The line that stands in for the table on a day nobody has called yet: 77 characters between
// the box's bars, shown in red.
inline constexpr std::string_view kFirstCallerGreeting =
    "              Congratulations!  You are the First Caller Today!              ";

// The whole bulletin's bytes, CR LF after every line. `callers` is empty when nobody is known to
// have called that day: `noCallers` then stands in place of the table.
std::string BuildBulletin(const Config& config, TimeMode timeMode, std::string_view dateLine,
                          const std::optional<std::vector<CallerRecord>>& callers,
                          std::string_view noCallers = kFirstCallerGreeting);
// The same from the callers' records as TALLYDAY.DAT holds them: whole 65-byte records one after
// another, each shown as DecodeCallerRecord would read it.
std::string BuildBulletinFromRecords(const Config& config, TimeMode timeMode,
                                     std::string_view dateLine,
                                     std::optional<std::string_view> records,
                                     std::string_view noCallers = kFirstCallerGreeting);

// The 5-character speed cell: "Local" for 0, right-aligned digits, thousands ("K") or millions
// ("M") for a speed that has more than five digits.
std::string SpeedCell(std::int32_t baud);

}  // namespace tally
