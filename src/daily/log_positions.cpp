/*
 * Remembers how far into each log the calls have been counted, and ties those positions to one
 * state of the database by its fingerprints before and after the merge that moved them.
 * ReadPositions takes the newest whole slot of the file, parses its text and compares the
 * fingerprints with the database's bytes: the merge is then taken as done, taken back, or written
 * again from the redo image. WritePositions puts the new text in the other slot, so that a torn
 * write leaves the previous positions readable. It needs the PositionSlots that ReadPositions
 * found, which name the slot to overwrite and the sequence to exceed. IsAfter and CountedAfter
 * order calls by day, time and name, so that a call already counted can be told from a later one.
 */
#include "daily/log_positions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "common/calendar.h"
#include "common/upper_case.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tally {

namespace {

constexpr std::string_view kMagic = "TallyDay positions 1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kFingerprintDigits = 16;

std::string Hex(std::string_view bytes) {
  std::string text;
  text.reserve(2 * bytes.size());
  for (const char c : bytes) {
    // Without the cast a byte of 128 or more could be negative and index outside the digits. Byte
    // 0x1A gives "1a".
    const auto byte = static_cast<unsigned char>(c);
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
  }
  return text;
}

std::optional<int> HexDigit(char c) {
  // Only the lower-case digits that Hex writes are found; "1A" is refused, so each value has one
  // spelling.
  const std::size_t at = kHexDigits.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int>(at);
}

std::optional<std::string> Unhex(std::string_view text) {
  // An odd length is refused first, so that text[i + 1] below stays within the text.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const auto high = HexDigit(text[i]);
    const auto low = HexDigit(text[i + 1]);
    if (!high || !low) return std::nullopt;
    bytes += static_cast<char>(*high * 16 + *low);
  }
  return bytes;
}

std::string Fingerprint(std::uint64_t value) {
  std::string text(kFingerprintDigits, '0');
  // Filled from the last digit back, so the leading zeros stay and the width is 16 whatever the
  // value: 0x2f gives fourteen zeros and then "2f". The parser relies on that width to find the
  // two fingerprints by place.
  for (std::size_t i = kFingerprintDigits; i-- > 0; value >>= 4) text[i] = kHexDigits[value & 0xF];
  return text;
}

std::optional<std::uint64_t> ReadFingerprint(std::string_view text) {
  if (text.size() != kFingerprintDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = HexDigit(c);
    if (!digit) return std::nullopt;
    // Sixteen digits of four bits fill the 64 exactly, so the shifts lose nothing.
    value = value << 4 | static_cast<std::uint64_t>(*digit);
  }
  return value;
}

