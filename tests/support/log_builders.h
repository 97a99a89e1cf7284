#pragma once
// PCBoard caller logs and user files for tests, built byte by byte as the board writes them: log
// lines of 62 characters and CR LF, user records of 400 bytes.

#include <string>
#include <string_view>
#include <vector>

namespace tally::test {

// `text` blank-padded or cut to 62 characters, then CR LF: one 64-byte caller-log line.
std::string PcboardLine(std::string_view text);

// The lines, oldest first, each made a 64-byte line.
std::string CallerLog(const std::vector<std::string>& lines);

// "12-22-26 (14:47) " followed by `rest`: a date line, date in columns 1-8, time in 11-15.
std::string DateLine(std::string_view date, std::string_view time, std::string_view rest = "");

// The caller line: a date line whose name starts at column 19 ("12-22-26 (14:02)  JOHN DOE ..."),
// or, with a node number, "12-22-26 (14:02) (3) JOHN DOE ...".
std::string CallerLine(std::string_view text, std::string_view node = "",
                       std::string_view date = "12-22-26", std::string_view time = "14:02");

// A separator line of asterisks.
std::string SeparatorLine();

// John Doe's call of 22 December 2026 at 14:47, oldest line first, after the end of an earlier
// call: its caller line (2400, Dallas, TX), an upload, the date line of 14:47, a lost carrier, a
// download, 12 minutes and the separator.
std::vector<std::string> JohnDoeCallLines();

// One 400-byte user record: `name` blank-padded or cut to 21 bytes (a longer one to 25), `city`
// blank-padded to 24 from byte 26; the other bytes are not blanks.
std::string UserRecord(std::string_view name, std::string_view city);

}  // namespace tally::test
