#include "logs/pcboard_users.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/status_screen.h"
#include "common/upper_case.h"
#include "platform/files.h"

namespace tally {

namespace {

constexpr std::size_t kNameOffset = 0;
// The board keeps 25 characters of a name; the first 21 are all the daily database keeps.
constexpr std::size_t kFullNameWidth = 25;
constexpr std::size_t kCityOffset = 25;
constexpr std::size_t kCityWidth = 24;
// A board of many thousand users has a user file of megabytes. It is mapped; where the system
// will not map it, it is scanned in blocks of whole records through one buffer.
constexpr std::size_t kRecordsPerRead = 160;

// What a record's name is compared with: `nameKey`, the 21 characters the database keeps, or for
// a name the log gives longer than that, the name upper-cased and cut or blank-padded to the
// file's 25. Two callers whose names agree in 21 characters (a father and son, SR and JR) are
// then told apart here, though the database keeps one record for both.
std::string UserKey(std::string_view logName, std::string_view nameKey) {
  if (logName.size() <= kNameWidth) return std::string(nameKey);
  std::string key = UpperCase(logName.substr(0, kFullNameWidth));
  key.resize(kFullNameWidth, ' ');
  return key;
}

// The city of the first whole record of `records` whose name is `key` (as wide as the part of
// the name it is compared with); a short record at the end is never compared.
std::optional<std::string_view> FindCity(std::string_view records, std::string_view key) {
  for (std::size_t at = 0; records.size() - at >= kUserRecordSize; at += kUserRecordSize) {
    const std::string_view record = records.substr(at, kUserRecordSize);
    if (UpperCaseEquals(record.substr(kNameOffset, key.size()), key)) {
      return record.substr(kCityOffset, kCityWidth);
    }
  }
  return std::nullopt;
}

// FindCity over the file read block by block, for a file that is not mapped.
std::optional<std::string> FindCityInBlocks(platform::File& file, std::string_view key) {
  std::vector<char> buffer(kUserRecordSize * kRecordsPerRead);
  for (std::int64_t offset = 0;;) {
    const std::size_t count = file.ReadAt(offset, buffer.data(), buffer.size());
    offset += static_cast<std::int64_t>(count);
    if (const auto city = FindCity(std::string_view(buffer.data(), count), key)) {
      return std::string(*city);
    }
    if (count < buffer.size()) return std::nullopt;
  }
}

// Calls `look(records)` for the file's whole records, mapped or a block at a time, until it
// returns false.
template <typename Look>
void ForEachBlock(platform::File& file, Look look) {
  if (const std::optional<std::string_view> mapped = file.Map()) {
    look(*mapped);
    return;
  }
  std::vector<char> buffer(kUserRecordSize * kRecordsPerRead);
  for (std::int64_t offset = 0;;) {
    const std::size_t count = file.ReadAt(offset, buffer.data(), buffer.size());
    offset += static_cast<std::int64_t>(count);
    if (!look(std::string_view(buffer.data(), count)) || count < buffer.size()) return;
  }
}

// Hashes a key as a std::string and as a view of one alike, so that a record's name is looked up
// without a copy.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

}  // namespace

std::vector<std::optional<std::string>> FindPcboardCities(RunState& state,
                                                          std::span<const UserName> names) {
  std::vector<std::optional<std::string>> cities(names.size());
  // The callers still to find, by the key of the width their names are compared on.
  std::unordered_map<std::string, std::vector<std::size_t>, KeyHash, std::equal_to<>> byKey;
  for (std::size_t i = 0; i < names.size(); ++i) {
    byKey[UserKey(names[i].logName, names[i].nameKey)].push_back(i);
  }
  // The file the run's own lookup left open, or opened as that lookup opens it.
  std::unique_ptr<platform::File> opened;
  platform::File* file = state.boardFile.get();
  if (!file) {
    opened = state.Open(state.config.userFilePath, platform::OpenMode::Records);
    file = opened.get();
  }
  ForEachBlock(*file, [&](std::string_view records) {
    std::array<char, kFullNameWidth> upper{};
    for (std::size_t at = 0; records.size() - at >= kUserRecordSize; at += kUserRecordSize) {
      const std::string_view record = records.substr(at, kUserRecordSize);
      for (std::size_t i = 0; i < kFullNameWidth; ++i)
        upper[i] = UpperCase(record[kNameOffset + i]);
      const std::string_view name(upper.data(), upper.size());
      for (const std::size_t width : {kNameWidth, kFullNameWidth}) {
        const auto found = byKey.find(name.substr(0, width));
        if (found == byKey.end()) continue;
        for (const std::size_t i : found->second) {
          cities[i] = std::string(record.substr(kCityOffset, kCityWidth));
        }
        byKey.erase(found);
      }
      if (byKey.empty()) return false;
    }
    return true;
  });
  return cities;
}

void LookUpPcboardUser(RunState& state, std::string_view logName) {
  ShowStatus(state.screen, " Reading PCBoard's UserFile...");
  std::unique_ptr<platform::File> file =
      state.Open(state.config.userFilePath, platform::OpenMode::Records);
  SessionRecord& session = state.session;
  const std::string key = UserKey(logName, session.nameKey);
  if (const std::optional<std::string_view> mapped = file->Map()) {
    if (const auto city = FindCity(*mapped, key)) session.from = *city;
  } else if (auto city = FindCityInBlocks(*file, key)) {
    session.from = std::move(*city);
  }
  state.boardFile = std::move(file);
}

}  // namespace tally
