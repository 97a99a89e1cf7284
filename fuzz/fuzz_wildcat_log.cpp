// The Wildcat activity log from any bytes, on 22 December 2026: the analyser ends with a session
// record that keeps its promises, tells the run to end only for the excluded caller, or fails with
// one of its own codes (5, 6, 63). TALLYDAY.USR names JANE ROE.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/session_record.h"
#include "common/upper_case.h"
#include "fuzz_support.h"
#include "logs/wildcat_log.h"
#include "platform/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tally::platform::Failure;
  tally::fuzz::MemoryRun run;
  tally::RunState& state = run.state;
  state.logPath = "ACTIVITY.001";
  const std::string log(reinterpret_cast<const char*>(data), size);
  run.files.Put(state.logPath, log);
  run.files.Put(run.Home("TALLYDAY.USR"), "JANE ROE\r\n");

  tally::Flow flow;
  try {
    flow = tally::AnalyzeWildcatLog(state);
  } catch (const Failure& failure) {
    tally::fuzz::ExpectCode(failure.code(),
                            {tally::platform::kInvalidArgument, tally::platform::kOverflow,
                             tally::platform::kBadRecordNumber});
    return 0;
  }
  FUZZ_CHECK(run.files.Get(state.logPath) == log);  // opened for writing too, never written
  const tally::SessionRecord& session = state.session;
  if (flow == tally::Flow::EndRun) {
    FUZZ_CHECK(tally::UpperCase(session.name) == "JANE ROE");
    FUZZ_CHECK(!session.sessionFound);
    return 0;
  }
  FUZZ_CHECK(session.name.size() <= tally::kNameWidth);
  FUZZ_CHECK(session.nameKey == tally::MakeNameKey(session.name));
  FUZZ_CHECK(session.timeOfCall.size() <= 5);
  FUZZ_CHECK(!session.sessionFound || !session.notToday);
  FUZZ_CHECK(session.messages >= 0 && session.uploads >= 0 && session.downloads >= 0);
  FUZZ_CHECK(session.sessionFound || (session.name.empty() && session.from.empty()));
  return 0;
}
