// The PCBoard caller log from any bytes, on 22 December 2026: the analyser ends with a session
// record that keeps its promises, tells the run to end only for the excluded caller, or fails with
// one of its own codes (5, 6, 63). TALLYDAY.USR names JANE ROE; the user file knows JOHN DOE.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/session_record.h"
#include "common/upper_case.h"
#include "fuzz_support.h"
#include "logs/pcboard_log.h"
#include "platform/failure.h"

namespace {

std::string UserRecord(std::string_view name, std::string_view city) {
  std::string record(name);
  record.resize(25, ' ');
  record += city;
  record.resize(400, ' ');
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tally::platform::Failure;
  tally::fuzz::MemoryRun run;
  tally::RunState& state = run.state;
  state.logPath = "CALLER";
  state.config.userFilePath = "USERS";
  run.files.Put("CALLER", std::string(reinterpret_cast<const char*>(data), size));
  run.files.Put("USERS", UserRecord("JOHN DOE", "Dallas, TX") + UserRecord("", "Nowhere"));
  run.files.Put(run.Home("TALLYDAY.USR"), "JANE ROE\r\n");

  tally::Flow flow;
  try {
    flow = tally::AnalyzePcboardLog(state);
  } catch (const Failure& failure) {
    tally::fuzz::ExpectCode(failure.code(),
                            {tally::platform::kInvalidArgument, tally::platform::kOverflow,
                             tally::platform::kBadRecordNumber});
    return 0;
  }
  const tally::SessionRecord& session = state.session;
  if (flow == tally::Flow::EndRun) {
    FUZZ_CHECK(tally::UpperCase(session.name) == "JANE ROE");
    FUZZ_CHECK(!session.sessionFound);
    return 0;
  }
  FUZZ_CHECK(state.boardFile != nullptr);  // the user file, left open for the database
  FUZZ_CHECK(session.name.size() <= tally::kNameWidth);
  FUZZ_CHECK(session.nameKey == tally::MakeNameKey(session.name));
  FUZZ_CHECK(session.timeOfCall.size() <= 4);
  FUZZ_CHECK(!session.sessionFound || !session.notToday);
  FUZZ_CHECK(session.messages >= 0 && session.uploads >= 0 && session.downloads >= 0);
  FUZZ_CHECK(session.sessionFound || session.name.empty());
  // A name the log gives longer than 21 characters is matched on its 25, which the session no
  // longer holds: only a shorter one is known to be the user file's JOHN DOE.
  if (session.nameKey == tally::MakeNameKey("JOHN DOE") &&
      session.name.size() < tally::kNameWidth) {
    FUZZ_CHECK(session.from == "Dallas, TX" + std::string(14, ' '));
  }
  return 0;
}
