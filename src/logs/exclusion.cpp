#include "logs/exclusion.h"

#include <string>

#include "common/status_screen.h"
#include "common/upper_case.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tally {

namespace {

// What ends an item. A DOS editor ends a text file with byte 26, the end-of-file mark: nothing
// after it is text. A line may end in CR LF or, from an editor of another system, in LF alone.
constexpr std::string_view kQuotedEnd("\"\x1A", 2);
constexpr std::string_view kUnquotedEnd(",\r\n\x1A", 4);
// The file names one user in a line or two; what the first item needs is read at once.
constexpr std::size_t kPrefixSize = std::size_t{64} * 1024;

struct Item {
  std::string text;
  bool ended = false;  // a delimiter ended it; otherwise the bytes ran out first
};

// The first item of `bytes`, as far as they go.
Item FirstItem(std::string_view bytes) {
  std::size_t at = bytes.find_first_not_of(" \t\n");
  if (at == std::string_view::npos) return {};
  Item item;
  if (bytes[at] == '"') {
    const std::size_t close = bytes.find_first_of(kQuotedEnd, at + 1);
    item.ended = close != std::string_view::npos;
    item.text = bytes.substr(at + 1, item.ended ? close - at - 1 : std::string_view::npos);
    return item;
  }
  const std::size_t end = bytes.find_first_of(kUnquotedEnd, at);
  item.ended = end != std::string_view::npos;
  item.text = bytes.substr(at, item.ended ? end - at : std::string_view::npos);
  // Only blanks go from its end: the item loses what a line's tail of blanks adds.
  item.text.erase(item.text.find_last_not_of(' ') + 1);
  return item;
}

}  // namespace

std::string ReadExclusionItem(std::string_view bytes) {
  return FirstItem(bytes).text;
}

Flow CheckExclusion(RunState& state, std::string_view name) {
  const auto file =
      state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.USR"), platform::OpenMode::ReadShared);
  std::string bytes = platform::ReadStart(*file, kPrefixSize);
  Item item = FirstItem(bytes);
  // An item that runs past the prefix is read whole, unless it is longer than the name already:
  // what follows can only lengthen it.
  if (!item.ended && bytes.size() == kPrefixSize && item.text.size() <= name.size()) {
    bytes = platform::ReadStart(*file, static_cast<std::size_t>(file->Size()));
    item = FirstItem(bytes);
  }
  // An empty item (an empty file, a blank first line) names nobody, not even a caller whose name
  // is empty.
  if (item.text.empty() || UpperCase(item.text) != UpperCase(name)) return Flow::Continue;
  ShowExclusion(state.screen, name);
  return Flow::EndRun;
}

}  // namespace tally
