// Makes a board for the benchmarks: a home folder with TALLYDAY.CFG, an empty TALLYDAY.USR, a
// user file, a daily database of today and a board log of a given size whose tail holds one
// realistic call of today. The bulk of a large log is a sparse hole, so a 1 GiB log costs no disk.
//
//   make_bench_board DIR pcboard|wildcat LOG_BYTES USERS CALLERS

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "board_files.h"

namespace {

std::string Today(const char* format) {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, format, std::localtime(&now));
  return text;
}

using bench::Le;
using bench::Padded;
using bench::Write;

std::string CallerRecord(const std::string& name, int calls) {
  return Padded(name, 21) + Padded("Columbus, OH", 21) + Padded("09:15", 5) + Le(33600, 4) +
         Le(calls, 2) + Le(12, 2) + Le(1, 2) + Le(0, 2) + Le(2, 2) + Le(0, 2) + Le(0, 2);
}

// The last call of the log, as the board writes it.
std::string PcboardTail() {
  const std::string date = Today("%m-%d-%y");
  std::string tail;
  for (const std::string& line :
       {std::string(62, '*'), date + " (14:02)  KATE MORRIS (33600) (Q) TORONTO, ON",
        std::string("(D) TELIX322.ZIP"), std::string("MESSAGE LEFT TO ALL"),
        date + " (14:30) Caller logged off", std::string("MINUTES USED: 28"),
        std::string(62, '*')}) {
    tail += Padded(line, 62) + "\r\n";
  }
  return tail;
}

std::string WildcatTail() {
  const std::string date = Today("%m/%d/%y");
  // The line end before the call closes the long line of the log's bulk.
  std::string tail = "\r\n";
  for (const std::string& line :
       {std::string("14:02 Kate Morris [12] - Toronto, ON at 33600 on ") + date,
        std::string("   * FILE [1] DOWNLOADED TELIX322.ZIP"), std::string("   * COMMENT to sysop"),
        std::string("14:30 Kate Morris logged off: 28 minutes")}) {
    tail += line + "\r\n";
  }
  return tail;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: make_bench_board DIR pcboard|wildcat LOG_BYTES USERS CALLERS\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const bool wildcat = std::string(argv[2]) == "wildcat";
  const std::int64_t logBytes = std::stoll(argv[3]);
  const int users = std::stoi(argv[4]);
  const int callers = std::stoi(argv[5]);
  std::filesystem::create_directories(dir);

  Write(dir / "TALLYDAY.CFG", "Benchmark Board\r\n" + std::string(wildcat ? "WILDCAT" : "PCBOARD") +
                                  "\r\n" + (dir / "WHOTODAY").string() + "\r\n" +
                                  (dir / "USERS").string() +
                                  "\r\n@X0E\r\n@X09\r\n@X0F\r\n@X0B\r\n@X0A\r\n@X0E\r\n@X0D\r\n"
                                  "@X0C\r\n@X0A\r\n@X0B\r\n@X0C\r\n");
  Write(dir / "TALLYDAY.USR", "");

  // The caller is the last user of the file: the lookup reads it whole.
  {
    std::ofstream out(dir / "USERS", std::ios::binary | std::ios::trunc);
    for (int i = 1; i <= users; ++i) {
      std::string record(400, ' ');
      const std::string name = i == users ? "KATE MORRIS" : "USER NUMBER " + std::to_string(i);
      record.replace(0, 21, Padded(name, 21));
      record.replace(25, 24, Padded("Toronto, Ontario", 24));
      out << record;
    }
  }

  {
    std::string database =
        Padded("\x1A" + Today("%m-%d-%Y"), 21) + std::string(26, ' ') + std::string(18, '\0');
    for (int i = 1; i < callers; ++i) database += CallerRecord("CALLER " + std::to_string(i), 1);
    if (callers > 0) database += CallerRecord(wildcat ? "Kate Morris" : "KATE MORRIS", 1);
    Write(dir / "TALLYDAY.DAT", database);
  }

  const std::string tail = wildcat ? WildcatTail() : PcboardTail();
  const auto log = dir / (wildcat ? "ACTIVITY.001" : "CALLER");
  std::int64_t hole = logBytes - static_cast<std::int64_t>(tail.size());
  if (!wildcat) hole -= hole % 64;  // caller-log lines are 64 bytes, counted from the end
  if (hole < 0) hole = 0;
  {
    std::ofstream out(log, std::ios::binary | std::ios::trunc);
    if (wildcat) out << "Activity log\r\n";
  }
  std::filesystem::resize_file(log, static_cast<std::uintmax_t>(hole));
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out << tail;
  std::cout << log.string() << "\n";
  return 0;
}
