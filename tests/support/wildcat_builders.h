#pragma once
// Wildcat activity logs for tests: the lines as the board writes them, each ended by CR LF, and
// the lines of one call (opening line, events, closing line).

#include <string>
#include <string_view>
#include <vector>

namespace tally::test {

// The lines joined, each followed by CR LF.
std::string ActivityLog(const std::vector<std::string>& lines);

// "14:05 <name> [2] - <location> at <speed> on <date>"; an empty speed leaves out " at <speed>",
// as for a local login.
std::string OpeningLine(std::string_view name, std::string_view location = "Dallas, TX",
                        std::string_view speed = "2400", std::string_view date = "03/12/94");

// The call of 12 March 1994 that John Doe ends at 14:31 by dropping carrier, oldest line first:
// an earlier call's closing line, the opening line, three events, the closing line.
std::vector<std::string> JohnDoeCall();

}  // namespace tally::test
