/*
 * Tells what the history and the file of waiting days hold, and whether a day that ends could be
 * stored. CheckHistory looks at both files first, then reads each one that is there and has
 * SayHistoryDays describe its days and its damage. What it learns of the history decides how much
 * the waiting file matters: trouble with the history alone is a warning, and only a day that
 * neither file can take is an error.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "daily/history.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/check_rooms.h"
#include "run/findings.h"

namespace tally::check {

using platform::EntryKind;

namespace {

// The days of a history file, and what is damaged in it.
void SayHistoryDays(Findings& say, const std::string& path, std::string_view bytes,
                    std::string_view what) {
  // One scan serves both the readable days and the damage, so a damaged file still has its good
  // days counted before the warnings.
  const HistoryLayout layout = ScanHistory(bytes);
  const std::vector<HistoryBlock> days = ReadableBlocks(layout);
  std::string text = days.empty() ? "empty, no day" + std::string(what)
                                  : Count(days.size(), "day", "days") + std::string(what);
  // front() and back() need at least one day. The finding reads like "3 days kept", then the first
  // and last block's dates in file order.
  if (!days.empty()) {
    text += ", " + std::string(BlockDate(bytes, days.front())) + " to " +
            std::string(BlockDate(bytes, days.back()));
  }
  say.Ok(path, text);
  for (const std::string& damage : HistoryDamage(bytes, layout)) {
    say.Warn(path, damage +
                       ": a day change says so and records error 59 in ERROR.LOG, and the "
                       "readers skip it");
  }
}

}  // namespace

void CheckHistory(RunState& state, Findings& say) {
  const std::string historyPath = platform::HomeFile(state.homeDir, kHistoryName);
  const std::string waitingPath = platform::HomeFile(state.homeDir, kWaitingName);
  const platform::Entry history = state.platform.files.Look(historyPath);
  const platform::Entry waiting = state.platform.files.Look(waitingPath);
  // Stays false for a history that is missing, unreadable or not writable; the last test tells the
  // missing one apart by its kind.
  bool historyTakesDays = false;
  if (history.kind == EntryKind::Missing) {
    say.Ok(historyPath, "not there: no finished day is kept (make it empty to keep them)");
  } else {
    // Empty means the read failed, which differs from a history of no bytes: that one was read and
    // can take days.
    std::optional<std::string> bytes;
    try {
      bytes = platform::ReadWhole(*state.Open(historyPath, platform::OpenMode::ReadShared));
    } catch (const platform::Failure& failure) {
      say.Warn(historyPath, "cannot be read: error " + std::to_string(failure.code()) + " (" +
                                platform::ErrorMessage(failure.code(), historyPath) +
                                "): each finished day waits in " + std::string(kWaitingName));
    }
    // A history that could not be read has had its warning already, so the write code is told only
    // after a successful read.
    if (bytes && history.writeCode != 0) {
      say.Warn(historyPath, "this user may not write it (error " +
                                std::to_string(history.writeCode) +
                                "): each finished day waits in " + std::string(kWaitingName) +
                                " instead; give it to the user the board runs as");
    }
    // Both are needed: a history that may be written but not read does not count as taking days.
    historyTakesDays = bytes && history.writeCode == 0;
    if (bytes) SayHistoryDays(say, historyPath, *bytes, " kept");
  }
  if (waiting.kind != EntryKind::Missing) {
    try {
      const std::string bytes =
          platform::ReadWhole(*state.Open(waitingPath, platform::OpenMode::ReadShared));
      SayHistoryDays(say, waitingPath, bytes,
                     history.kind == EntryKind::Missing
                         ? " waiting for a TALLYDAY.HST that is not there (the reports read them)"
                         : " waiting for the history");
    } catch (const platform::Failure& failure) {
      say.Warn(waitingPath, "cannot be read: error " + std::to_string(failure.code()) + " (" +
                                platform::ErrorMessage(failure.code(), waitingPath) +
                                "): its days wait on");
    }
  }
  // A finished day the history cannot take waits in TALLYDAY.HSP; only when that cannot take it
  // either does the day change fail.
  if (history.kind != EntryKind::Missing && !historyTakesDays && waiting.writeCode != 0) {
    // Reached even when the waiting file is not there, since its write code then tells whether it
    // could be made. With no history at all no day is kept, so nothing has to wait and this is no
    // error.
    say.Error(waitingPath,
              "the finished day waits here, since the history cannot take it, "
              "and the run of the day's first call " +
                  Fails(waiting.writeCode, waitingPath) + WhatToDo(waiting.writeCode));
  }
}

}  // namespace tally::check
