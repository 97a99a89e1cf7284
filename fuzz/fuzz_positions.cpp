// TALLYDAY.POS from any bytes: a file is well formed exactly when it is what FormatPositions writes
// for what ParsePositions reads from it, and the positions settled by any database are the file's
// own (or, for the log it moved, where that log was).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "daily/log_positions.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = tally::ParsePositions(bytes);
  FUZZ_CHECK(parsed.has_value() == tally::IsWellFormedPositions(bytes));
  if (!parsed) return 0;
  // The text alone is read back as written; a file of slots is its newest whole slot's text.
  if (tally::SlotsOf(bytes).capacity == 0) FUZZ_CHECK(tally::FormatPositions(*parsed) == bytes);
  FUZZ_CHECK(parsed->logs.size() <= tally::kMostLogPositions);
  FUZZ_CHECK(!parsed->moved || !parsed->logs.empty());
  // The file's own bytes stand in for a database: any bytes will do.
  for (const std::string_view database : {bytes, std::string_view(), bytes.substr(0, size / 2)}) {
    const auto settled = tally::SettledPositions(*parsed, database);
    if (!settled) continue;
    for (const tally::LogPosition& position : *settled) {
      // Only where the log stood before its first call is 0.
      FUZZ_CHECK(position.end >= 1 || (parsed->was && position == *parsed->was));
      FUZZ_CHECK(position.check.size() ==
                 static_cast<std::size_t>(std::min<std::int64_t>(position.end, 256)));
      bool known = parsed->was && position == *parsed->was;
      for (const tally::LogPosition& listed : parsed->logs) known = known || position == listed;
      FUZZ_CHECK(known);
    }
  }
  return 0;
}
