// TALLYDAY.USR from any bytes: the first item that ReadExclusionItem finds has the shape it
// promises, and CheckExclusion, which reads the file block by block and stops early, excludes
// exactly that item (in any case) and nothing one character longer or shorter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "logs/exclusion.h"
#include "platform/failure.h"

namespace {

bool Excludes(std::string_view fileBytes, std::string_view name) {
  tally::fuzz::MemoryRun run;
  run.files.Put(run.Home("TALLYDAY.USR"), std::string(fileBytes));
  const tally::Flow flow = tally::CheckExclusion(run.state, name);
  FUZZ_CHECK(run.state.currentPath == run.Home("TALLYDAY.USR"));
  // The exclusion line, when shown, is the run's first status line.
  FUZZ_CHECK((flow == tally::Flow::EndRun) == (run.state.screen.row == 10));
  return flow == tally::Flow::EndRun;
}

// a to z in the other case, so that the comparison must ignore it.
std::string SwappedCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string item = tally::ReadExclusionItem(bytes);
  const std::size_t start = bytes.find_first_not_of(" \t\n");
  const bool quoted = start != std::string_view::npos && bytes[start] == '"';
  FUZZ_CHECK(item.find('\x1A') == std::string::npos);
  if (quoted) {
    FUZZ_CHECK(item.find('"') == std::string::npos);
    FUZZ_CHECK(bytes.substr(start + 1, item.size()) == item);
  } else {
    FUZZ_CHECK(item.find_first_of(",\r\n") == std::string::npos);
    FUZZ_CHECK(item.empty() || (item.front() != ' ' && item.back() != ' '));
    FUZZ_CHECK(item.empty() || bytes.substr(start, item.size()) == item);
  }

  FUZZ_CHECK(Excludes(bytes, item) == !item.empty());
  FUZZ_CHECK(Excludes(bytes, SwappedCase(item)) == !item.empty());
  FUZZ_CHECK(!Excludes(bytes, item + "Z"));
  if (!item.empty()) FUZZ_CHECK(!Excludes(bytes, std::string_view(item).substr(1)));
  return 0;
}
