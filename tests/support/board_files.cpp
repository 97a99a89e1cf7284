#include "support/board_files.h"

#include "support/log_builders.h"
#include "support/wildcat_builders.h"

namespace tally::test {

void WriteBoard(const TempDir& dir, Board board) {
  std::string config = "The Lantern Room\r\n" +
                       std::string(board == Board::Pcboard ? "PCBOARD" : "Wildcat") + "\r\n" +
                       dir.File("WHOTODAY") + "\r\n" + dir.File("USERS") + "\r\n";
  for (const std::string& line : ColorLines(ColorsOf(board))) config += line + "\r\n";
  dir.Write("TALLYDAY.CFG", config);
  dir.Write("TALLYDAY.USR", "");
  if (board == Board::Pcboard) {
    dir.Write("CALLER", CallerLog(JohnDoeCallLines()));
    dir.Write("USERS",
              UserRecord("MARY ROE", "Tulsa, Oklahoma") + UserRecord("JOHN DOE", "Dallas, Texas"));
  } else {
    dir.Write("ACTIVITY.001",
              ActivityLog({"13:58 Mary Roe             Logoff: 12 min",
                           OpeningLine("John Doe", "Dallas, TX", "2400", "12/22/26"),
                           "   * COMMENT", "14:47 ABCDEF DROPPING CARRIER: 12 min"}));
  }
}

std::string BoardLogArgument(const TempDir& dir, Board board) {
  return dir.File(board == Board::Pcboard ? "CALLER" : "ACTIVITY.1");
}

std::string BoardLogFile(const TempDir& dir, Board board) {
  return dir.File(board == Board::Pcboard ? "CALLER" : "ACTIVITY.001");
}

std::string BoardTail(const TempDir& dir, Board board) {
  return dir.path().string() + " " + BoardLogArgument(dir, board);
}

}  // namespace tally::test
