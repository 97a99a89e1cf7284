#include "common/session_record.h"

#include <string>

#include "common/upper_case.h"

namespace tally {

bool HasSessionOfToday(const SessionRecord& session) {
  return session.notToday != 1 && session.sessionFound >= 1;
}

void FinishSessionRecord(SessionRecord& session) {
  if (session.name.size() > kNameWidth) session.name.resize(kNameWidth);
  session.nameKey = MakeNameKey(session.name);
}

std::string MakeNameKey(std::string_view name) {
  std::string key = UpperCase(name.substr(0, kNameWidth));
  key.resize(kNameWidth, ' ');
  return key;
}

}  // namespace tally
