#include "logs/pcboard_users.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/status_screen.h"
#include "common/upper_case.h"
#include "platform/files.h"

namespace tally {

namespace {

constexpr std::size_t kRecordSize = 400;
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kCityOffset = 25;
constexpr std::size_t kCityWidth = 24;
// A board of many thousand users has a user file of megabytes: it is scanned in blocks of whole
// records through one buffer.
constexpr std::size_t kRecordsPerRead = 160;

}  // namespace

void LookUpPcboardUser(RunState& state) {
  ShowStatus(state.screen, " Reading PCBoard's UserFile...");
  std::unique_ptr<platform::File> file =
      state.Open(state.config.userFilePath, platform::OpenMode::Records);
  SessionRecord& session = state.session;
  std::vector<char> buffer(kRecordSize * kRecordsPerRead);
  for (std::int64_t offset = 0;;) {
    const std::size_t count = file->ReadAt(offset, buffer.data(), buffer.size());
    offset += static_cast<std::int64_t>(count);
    // A short record at the end of the file is never compared.
    for (std::size_t at = 0; at + kRecordSize <= count; at += kRecordSize) {
      const std::string_view record(buffer.data() + at, kRecordSize);
      if (UpperCase(record.substr(kNameOffset, kNameWidth)) == session.nameKey) {
        session.from = record.substr(kCityOffset, kCityWidth);
        state.boardFile = std::move(file);
        return;
      }
    }
    if (count < buffer.size()) break;
  }
  state.boardFile = std::move(file);
}

}  // namespace tally
