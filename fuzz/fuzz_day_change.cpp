// A day change on a board that keeps a history, whatever TALLYDAY.HST and TALLYDAY.HSP hold (any
// bytes, a folder in the file's place, no file) and whichever one of their operations fails
// (a full disk, a refusal, a bad disk). No day is lost: the finished day, every day waiting in
// TALLYDAY.HSP and every day the history held (a torn block's whole records, or another block of
// its day) can still be read, from the history or from TALLYDAY.HSP, unless the step failed,
// naming TALLYDAY.HSP, and the database keeps the day.
// Without a history nothing is made or changed, and the run shows five status lines at most.
// An eighth of the inputs put the history's bytes after 2.6 MB of whole days, more than the tail
// a day change reads, so that a waiting day is looked for further back by its date.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.h"
#include "daily/caller_record.h"
#include "daily/history.h"
#include "fuzz_support.h"
#include "platform/failure.h"
#include "support/recording_files.h"

namespace {

using tally::kRecordSize;

// A day as a reader finds it: its date and its whole caller records.
struct Day {
  std::string date;
  std::string records;
  bool torn = false;  // the whole records of a torn block

  bool Same(const Day& other) const { return date == other.date && records == other.records; }
};

std::vector<Day> DaysOf(const std::optional<std::string>& bytes) {
  std::vector<Day> days;
  if (!bytes) return days;
  const tally::HistoryLayout layout = tally::ScanHistory(*bytes);
  for (const tally::HistoryBlock& block : tally::ReadableBlocks(layout)) {
    const bool torn = layout.torn && block.offset == layout.torn->offset;
    days.push_back({std::string(tally::BlockDate(*bytes, block)),
                    std::string(tally::BlockRecords(*bytes, block)), torn});
  }
  return days;
}

bool Holds(const std::vector<Day>& days, const Day& day) {
  return std::any_of(days.begin(), days.end(), [&](const Day& d) { return d.Same(day); });
}

// For a broken promise: what the step did, and the days of a file.
void Print(const tally::test::RecordingFiles& files) {
  for (const std::string& step : files.Journal()) std::fprintf(stderr, "  %s\n", step.c_str());
}
void Print(const char* what, const std::vector<Day>& days) {
  std::fprintf(stderr, "%s:\n", what);
  for (const Day& day : days) {
    std::fprintf(stderr, "  %s, %zu records%s\n", day.date.c_str(),
                 day.records.size() / kRecordSize, day.torn ? " (torn)" : "");
  }
}

// Whole days of twenty callers each, from the 1st of January 2008 on.
const std::string& LongHistory() {
  static const std::string days = [] {
    std::string bytes;
    const int first = tally::DayNumber({2008, 1, 1});
    for (int day = first; day < first + 1900; ++day) {
      bytes += tally::EncodeCallerRecord(
          {.name = "\x1A" + tally::platform::FormatDate(tally::DateOfDay(day)), .calls = 20});
      for (int caller = 0; caller < 20; ++caller) {
        bytes += tally::EncodeCallerRecord(
            {.name = "CALLER " + std::to_string(caller), .calls = 1, .minutes = 26});
      }
    }
    return bytes;
  }();
  return days;
}

// What the input puts at one of the two paths.
enum class Shape { Missing, Folder, Bytes };

std::optional<std::string> Place(tally::test::MemoryFiles& files, const std::string& path,
                                 Shape shape, std::string bytes) {
  if (shape == Shape::Missing) return std::nullopt;
  if (shape == Shape::Folder) {
    files.PutFolder(path);
    return std::nullopt;
  }
  files.Put(path, bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static constexpr std::array<int, 4> kCodes = {
      tally::platform::kDiskFull, tally::platform::kPermissionDenied,
      tally::platform::kDiskMediaError, tally::platform::kDiskNotReady};
  const auto historyShape = static_cast<Shape>(input.ConsumeIntegralInRange(0, 2));
  const auto waitingShape = static_cast<Shape>(input.ConsumeIntegralInRange(0, 2));
  const int failAt = input.ConsumeIntegralInRange(0, 24);  // 0: nothing fails
  const int code = kCodes[input.ConsumeIntegralInRange<std::size_t>(0, kCodes.size() - 1)];
  std::string historyBytes = input.ConsumeRandomLengthString(4000);
  if (size > 0 && (data[0] & 7) == 5) historyBytes = LongHistory() + historyBytes;
  const std::string waitingBytes = input.ConsumeRemainingBytesAsString();

  tally::test::MemoryFiles memory;
  tally::test::RecordingFiles files(memory);
  tally::test::FixedClock clock{tally::test::Dec22()};
  tally::test::ScreenModel screen;
  tally::Platform platform{clock, screen, files};
  tally::RunState state(platform);
  state.homeDir = tally::fuzz::kHome;
  state.screen.row = 9;
  const auto home = [](std::string_view name) {
    return tally::platform::HomeFile(tally::fuzz::kHome, name);
  };
  const std::string historyPath = home(tally::kHistoryName);
  const std::string waitingPath = home(tally::kWaitingName);
  const std::optional<std::string> history = Place(memory, historyPath, historyShape, historyBytes);
  const std::optional<std::string> waiting = Place(memory, waitingPath, waitingShape, waitingBytes);
  int count = 0;
  files.failWhen = [&](const tally::test::FileOperation& operation) {
    const bool ours = operation.path == historyPath || operation.path == waitingPath;
    return ours && ++count == failAt ? code : 0;
  };

  // The 21st, with two callers, ends.
  std::string database = tally::EncodeCallerRecord(tally::DateHeader({2026, 12, 21}));
  database += tally::EncodeCallerRecord({.name = "JOHN DOE", .timeOfCall = "0915", .calls = 2});
  database += tally::EncodeCallerRecord({.name = "Mary Roe", .from = "Tulsa, OK", .calls = 1});
  const Day finished{"12-21-2026", database.substr(kRecordSize)};
  state.currentPath = home("TALLYDAY.DAT");
  const auto before = memory.Contents();
  try {
    tally::KeepFinishedDay(state, database);
  } catch (const tally::platform::Failure& failure) {
    // Only when TALLYDAY.HSP cannot take the day either; the run stops, the database keeps it.
    FUZZ_CHECK(failure.code() == code || failure.code() == tally::platform::kPathFileAccessError);
    FUZZ_CHECK(state.currentPath == waitingPath);
    FUZZ_CHECK(historyShape != Shape::Missing);
    return 0;
  }
  FUZZ_CHECK(state.currentPath == home("TALLYDAY.DAT"));
  FUZZ_CHECK(state.screen.row <= 9 + 5);
  if (historyShape == Shape::Missing) {
    FUZZ_CHECK(memory.Contents() == before);  // no history: nothing made or changed
    return 0;
  }
  const std::vector<Day> historyAfter = DaysOf(memory.Get(historyPath));
  std::vector<Day> kept = historyAfter;
  const std::vector<Day> waitingAfter = DaysOf(memory.Get(waitingPath));
  kept.insert(kept.end(), waitingAfter.begin(), waitingAfter.end());
  const std::vector<Day> waited = DaysOf(waiting);
  const auto lost = [&](const Day& day) {
    if (Holds(kept, day)) return false;
    // The whole records of a torn block give way to another block of its day: the day written
    // again whole, or (in files no run leaves so) a waiting day's.
    if (day.torn && std::any_of(kept.begin(), kept.end(),
                                [&](const Day& other) { return other.date == day.date; })) {
      return false;
    }
    std::fprintf(stderr, "lost: %s\n", day.date.c_str());
    Print(files);
    Print("history before", DaysOf(history));
    Print("waiting before", waited);
    Print("history after", historyAfter);
    Print("waiting after", waitingAfter);
    return true;
  };
  FUZZ_CHECK(!lost(finished));
  for (const Day& day : waited) FUZZ_CHECK(!lost(day));
  for (const Day& day : DaysOf(history)) FUZZ_CHECK(!lost(day));
  return 0;
}
