#pragma once
// What the fuzz targets share: a run's state over files kept in memory, on 22 December 2026, with
// a screen model; the check that aborts on a broken promise (libFuzzer keeps the input); and the
// checks that every bulletin and every daily database must pass, whatever they were made from;
// tallyday-report's files made from the input, and what a report of them must find, as a reading
// of the whole files gives it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/run_state.h"
#include "daily/bulletin_text.h"
#include "daily/caller_record.h"
#include "daily/history.h"
#include "platform/paths.h"
#include "support/fixed_clock.h"
#include "support/memory_files.h"
#include "support/screen_model.h"

// A promise the code under test broke: print it and abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                \
  do {                                                                       \
    if (!(condition)) ::tally::fuzz::Broken(#condition, __FILE__, __LINE__); \
  } while (false)

namespace tally::fuzz {

// The screen that Broken prints, to show how the run ended; null for none.
inline const test::ScreenModel*& ScreenToReport() {
  static const test::ScreenModel* screen = nullptr;
  return screen;
}

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
  if (const test::ScreenModel* screen = ScreenToReport()) {
    for (int row = 9; row <= 23; ++row) std::fprintf(stderr, "%s\n", screen->Row(row).c_str());
  }
  std::abort();
}

inline constexpr const char* kHome = "HOME";

// One run's state on files in memory; the home directory is kHome.
struct MemoryRun {
  MemoryRun() { state.homeDir = kHome; }
  std::string Home(std::string_view name) const { return platform::HomeFile(kHome, name); }

  test::MemoryFiles files;
  test::FixedClock clock{test::Dec22()};
  test::ScreenModel screen;
  Platform platform{clock, screen, files};
  RunState state{platform};
};

// Aborts unless `code` is one of `allowed`.
void ExpectCode(int code, std::initializer_list<int> allowed);

// A configuration for the bulletin: the colour lines are board codes or empty, chosen by
// `choices` (one byte per line); the title is `title` with "@" and control bytes replaced (the
// sysop's own title may hold codes on purpose, which the checks could not tell from a caller's).
Config BulletinConfig(bool wildcat, std::string_view title, std::string_view choices);

// Checks a bulletin built from `callers` (nothing: the greeting) as the board shows it: "@CLS@"
// first and the pause code last, the number of lines, every framed line 79 columns wide when
// every number fits its cell (and never narrower), no "@" and no control byte in what the board
// shows, and each caller's name and city in its own cells.
void CheckBulletin(std::string_view bulletin, const Config& config, TimeMode timeMode,
                   const std::optional<std::vector<CallerRecord>>& callers);

// The checks that hold whatever the configuration's colour lines and title hold (the sysop's own
// text, written as it stands): the lines, "@CLS@" and the pause code, and each caller row
// holding the name and the city, neutralised, right after their colour lines.
void CheckBulletinShape(std::string_view bulletin, const Config& config,
                        const std::optional<std::vector<CallerRecord>>& callers);

// The lines of a bulletin, each ended by CR LF (the last too), without their line ends.
std::vector<std::string_view> BulletinLines(std::string_view bulletin);

// What the board shows of one line of a bulletin: its text, colour codes taken out. Aborts on a
// clear or a pause inside it, which would be a caller's text turned into a board code.
std::string ShownText(std::string_view line, CodeSet codes);

// Checks each line of a bulletin's between its first and its last as the board shows it: no "@"
// and no control byte, and 79 columns wide when every number fits its cell (never narrower).
void CheckFramedLines(const std::vector<std::string_view>& lines, CodeSet codes, bool fits);

// A caller's text as a bulletin must show it: "@" and control bytes turned into "?".
std::string Neutral(std::string_view text);

// Checks a daily database after a completed merge on `today`: whole 65-byte records behind
// today's date header.
void CheckDatabaseShape(std::string_view bytes, const platform::LocalTime& today);

// The caller records of `bytes` (whole records from the second on).
std::vector<CallerRecord> DecodeCallers(std::string_view bytes);

// True when no two caller records have names that are equal upper-cased.
bool NamesAreUnique(const std::vector<CallerRecord>& callers);

// A JSON value as a strict reading of RFC 8259 gives it: numbers as their text, strings decoded
// into UTF-8, an object's members in the order written (a key written twice is kept twice).
struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;               // Number: as written; String: decoded
  std::vector<JsonValue> items;   // Array
  std::vector<std::string> keys;  // Object: its members' keys,
  std::vector<JsonValue> values;  // and their values

  // The member of that key, when it is there once; null otherwise.
  const JsonValue* Member(std::string_view key) const;
  // A number written as a whole number (no fraction, no exponent) that fits 64 bits.
  std::optional<std::int64_t> Integer() const;
};