// Decimal digits without a leading zero or sign, 1 or more; 0 alone where `zero` allows it.
std::optional<std::int64_t> ReadEnd(std::string_view text, bool zero) {
  if (zero && text == "0") return 0;
  if (text.empty() || text.front() == '0' ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A position is a length of a log, which the platform counts in 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// How many check bytes a position must carry: as many as its end, up to kPositionCheckBytes. A
// position at 0 carries none. ReadPosition refuses any other number, so the end and the check
// cannot disagree in length.
std::size_t CheckSize(std::int64_t end) {
  return static_cast<std::size_t>(std::min<std::int64_t>(end, kPositionCheckBytes));
}

// "<end> <check>" of a "log" or "was" line, with what follows it (a log's path) in `rest`.
// A "was" position has no path after it, and may be the log's start.
std::optional<LogPosition> ReadPosition(std::string_view text, std::string_view* rest) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  // A null `rest` means a "was" line, and only there may the end be 0. FormatPositions writes that
  // as "was 0 " with its trailing blank; the check after the blank is then empty, which is the
  // size CheckSize(0) asks for.
  const auto end = ReadEnd(text.substr(0, blank), rest == nullptr);
  if (!end) return std::nullopt;
  text.remove_prefix(blank + 1);
  const std::size_t checkEnd = rest ? text.find(' ') : text.size();
  if (checkEnd == std::string_view::npos) return std::nullopt;
  auto check = Unhex(text.substr(0, checkEnd));
  if (!check || check->size() != CheckSize(*end)) return std::nullopt;
  // Everything after the second blank is the path, blanks included, which is why the path is the
  // last thing on a "log" line.
  if (rest) *rest = text.substr(checkEnd + 1);
  return LogPosition{.end = *end, .check = std::move(*check)};
}

// A path as the command line names it, upper-cased, on one line.
bool IsLogName(std::string_view log) {
  // The path must be in upper case already, so one log cannot stand in the file under two
  // spellings that differ only in case.
  return !log.empty() && UpperCase(log) == log && log.find_first_of("\r\n") == log.npos;
}

std::optional<LogPosition> ReadLogLine(std::string_view line) {
  if (!line.starts_with("log ")) return std::nullopt;
  std::string_view log;
  auto position = ReadPosition(line.substr(4), &log);
  if (!position || !IsLogName(log)) return std::nullopt;
  position->log = std::string(log);
  return position;
}

std::string LogLine(const LogPosition& position) {
  return "log " + std::to_string(position.end) + " " + Hex(position.check) + " " + position.log;
}

constexpr std::size_t kStoredTimeWidth = 5;
constexpr std::size_t kNameKeyWidth = 21;

// The words of a line after its first, each ended by one blank or the line's end (an empty word
// between two blanks included).
std::vector<std::string_view> WordsAfterTheFirst(std::string_view line) {
  std::vector<std::string_view> words;
  // A missing blank makes find return npos, and npos + 1 wraps to 0, which ends the loop: at once
  // for a line of one word, otherwise after the last word. An empty word is kept, so "redo 0 0  0
  // " still yields five words, two of them empty.
  for (std::size_t at = line.find(' ') + 1; at != 0;) {
    const std::size_t blank = line.find(' ', at);
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// "last <day> <time> <name>...".
std::optional<LastCounted> ReadLastLine(std::string_view line) {
  if (!line.starts_with("last ")) return std::nullopt;
  const std::vector<std::string_view> words = WordsAfterTheFirst(line);
  if (words.size() < 3 || !ParseDatabaseDate(words[0])) return std::nullopt;
  LastCounted last{.day = std::string(words[0])};
  auto time = Unhex(words[1]);
  if (!time || time->size() != kStoredTimeWidth) return std::nullopt;
  last.time = std::move(*time);
  for (std::size_t i = 2; i < words.size(); ++i) {
    auto name = Unhex(words[i]);
    if (!name || name->size() != kNameKeyWidth) return std::nullopt;
    last.names.push_back(std::move(*name));
  }
  return last;
}

std::string LastLine(const LastCounted& last) {
  std::string line = "last " + last.day + " " + Hex(last.time);
  for (const std::string& name : last.names) line += " " + Hex(name);
  return line;
}

// "redo <size> <offset> <bytes> <size before> <bytes before>", the bytes within their sizes, at
// most kMostRedoBytes of them.
std::optional<RedoImage> ReadRedoLine(std::string_view line) {
  const std::vector<std::string_view> words = WordsAfterTheFirst(line);
  if (words.size() != 5) return std::nullopt;
  const auto size = ReadEnd(words[0], true);
  const auto offset = ReadEnd(words[1], true);
  auto bytes = Unhex(words[2]);
  const auto sizeBefore = ReadEnd(words[3], true);
  auto before = Unhex(words[4]);
  // `before` holds what the database had under `bytes`, so it is shorter where the merge made the
  // file grow. With offset 585, 130 new bytes and a size before of 650, clamp(650 - 585, 0, 130)
  // asks for 65 old bytes; an image written wholly past the old end has none.
  if (!size || !offset || !bytes || !sizeBefore || !before || bytes->size() > kMostRedoBytes ||
      *offset + static_cast<std::int64_t>(bytes->size()) > *size ||
      static_cast<std::int64_t>(before->size()) !=
          std::clamp<std::int64_t>(*sizeBefore - *offset, 0,
                                   static_cast<std::int64_t>(bytes->size()))) {
    return std::nullopt;
  }
  return RedoImage{.size = *size,
                   .offset = *offset,
                   .bytes = std::move(*bytes),
                   .sizeBefore = *sizeBefore,
                   .before = std::move(*before)};
}

// Brings a time to the form a "last" line keeps, cut or padded with blanks to 5 bytes, so that
// IsAfter and CountedAfter compare like with like.
std::string StoredTime(std::string_view time) {
  std::string stored(time.substr(0, kStoredTimeWidth));
  stored.resize(kStoredTimeWidth, ' ');
  return stored;
}

}  // namespace

namespace {

constexpr std::string_view kSlotsMagic = "TallyDay positions 2 ";
constexpr std::size_t kLeastCapacity = 1024;
// Twice the longest text, since a slot also holds the header line before its text.
constexpr std::size_t kMostCapacity = 2 * kMostPositionsBytes;

// FNV-1a in 64 bits, with unsigned arithmetic that wraps. Passing an earlier result as `hash`
// carries on from it, so hashing two pieces in turn equals hashing them joined.
std::uint64_t Fnv(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325u) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// Covers the sequence as well as the text, so a slot whose sequence was damaged is refused rather
// than taken for a newer one.
std::uint64_t SlotChecksum(std::uint64_t sequence, std::string_view text) {
  return Fnv(text, Fnv(std::to_string(sequence) + " "));
}

// The header line gives the sequence, the text's length and the checksum. The length matters
// because a slot is overwritten in place: the end of a longer earlier text may remain after this
// one, and ReadSlot must not take it in.
std::string SlotBytes(std::uint64_t sequence, std::string_view text) {
  return std::string(kSlotsMagic) + std::to_string(sequence) + " " + std::to_string(text.size()) +
         " " + Fingerprint(SlotChecksum(sequence, text)) + std::string(kLineEnd) +
         std::string(text);
}

// A slot's sequence and text, when it is whole.
struct Slot {
  std::uint64_t sequence = 0;
  std::string_view text;
};

std::optional<std::uint64_t> ReadNumberWord(std::string_view word) {
  // Nineteen digits always fit in 64 unsigned bits, so from_chars below cannot overflow and its
  // result needs no look.
  if (word.empty() || word.size() > 19 || (word.size() > 1 && word.front() == '0') ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  std::from_chars(word.data(), word.data() + word.size(), value);
  return value;
}

std::optional<Slot> ReadSlot(std::string_view region) {
  if (!region.starts_with(kSlotsMagic)) return std::nullopt;
  const std::size_t lineEnd = region.find(kLineEnd);
  if (lineEnd == std::string_view::npos) return std::nullopt;
  const std::string_view line = region.substr(kSlotsMagic.size(), lineEnd - kSlotsMagic.size());
  const std::size_t first = line.find(' ');
  // When `first` is npos, first + 1 wraps to 0 and this search finds nothing either, so both can
  // be tested together afterwards.
  const std::size_t second = line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  const auto sequence = ReadNumberWord(line.substr(0, first));
  const auto length = ReadNumberWord(line.substr(first + 1, second - first - 1));
  const auto checksum = ReadFingerprint(line.substr(second + 1));
  const std::size_t start = lineEnd + kLineEnd.size();
  // The length is held against what remains of this half, so a damaged one cannot reach into the
  // other slot or past the file.
  if (!sequence || !length || !checksum || *length > region.size() - start) return std::nullopt;
  const std::string_view text = region.substr(start, static_cast<std::size_t>(*length));
  if (SlotChecksum(*sequence, text) != *checksum) return std::nullopt;
  return Slot{*sequence, text};
}

// The two slots of a file of them, each half of it; nothing for a file of another size.
struct SlotFile {
  std::size_t capacity = 0;
  std::array<std::optional<Slot>, 2> slots;
};

std::optional<SlotFile> ReadSlots(std::string_view bytes) {
  // Each slot is a power of two from kLeastCapacity: a file cut short or grown is none of them.
  const std::size_t capacity = bytes.size() / 2;
  // capacity & (capacity - 1) is 0 only for a power of two: 1024 & 1023 is 0, while 1536 & 1535 is
  // 1024. The smallest file accepted is 2048 bytes.
  if (bytes.size() % 2 != 0 || capacity < kLeastCapacity || capacity > kMostCapacity ||
      (capacity & (capacity - 1)) != 0) {
    return std::nullopt;
  }
  SlotFile file{.capacity = capacity, .slots = {}};
  for (std::size_t i = 0; i < 2; ++i)
    file.slots[i] = ReadSlot(bytes.substr(i * capacity, capacity));
  return file;
}

// The newest whole slot's index.
std::optional<std::size_t> NewestSlot(const SlotFile& file) {
  const auto& [zero, one] = file.slots;
  if (!zero && !one) return std::nullopt;
  if (!one) return 0;
  if (!zero) return 1;
  // Equal sequences give the first slot, so the choice does not depend on anything else.
  return zero->sequence >= one->sequence ? 0 : 1;
}

std::optional<PositionFile> ParsePositionsText(std::string_view bytes);

}  // namespace

std::optional<PositionFile> ParsePositions(std::string_view bytes) {
  // A file of slots whose first was torn need not start with one: any whole slot makes it one.
  if (const std::optional<SlotFile> file = ReadSlots(bytes)) {
    if (const std::optional<std::size_t> newest = NewestSlot(*file)) {
      // The text inside a slot is the same "positions 1" text that may also make up a whole file,
      // so one parser serves both forms. Should this text not parse, the older slot is not tried.
      return ParsePositionsText(file->slots[*newest]->text);
    }
  }
  // Marked as slots but with none whole: damaged, not plain text.
  if (bytes.starts_with(kSlotsMagic)) return std::nullopt;
  return ParsePositionsText(bytes);
}

// What the next write needs to know: the size of a slot, the sequence to go beyond, and which half
// may be lost. That is the half that is not the newest whole slot, be it older, torn or still
// empty. A file without a whole slot gives a default PositionSlots.
PositionSlots SlotsOf(std::string_view bytes) {
  const std::optional<SlotFile> file = ReadSlots(bytes);
  if (!file) return {};
  const std::optional<std::size_t> newest = NewestSlot(*file);
  if (!newest) return {};
  return {
      .capacity = file->capacity, .older = 1 - *newest, .sequence = file->slots[*newest]->sequence};
}

namespace {

std::optional<PositionFile> ParsePositionsText(std::string_view bytes) {
  // The last line must be ended too. A text cut short inside a line is refused here, and the
  // search for a line end below always finds one.
  if (bytes.size() > kMostPositionsBytes || !bytes.ends_with(kLineEnd)) return std::nullopt;
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find(kLineEnd, at);
    const std::string_view line = bytes.substr(at, end - at);
    // A lone CR or LF within a line is refused, so lines split in one way only.
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    lines.push_back(line);
    at = end + kLineEnd.size();
  }
  if (lines.size() < 2 || lines[0] != kMagic) return std::nullopt;

  PositionFile file;
  const std::string_view database = lines[1];
  constexpr std::string_view kDatabase = "database ";
  constexpr std::string_view kFrom = " from ";
  // The exact length comes first, since the pieces below are taken by their place in the line.
  if (database.size() != kDatabase.size() + 2 * kFingerprintDigits + kFrom.size() ||
      !database.starts_with(kDatabase) ||
      database.substr(kDatabase.size() + kFingerprintDigits, kFrom.size()) != kFrom) {
    return std::nullopt;
  }
  const auto after = ReadFingerprint(database.substr(kDatabase.size(), kFingerprintDigits));
  const auto before = ReadFingerprint(database.substr(database.size() - kFingerprintDigits));
  if (!after || !before) return std::nullopt;
  file.databaseAfter = *after;
  file.databaseBefore = *before;

  std::size_t first = 2;
  if (lines.size() > 2 && lines[2].starts_with("redo ")) {
    file.redo = ReadRedoLine(lines[2]);
    if (!file.redo) return std::nullopt;
    first = 3;
  }
  // Views into `bytes`, which outlives them; the paths in file.logs would not do, as the vector
  // moves its elements when it grows.
  std::set<std::string_view> seen;
  // The position the next "last" line belongs to: the one of the line before it.
  LogPosition* previous = nullptr;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.starts_with("last ")) {
      // A "last" line must directly follow its position, and each position has one at most.
      // `previous` is cleared or set anew for each other line, so it never outlives a push_back
      // that moves the vector.
      if (!previous || previous->last) return std::nullopt;
      previous->last = ReadLastLine(line);
      if (!previous->last) return std::nullopt;
      continue;
    }
    previous = nullptr;
    // Only the first log can have a "was" line: it is the one whose position the merge moved.
    // After a second log, or a second time, the line falls through to ReadLogLine, which refuses
    // it.
    if (line.starts_with("was ") && file.logs.size() == 1 && !file.moved) {
      file.moved = true;
      // The moved log had no position before the merge: `moved` is set and `was` stays empty,
      // which makes SettledPositions drop the log altogether when the merge is taken back.
      if (line == "was none") continue;
      file.was = ReadPosition(line.substr(4), nullptr);
      if (!file.was) return std::nullopt;
      file.was->log = file.logs.front().log;
      previous = &*file.was;
      continue;
    }
    auto position = ReadLogLine(line);
    // One path on two lines would leave it open which position holds, so the whole file is
    // refused.
    if (!position || !seen.insert(line.substr(line.size() - position->log.size())).second) {
      return std::nullopt;
    }
    file.logs.push_back(std::move(*position));
    previous = &file.logs.back();
  }
  if (file.logs.size() > kMostLogPositions) return std::nullopt;
  return file;
}

}  // namespace

