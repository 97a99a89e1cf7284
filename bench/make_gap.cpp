// Appends calls of today to a board's log, as the board writes them when the runs after them never
// come: CALLS calls of different callers, each a minute after the last, from a start in minutes
// past midnight. With HOLE_BYTES, a sparse hole of that many bytes (whole PCBoard lines) comes
// first: a log that has grown by years since the position a run recorded.
//
//   make_bench_gap LOG pcboard|wildcat CALLS [HOLE_BYTES [FIRST_MINUTE]]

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

std::string Time(int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
  return text;
}

// One call: a caller of its own, a download and a message.
std::string Call(bool wildcat, int number, int minute) {
  const std::string name = "GAP CALLER " + std::to_string(number);
  const std::string time = Time(minute);
  std::string lines;
  if (wildcat) {
    for (const std::string& line :
         {time + " " + name + " [1] - Columbus, OH at 33600 on " + Today("%m/%d/%y"),
          std::string("   * FILE [1] DOWNLOADED TELIX322.ZIP"), std::string("   * COMMENT"),
          time + " NODE 1 Logged off normally: 12 min"}) {
      lines += line + "\r\n";
    }
    return lines;
  }
  const std::string date = Today("%m-%d-%y");
  for (const std::string& line :
       {date + " (" + time + ")  " + name + " (33600) (Q) COLUMBUS, OH",
        std::string("(D) TELIX322.ZIP"), std::string("MESSAGE LEFT TO ALL"),
        date + " (" + time + ") Caller logged off", std::string("MINUTES USED: 12"),
        std::string(62, '*')}) {
    lines += bench::Padded(line, 62) + "\r\n";
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::cerr << "usage: make_bench_gap LOG pcboard|wildcat CALLS [HOLE_BYTES [FIRST_MINUTE]]\n";
    return 2;
  }
  const std::filesystem::path log = argv[1];
  const bool wildcat = std::string(argv[2]) == "wildcat";
  const int calls = std::stoi(argv[3]);
  std::int64_t hole = argc >= 5 ? std::stoll(argv[4]) : 0;
  const int first = argc >= 6 ? std::stoi(argv[5]) : 60;
  hole -= hole % 64;
  if (hole > 0) {
    std::filesystem::resize_file(
        log, std::filesystem::file_size(log) + static_cast<std::uintmax_t>(hole));
  }
  std::ofstream out(log, std::ios::binary | std::ios::app);
  // A Wildcat log's hole is one long line: the calls start on a line of their own.
  if (wildcat && hole > 0) out << "\r\n";
  for (int i = 0; i < calls; ++i) out << Call(wildcat, i, first + i % (20 * 60));
  return 0;
}