// The one value `text` holds, blanks around it allowed; nothing for anything else: a trailing
// comma, a control byte or a bad escape in a string, a lone surrogate, bytes that are no UTF-8
// (overlong forms and surrogates included), a number JSON does not write, nesting past 64 levels.
std::optional<JsonValue> ParseJson(std::string_view text);

// ---- tallyday-report's files: made from the input, and read whole ----

// The day a report runs on, as a day number; the path of a file in the home folder.
int ReportToday();
std::string ReportHome(std::string_view name);

// One of `pool`.
template <typename T, std::size_t n>
T PickFrom(FuzzedDataProvider& in, const T (&pool)[n]) {
  return pool[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
}

// Mostly from the small range, now and then from the wide one.
int SmallOrWide(FuzzedDataProvider& in, int least, int small, int wide);

// `size` bytes of the input, zeros where it runs out.
std::string InputBytes(FuzzedDataProvider& in, std::size_t size);

// A file of blocks: days of one to five callers, their dates mostly in order from `first` on (set
// here), torn blocks, headers cut short and damage between them; caller records as a run writes
// them, names with any bytes after them, any bytes, or records that read as headers.
std::string FuzzedBlockFile(FuzzedDataProvider& in, int& first);

// `count` whole days of `callers` callers each, the last of them the day before `next`: more than
// a history holds in one piece of its reading (256 KiB) and many times the span its bisection
// narrows a place to (64 KiB), or more than the longest block and the margin a place is looked for
// in (2.4 MB).
const std::string& WholeDaysBefore(int next, int count, int callers);

// A TALLYDAY.DAT of yesterday's, today's, another day's or a damaged header, callers and a tail.
std::string FuzzedDatabase(FuzzedDataProvider& in);

// What stands at one of the home folder's paths.
enum class EntryShape { Bytes, Missing, Folder };

EntryShape EntryShapeOf(int choice);

// What a report of the days from `first` to `last` must find, as a reading of the whole files
// gives it.
// The damage a report names of one file: all of it, each piece in words, and what the report
// names of it: exactly `named` where the file's dates run in order, a last part of `all` where
// they do not (the place the bisection found may be anywhere before the period's first day).
struct ReportedDamage {
  std::string path;
  std::vector<std::string> named;
  std::vector<std::string> all;
  bool exact = true;
};

struct ReportModel {
  int first = 0;  // the days asked for
  int last = 0;
  std::map<int, std::string> days;  // and their caller records
  std::optional<int> firstHeld;
  std::optional<int> lastHeld;
  ReportedDamage history{.path = ReportHome(tally::kHistoryName)};
  ReportedDamage waiting{.path = ReportHome(tally::kWaitingName)};
};

// Adds one file of blocks, read whole: its days of the period (over those added before), the days
// it holds, and its damage as the report names it from the place its bisection finds.
void AddBlockFile(ReportModel& model, ReportedDamage& damage, const std::string& bytes);

// Adds TALLYDAY.DAT's day: its whole records behind a header of a date of the calendar.
void AddDatabaseDay(ReportModel& model, const std::string& bytes);

}  // namespace tally::fuzz