bool IsWellFormedPositions(std::string_view bytes) {
  return ParsePositions(bytes).has_value();
}

// Writes what ParsePositionsText reads, in the order it insists on: the redo line before the logs,
// each "last" line right after its position, and the "was" line after the first log and that log's
// own "last". A change to one needs the same change to the other.
std::string FormatPositions(const PositionFile& file) {
  std::string text(kMagic);
  text += kLineEnd;
  text +=
      "database " + Fingerprint(file.databaseAfter) + " from " + Fingerprint(file.databaseBefore);
  text += kLineEnd;
  if (const auto& redo = file.redo) {
    text += "redo " + std::to_string(redo->size) + " " + std::to_string(redo->offset) + " " +
            Hex(redo->bytes) + " " + std::to_string(redo->sizeBefore) + " " + Hex(redo->before);
    text += kLineEnd;
  }
  for (std::size_t i = 0; i < file.logs.size(); ++i) {
    text += LogLine(file.logs[i]);
    text += kLineEnd;
    if (file.logs[i].last) text += LastLine(*file.logs[i].last) + std::string(kLineEnd);
    if (i > 0 || !file.moved) continue;
    text += file.was ? "was " + std::to_string(file.was->end) + " " + Hex(file.was->check)
                     : std::string("was none");
    text += kLineEnd;
    if (file.was && file.was->last) text += LastLine(*file.was->last) + std::string(kLineEnd);
  }
  return text;
}

