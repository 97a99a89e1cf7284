// The PCBoard user file from any bytes, looked up for a name taken from the input: the city
// becomes the 24 bytes of the first whole 400-byte record whose name matches, upper-cased, or
// stays as the log gave it, whether the file is mapped or read in blocks; the file is left open
// and never changed.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/session_record.h"
#include "common/upper_case.h"
#include "fuzz_support.h"
#include "logs/pcboard_users.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tally::fuzz::MemoryRun run;
  tally::RunState& state = run.state;
  state.session.name = input.ConsumeRandomLengthString(30);
  state.session.from = "FROM THE LOG";
  tally::FinishSessionRecord(state.session);
  state.config.userFilePath = "USERS";
  // Mapped, or read in blocks where the files will not map it: the same city either way.
  run.files.refuseMaps = input.ConsumeBool();
  const std::string users = input.ConsumeRemainingBytesAsString();
  run.files.Put("USERS", users);

  tally::LookUpPcboardUser(state);

  std::string expected = "FROM THE LOG";
  for (std::size_t at = 0; at + 400 <= users.size(); at += 400) {
    if (tally::UpperCase(users.substr(at, 21)) == state.session.nameKey) {
      expected = users.substr(at + 25, 24);
      break;
    }
  }
  FUZZ_CHECK(state.session.from == expected);
  FUZZ_CHECK(state.boardFile != nullptr);
  FUZZ_CHECK(run.files.Get("USERS") == users);
  return 0;
}
