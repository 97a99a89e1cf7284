#include "report/top_callers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "common/upper_case.h"
#include "daily/bulletin.h"
#include "daily/caller_record.h"

namespace tally {

namespace {

constexpr std::size_t kTitleWidth = 76;
// Rank, name, from, calls, minutes, messages, uploads, downloads; with the bars between them, the
// 77 columns of the day's bulletin. Sums of a month need wider cells than a day's.
constexpr std::initializer_list<int> kColumns = {4, 21, 21, 5, 6, 5, 4, 4};

using CaseTable = std::array<char, 256>;

// UpperCase of every byte, looked up in place for each character of each record.
CaseTable MakeCaseTable() {
  CaseTable table;
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = UpperCase(static_cast<char>(c));
  return table;
}

// The name's 21 characters upper-cased, as the database matches a caller, in three words (the
// last ending in three zero bytes): a year of records is matched a word at a time.
struct NameKey {
  std::array<std::uint64_t, 3> words{};

  bool operator==(const NameKey& other) const {
    return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2];
  }
  // In the order of the characters' codes, character by character.
  bool operator<(const NameKey& other) const {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i] != other.words[i]) return Swapped(words[i]) < Swapped(other.words[i]);
    }
    return false;
  }

 private:
  // The first character in the highest byte: numbers compared as the characters are.
  static std::uint64_t Swapped(std::uint64_t word) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = swapped << 8 | ((word >> (8 * i)) & 0xFF);
    return swapped;
  }
};

// Character i in byte i % 8 of word i / 8, built in registers.
NameKey KeyOf(std::string_view record, const CaseTable& upper) {
  NameKey key;
  for (std::size_t i = 0; i < kNameWidth; ++i) {
    const auto c =
        static_cast<unsigned char>(upper[static_cast<unsigned char>(record[kNameOffset + i])]);
    key.words[i / 8] |= std::uint64_t{c} << (8 * (i % 8));
  }
  return key;
}

std::uint64_t Hash(const NameKey& key) {
  std::uint64_t hash = key.words[0] * 0x9E3779B97F4A7C15u ^ key.words[1] * 0xBF58476D1CE4E5B9u ^
                       key.words[2] * 0x94D049BB133111EBu;
  hash = (hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9u;
  return hash ^ (hash >> 32);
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

// A line of the table: each cell after a bar, in its colour, and a bar at the end. It does not
// switch back to white, as the day's bulletin's rows do not.
std::string TableLine(std::string_view bar,
                      std::initializer_list<std::pair<std::string_view, std::string>> cells) {
  std::string line;
  for (const auto& [color, text] : cells) {
    line += bar;
    line += color;
    line += text;
  }
  line += bar;
  return line;
}

// A caller while the days are summed: the texts point into the days' bytes.
struct Ranked {
  NameKey key{};
  std::string_view name{};
  std::string_view from{};
  std::int64_t calls = 0;
  std::int64_t minutes = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
};

bool Before(const Ranked& a, const Ranked& b) {
  if (a.calls != b.calls) return a.calls > b.calls;
  if (a.minutes != b.minutes) return a.minutes > b.minutes;
  if (a.key != b.key) return a.key < b.key;
  return a.name < b.name;
}

// Positions by name key: open addressing in a table a power of two in size and never more than
// half full, so that a lookup is a hash and a comparison or two.
class KeyIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The position of `key`, or kNone.
  std::size_t Find(const NameKey& key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot].position == kNone || slots_[slot].key == key) return slots_[slot].position;
    }
  }
  // `key`, which is not there yet, at `position`.
  void Add(const NameKey& key, std::size_t position) {
    if (2 * (used_ + 1) > slots_.size()) {
      std::vector<Slot> old(2 * slots_.size());
      old.swap(slots_);
      used_ = 0;
      for (const Slot& slot : old) {
        if (slot.position != kNone) Add(slot.key, slot.position);
      }
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = Hash(key) & mask;
    while (slots_[slot].position != kNone) slot = (slot + 1) & mask;
    slots_[slot] = {key, position};
    ++used_;
  }

 private:
  struct Slot {
    NameKey key;
    std::size_t position = kNone;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(4096);
  std::size_t used_ = 0;
};

// The name's 21 characters as they stand, for the index of the forms met already: a caller writes
// the same form day after day, which is then matched without upper-casing it again.
NameKey FormOf(std::string_view record) {
  NameKey form;
  std::memcpy(form.words.data(), record.data() + kNameOffset, kNameWidth);
  return form;
}

// The counts' places in a record, in the order of caller_record.h.
constexpr std::size_t kCalls = kCountsOffset;
constexpr std::size_t kMinutes = kCountsOffset + 2;
constexpr std::size_t kMessages = kCountsOffset + 4;
constexpr std::size_t kUploads = kCountsOffset + 6;
constexpr std::size_t kDownloads = kCountsOffset + 8;

}  // namespace