// Whether a call comes after everything counted up to `last`. At the same day and time the names
// decide: two callers can share a stored time, and one not yet among the names is still new. A day
// that cannot be read gives false, so such a call does not move an existing record forward.
bool IsAfter(const LastCounted& last, std::string_view day, std::string_view time,
             std::string_view nameKey) {
  const auto callDay = ParseDatabaseDate(day);
  const auto lastDay = ParseDatabaseDate(last.day);
  if (!callDay || !lastDay) return false;
  // Compared as day numbers because the text puts the month first: 12-31 of one year would sort
  // after 01-01 of the next.
  if (DayNumber(*callDay) != DayNumber(*lastDay)) return DayNumber(*callDay) > DayNumber(*lastDay);
  const std::string stored = StoredTime(time);
  if (stored != last.time) return stored > last.time;
  return std::find(last.names.begin(), last.names.end(), nameKey) == last.names.end();
}

LastCounted CountedAfter(const std::optional<LastCounted>& last, std::string_view day,
                         std::string_view time, std::string_view nameKey) {
  // A call no later than the last counted changes nothing.
  if (last && !IsAfter(*last, day, time, nameKey)) return *last;
  const std::string stored = StoredTime(time);
  // The same day and time as before: the name joins those already there. Starting the list again
  // would make the earlier callers of that time look new.
  if (last && last->day == day && last->time == stored) {
    LastCounted same = *last;
    if (std::find(same.names.begin(), same.names.end(), nameKey) == same.names.end()) {
      same.names.emplace_back(nameKey);
    }
    return same;
  }
  // A later day or time needs only this one name, for IsAfter looks at the names only when day and
  // time are equal.
  return {.day = std::string(day), .time = stored, .names = {std::string(nameKey)}};
}

