#pragma once
// Session records as an analyser hands them over, for the tests that expect one or feed one to
// the daily database: written with designated initializers, the name key added as the hand-over
// adds it.

#include "common/session_record.h"

namespace tally::test {

// `session` with the name key of its name (MakeNameKey), as every analyser's last step sets it.
SessionRecord WithNameKey(SessionRecord session);

// `call` as an analyser hands over a call of today: the name cut to 21 characters and keyed,
// the session found, not of another day.
SessionRecord Today(SessionRecord call);

}  // namespace tally::test