// A year of a busy board is some seventy thousand records: they are summed where they lie, and
// only the ranked callers' texts are copied.
TopCallers RankCallers(const std::vector<std::string_view>& days, std::size_t count) {
  std::vector<Ranked> callers;
  KeyIndex byKey;
  KeyIndex byForm;
  const CaseTable upper = MakeCaseTable();
  TopCallers top;
  PeriodTotals& totals = top.totals;
  for (const std::string_view records : days) {
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
      const std::string_view bytes = records.substr(at, kRecordSize);
      const NameKey form = FormOf(bytes);
      std::size_t position = byForm.Find(form);
      if (position == KeyIndex::kNone) {
        const NameKey key = KeyOf(bytes, upper);
        position = byKey.Find(key);
        if (position == KeyIndex::kNone) {
          position = callers.size();
          callers.push_back({.key = key, .name = bytes.substr(kNameOffset, kNameWidth)});
          byKey.Add(key, position);
        }
        byForm.Add(form, position);
      }
      Ranked& caller = callers[position];
      caller.from = bytes.substr(kFromOffset, kFromWidth);
      const std::int16_t calls = ReadInt16(bytes, kCalls);
      const std::int16_t minutes = ReadInt16(bytes, kMinutes);
      const std::int16_t messages = ReadInt16(bytes, kMessages);
      const std::int16_t uploads = ReadInt16(bytes, kUploads);
      const std::int16_t downloads = ReadInt16(bytes, kDownloads);
      caller.calls += calls;
      caller.minutes += minutes;
      caller.messages += messages;
      caller.uploads += uploads;
      caller.downloads += downloads;
      totals.calls += calls;
      totals.minutes += minutes;
      totals.messages += messages;
      totals.uploads += uploads;
      totals.downloads += downloads;
    }
  }
  totals.callers = static_cast<std::int64_t>(callers.size());
  const std::size_t kept = std::min(count, callers.size());
  std::partial_sort(callers.begin(), callers.begin() + static_cast<std::ptrdiff_t>(kept),
                    callers.end(), Before);
  for (std::size_t i = 0; i < kept; ++i) {
    const Ranked& r = callers[i];
    top.ranked.push_back({std::string(r.name), std::string(r.from), r.calls, r.minutes, r.messages,
                          r.uploads, r.downloads});
  }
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
      line(TableLine(
          bar, {{c.statColor, RightAligned(Number(static_cast<std::int64_t>(++rank)) + ".", 4)},
                {c.nameColor, NeutralizedCell(FitText(r.name, kNameWidth))},
                {c.fromColor, NeutralizedCell(FitText(r.from, kFromWidth))},
                {c.callsColor, RightAligned(Number(r.calls), 5)},
                {c.minutesColor, RightAligned(Number(r.minutes), 6)},
                {c.messagesColor, RightAligned(Number(r.messages), 5)},
                {c.uploadsColor, RightAligned(Number(r.uploads), 4)},
                {c.downloadsColor, RightAligned(Number(r.downloads), 4)}}));
    }
    frame(BoxLine('\xC3', '\xC5', '\xB4', kColumns));
    const PeriodTotals& t = top.totals;
    line(TableLine(bar,
                   {{k.white, "    "},
                    {k.white, LeftAligned("All " + Number(t.callers) + " caller(s)", kNameWidth)},
                    {k.white, LeftAligned("in " + Number(days) + " day(s)", kFromWidth)},
                    {k.yellow, RightAligned(Number(t.calls), 5)},
                    {k.yellow, RightAligned(Number(t.minutes), 6)},
                    {k.yellow, RightAligned(Number(t.messages), 5)},
                    {k.yellow, RightAligned(Number(t.uploads), 4)},
                    {k.yellow, RightAligned(Number(t.downloads), 4)}}));
    frame(BoxLine('\xC0', '\xC1', '\xD9', kColumns));
  }
  line(k.pause);
  return text;
}

}  // namespace tally