// The result is kept in the positions file and compared by later runs, so another way of hashing
// would make existing files match no database.
std::uint64_t DatabaseFingerprint(std::string_view database) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : database) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::optional<std::vector<LogPosition>> SettledPositions(const PositionFile& file,
                                                         std::string_view database) {
  const std::uint64_t now = DatabaseFingerprint(database);
  // The database is as the merge left it, so the positions stand as written.
  if (now == file.databaseAfter) return file.logs;
  // The merge did not reach the disk: the writer failed or lost its power before it wrote the
  // database, or after it had emptied it for a new day. Its log is back where it was, so that
  // the next run on that log counts those calls again.
  if (now != file.databaseBefore && !database.empty()) return std::nullopt;
  if (!file.moved) return file.logs;
  // Takes the merge back: the first log gets its earlier position, or goes when it had none, while
  // the other logs keep theirs, as the merge did not move them.
  std::vector<LogPosition> logs(file.logs.begin() + 1, file.logs.end());
  if (file.was) logs.insert(logs.begin(), *file.was);
  return logs;
}

// Decides whether the database is this merge half written, and gives the bytes it should have had.
// The size must be the one before or after, each byte under the image must be old, new or zero,
// and the finished result must have the fingerprint the file promises. That last test also covers
// the bytes outside the image.
std::optional<std::string> RedoneDatabase(const PositionFile& file, std::string_view database) {
  if (!file.redo) return std::nullopt;
  const RedoImage& redo = *file.redo;
  const auto size = static_cast<std::int64_t>(database.size());
  if (size != redo.size && size != redo.sizeBefore) return std::nullopt;
  // A torn write leaves each of its bytes old or new, or a zero where the file grew or was
  // emptied first.
  for (std::size_t i = 0; i < redo.bytes.size(); ++i) {
    const auto at = static_cast<std::size_t>(redo.offset) + i;
    // A database still at its old, shorter size simply lacks the rest of the image, and the resize
    // below makes room for it.
    if (at >= database.size()) break;
    const char now = database[at];
    const bool old = now == '\0' || (i < redo.before.size() && now == redo.before[i]);
    if (!old && now != redo.bytes[i]) return std::nullopt;
  }
  std::string redone(database);
  // Cuts as well as grows, for a merge may leave the database shorter than it was.
  redone.resize(static_cast<std::size_t>(file.redo->size), '\0');
  redone.replace(static_cast<std::size_t>(file.redo->offset), file.redo->bytes.size(),
                 file.redo->bytes);
  if (DatabaseFingerprint(redone) != file.databaseAfter) return std::nullopt;
  return redone;
}

