// The bulletin from any caller records (as a damaged TALLYDAY.DAT would give them) and any title,
// on either board, with speeds or times: the layout and the neutralised caller text hold, and
// the greeting stands in for an empty day, and the records' bytes give the bulletin that their
// decoded records give. Then the same records under a configuration of any
// bytes: the lines and the caller cells still hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/config.h"
#include "daily/bulletin.h"
#include "daily/caller_record.h"
#include "fuzz_support.h"
#include "platform/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool wildcat = input.ConsumeBool();
  const tally::TimeMode timeMode =
      input.ConsumeBool() ? tally::TimeMode::TimeOfCall : tally::TimeMode::Baud;
  const bool greeting = input.ConsumeIntegralInRange(0, 7) == 0;
  const std::string title = input.ConsumeRandomLengthString(100);
  const std::string dateLine = input.ConsumeRandomLengthString(40);
  const std::string choices = input.ConsumeBytesAsString(11);
  const std::string anyConfig = input.ConsumeRandomLengthString(400);
  tally::Config config = tally::fuzz::BulletinConfig(wildcat, title, choices);
  std::optional<std::vector<tally::CallerRecord>> callers;
  std::optional<std::string> records;  // the same callers as TALLYDAY.DAT holds them
  if (!greeting) {
    callers.emplace();
    records.emplace();
    while (input.remaining_bytes() > 0) {
      std::string bytes = input.ConsumeBytesAsString(tally::kRecordSize);
      bytes.resize(tally::kRecordSize, '\0');
      callers->push_back(tally::DecodeCallerRecord(bytes));
      *records += bytes;
    }
  }
  // The date line is the program's own text: letters, digits, commas and blanks.
  std::string safeDate = dateLine;
  for (char& c : safeDate) {
    if (static_cast<unsigned char>(c) < 32 || c == '@' || c == 127) c = ' ';
  }
  safeDate.resize(std::min<std::size_t>(safeDate.size(), 31));
  const std::string bulletin = tally::BuildBulletin(config, timeMode, safeDate, callers);
  tally::fuzz::CheckBulletin(bulletin, config, timeMode, callers);
  // Made from the records' bytes, the bulletin is the one their decoded records give.
  FUZZ_CHECK(tally::BuildBulletinFromRecords(config, timeMode, safeDate, records) == bulletin);

  // The same records under a configuration of any bytes.
  try {
    config = tally::ParseConfig(anyConfig);
  } catch (const tally::platform::Failure& failure) {
    tally::fuzz::ExpectCode(failure.code(), {tally::platform::kInputPastEnd});
    return 0;
  }
  tally::fuzz::CheckBulletinShape(tally::BuildBulletin(config, timeMode, safeDate, callers), config,
                                  callers);
  return 0;
}
