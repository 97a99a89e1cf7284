// The PCBoard user file from any bytes, looked up for a name taken from the input: the city
// becomes the 24 bytes of the first whole 400-byte record whose name matches, upper-cased (on 21
// characters, or on 25 for a longer name), or stays as the log gave it, whether the file is
// mapped or read in blocks; the file is left open and never changed.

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
  const std::string logName = input.ConsumeRandomLengthString(30);
  state.session.name = logName;
  state.session.from = "FROM THE LOG";
  tally::FinishSessionRecord(state.session);
  state.config.userFilePath = "USERS";
  // Mapped, or read in blocks where the files will not map it: the same city either way.
  run.files.refuseMaps = input.ConsumeBool();
  const std::string users = input.ConsumeRemainingBytesAsString();
  run.files.Put("USERS", users);

  tally::LookUpPcboardUser(state, logName);

  // A name of more than 21 characters is compared on the file's 25, cut or blank-padded.
  std::string key = state.session.nameKey;
  if (logName.size() > 21) {
    key = tally::UpperCase(logName.substr(0, 25));
    key.resize(25, ' ');
  }
  std::string expected = "FROM THE LOG";
  for (std::size_t at = 0; at + 400 <= users.size(); at += 400) {
    if (tally::UpperCase(users.substr(at, key.size())) == key) {
      expected = users.substr(at + 25, 24);
      break;
    }
  }
  FUZZ_CHECK(state.session.from == expected);
  FUZZ_CHECK(state.boardFile != nullptr);
  FUZZ_CHECK(run.files.Get("USERS") == users);
  return 0;
}