PositionsRead ReadPositions(RunState& state) {
  const std::string databasePath = state.currentPath;
  PositionsRead read;
  const std::unique_ptr<platform::File> file = state.Open(
      platform::HomeFile(state.homeDir, kPositionsName), platform::OpenMode::ExistingRecords);
  if (file) {
    // One byte more than a file of ours can hold tells a longer one.
    const std::string bytes = platform::ReadStart(*file, 2 * kMostCapacity + 1);
    read.slots = SlotsOf(bytes);
    const std::optional<PositionFile> parsed = ParsePositions(bytes);
    std::optional<std::vector<LogPosition>> logs;
    // A database whose bytes were not read counts as empty, which SettledPositions takes for a
    // merge that did not reach the disk.
    if (parsed) logs = SettledPositions(*parsed, state.databaseBytes.value_or(""));
    // A cut tore the writer's merge: it is written again as the file says, and every position
    // holds.
    if (parsed && !logs && state.database) {
      if (auto redone = RedoneDatabase(*parsed, state.databaseBytes.value_or(""))) {
        // From here on the work is on the database, so currentPath names it again before the first
        // write.
        state.currentPath = databasePath;
        state.database->WriteAt(parsed->redo->offset, parsed->redo->bytes);
        state.database->Truncate(parsed->redo->size);
        state.database->Flush();
        // Only after the flush do the bytes in memory become the repaired ones, so the rest of the
        // run works from what is in the file.
        state.databaseBytes = std::move(*redone);
        logs = parsed->logs;
      }
    }
    if (!parsed) {
      read.found = PositionsRead::Found::Damaged;
    } else if (!logs) {
      read.found = PositionsRead::Found::OtherDatabase;
      // Only the log whose merge the database does not show loses its position.
      read.logs = parsed->logs;
      if (parsed->moved && !read.logs.empty()) read.logs.erase(read.logs.begin());
    } else {
      read.found = PositionsRead::Found::Positions;
      read.logs = std::move(*logs);
    }
  }
  // Set back on this path too, since currentPath must not stay on the positions file once it has
  // been read.
  state.currentPath = databasePath;
  return read;
}

