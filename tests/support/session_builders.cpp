#include "support/session_builders.h"

namespace tally::test {

SessionRecord WithNameKey(SessionRecord session) {
  session.nameKey = MakeNameKey(session.name);
  return session;
}

SessionRecord Today(SessionRecord call) {
  FinishSessionRecord(call);
  call.sessionFound = true;
  call.notToday = false;
  return call;
}

}  // namespace tally::test
