#include "logs/exclusion.h"

#include <array>
#include <cstdint>
#include <optional>

#include "common/status_screen.h"
#include "common/upper_case.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tally {

namespace {

// A DOS editor ends a text file with this mark; nothing after it is text.
constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kBlockSize = 4096;

// Reads the first item from the file's bytes as they are fed to it, one block after another, so
// that only the blocks the item spans are read. An item longer than `longest` is not kept: it
// cannot equal the name it is compared with.
class ItemReader {
 public:
  explicit ItemReader(std::size_t longest) : longest_(longest) {}

  // Takes the next bytes of the file; false once the item is complete.
  bool Feed(std::string_view bytes) {
    for (const char c : bytes) {
      if (!Take(c)) return false;
    }
    return true;
  }

  // The item; nothing when it was longer than `longest`.
  std::optional<std::string> Item() const {
    if (tooLong_) return std::nullopt;
    return item_;
  }

 private:
  enum class Stage { Leading, Quoted, Unquoted, Done };

  bool Take(char c) {
    switch (stage_) {
      case Stage::Leading:
        if (c == ' ' || c == '\t' || c == '\n') return true;
        if (c == '"') {
          stage_ = Stage::Quoted;
          return true;
        }
        stage_ = Stage::Unquoted;
        return Take(c);
      case Stage::Quoted:
        if (c == '"' || c == kEndOfFile) return Finish();
        return Keep(1, c);
      case Stage::Unquoted:
        // A line may end in CR LF or, from an editor of another system, in LF alone.
        if (c == ',' || c == '\r' || c == '\n' || c == kEndOfFile) return Finish();
        // Blanks are kept only once something follows them: the item loses its trailing blanks.
        if (c == ' ') {
          ++pendingBlanks_;
          return true;
        }
        if (!Keep(pendingBlanks_, ' ')) return false;
        pendingBlanks_ = 0;
        return Keep(1, c);
      case Stage::Done: break;
    }
    return false;
  }

  bool Keep(std::size_t count, char c) {
    if (item_.size() + count > longest_) {
      tooLong_ = true;
      return Finish();
    }
    item_.append(count, c);
    return true;
  }

  bool Finish() {
    stage_ = Stage::Done;
    return false;
  }

  std::size_t longest_;
  Stage stage_ = Stage::Leading;
  std::string item_;
  std::size_t pendingBlanks_ = 0;
  bool tooLong_ = false;
};

}  // namespace

std::string ReadExclusionItem(std::string_view bytes) {
  ItemReader reader(bytes.size());
  reader.Feed(bytes);
  return *reader.Item();
}

Flow CheckExclusion(RunState& state, std::string_view name) {
  const auto file =
      state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.USR"), platform::OpenMode::ReadShared);
  ItemReader reader(name.size());
  std::array<char, kBlockSize> block;
  for (std::int64_t offset = 0;;) {
    const std::size_t count = file->ReadAt(offset, block.data(), block.size());
    offset += static_cast<std::int64_t>(count);
    if (!reader.Feed({block.data(), count}) || count < block.size()) break;
  }
  // An empty item (an empty file, a blank first line) names nobody, not even a caller whose name
  // is empty.
  const std::optional<std::string> item = reader.Item();
  if (!item || item->empty() || UpperCase(*item) != UpperCase(name)) return Flow::Continue;
  ShowExclusion(state.screen, name);
  return Flow::EndRun;
}

}  // namespace tally