void WritePositions(RunState& state, const PositionFile& file, const PositionSlots& slots) {
  const std::string databasePath = state.currentPath;
  state.currentPath = platform::HomeFile(state.homeDir, kPositionsName);
  const std::string text = FormatPositions(file);
  const std::string slot = SlotBytes(slots.sequence + 1, text);
  std::unique_ptr<platform::File> held;
  // Written in place only when the slot fits in one half. A capacity of 0, as for a file without a
  // whole slot, never does, and the file is then made anew, as it also is when it cannot be
  // opened.
  if (slots.capacity >= slot.size()) {
    held = state.Open(state.currentPath, platform::OpenMode::ExistingRecords);
  }
  if (held) {
    // The offset is 0 or one capacity, so the newest slot is not touched. If this write is cut
    // short, the checksum refuses the torn half and the next reading falls back to the newest
    // slot, with its lower sequence.
    held->WriteAt(static_cast<std::int64_t>(slots.older * slots.capacity), slot);
    held->Flush();
  } else {
    // Made anew, each slot the least power of two that holds this text: a disk's page for the
    // file of a board of one or two nodes. A text that outgrows it later makes it anew again.
    std::size_t capacity = kLeastCapacity;
    while (capacity < slot.size() && capacity < kMostCapacity) capacity *= 2;
    std::string bytes = slot;
    // The second half is all zeros, which ReadSlot refuses for want of the magic, so the first is
    // the newest and the next write goes to the second. A slot of 600 bytes gets a capacity of
    // 1024 and a file of 2048.
    bytes.resize(2 * capacity, '\0');
    platform::WriteWholeFile(state.platform.files, state.currentPath, bytes);
  }
  // Reached only when the write succeeded; if a step above throws, currentPath still names the
  // positions file.
  state.currentPath = databasePath;
}

}  // namespace tally
