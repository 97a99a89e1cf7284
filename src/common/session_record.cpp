#include "common/session_record.h"

#include <ostream>
#include <string>

#include "common/upper_case.h"

namespace tally {

bool HasSessionOfToday(const SessionRecord& session) {
  return session.sessionFound && !session.notToday;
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

void PrintTo(const SessionRecord& s, std::ostream* out) {
  *out << "{[" << s.name << "] key [" << s.nameKey << "] [" << s.from << "] [" << s.timeOfCall
       << "] baud " << s.baud << " minutes " << s.minutes << " messages " << s.messages << " up "
       << s.uploads << " down " << s.downloads << std::boolalpha << " carrier " << s.carrierDropped
       << " new " << s.newUser << " found " << s.sessionFound << " notToday " << s.notToday << "}";
}

}  // namespace tally
