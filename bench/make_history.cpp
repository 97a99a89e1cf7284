// Makes a busy board's home folder for the reports' benchmark: TALLYDAY.CFG, TALLYDAY.DAT with
// today's callers, and TALLYDAY.HST with the DAYS days before today, CALLERS callers each, drawn
// from a pool of POOL callers so that the same callers come back day after day.
//
// With "day-change", the board of the day's first run instead: TALLYDAY.DAT holds yesterday's
// callers and TALLYDAY.HST the DAYS days before yesterday, and a PCBoard caller log (CALLER) ends
// with a call of today, whose caller is in the user file (USERS); the exclusion file TALLYDAY.USR
// is empty. It prints the log's path.
//
//   make_bench_history DIR DAYS CALLERS POOL [day-change]

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "board_files.h"

namespace {

namespace chrono = std::chrono;

using bench::Le;
using bench::Padded;
using bench::Write;

// The record layout of TALLYDAY.DAT, written out by hand as a board's file would be.
std::string CallerRecord(int number, int day) {
  return Padded("CALLER NUMBER " + std::to_string(number), 21) +
         Padded("City " + std::to_string(number % 97), 21) + Padded("09:15", 5) + Le(33600, 4) +
         Le(1 + (number + day) % 3, 2) + Le(5 + (number * 7 + day) % 60, 2) + Le(day % 2, 2) +
         Le(number % 2, 2) + Le((number + day) % 4, 2) + Le(0, 2) + Le(0, 2);
}

// A date header: 0x1A, mm-dd-yyyy, blanks and zeros; `count` in the calls field for the history.
std::string Header(const chrono::year_month_day& date, int count) {
  char text[48];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
  return Padded("\x1A" + std::string(text), 21) + std::string(26, ' ') + std::string(4, '\0') +
         Le(count, 2) + std::string(12, '\0');
}

std::string Day(int day, int callers, int pool) {
  std::string records;
  // Steps of 7 through the pool: distinct callers within a day, the pool's gcd with 7 being 1.
  for (int i = 0; i < callers; ++i) records += CallerRecord((day * callers + i * 7) % pool, day);
  return records;
}

}  // namespace

// The last call of the log, today's, as the board writes it.
std::string CallOf(const chrono::year_month_day& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%02d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()) % 100);
  std::string log;
  for (const std::string& line :
       {std::string(62, '*'), std::string(text) + " (14:02)  KATE MORRIS (33600) (Q) TORONTO, ON",
        std::string("(D) TELIX322.ZIP"), std::string(text) + " (14:30) Caller logged off",
        std::string("MINUTES USED: 28"), std::string(62, '*')}) {
    log += Padded(line, 62) + "\r\n";
  }
  return log;
}

int main(int argc, char** argv) {
  const bool dayChange = argc == 6 && std::string(argv[5]) == "day-change";
  if (argc != 5 && !dayChange) {
    std::cerr << "usage: make_bench_history DIR DAYS CALLERS POOL [day-change]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const int days = std::stoi(argv[2]);
  const int callers = std::stoi(argv[3]);
  const int pool = std::stoi(argv[4]);
  std::filesystem::create_directories(dir);
  Write(dir / "TALLYDAY.CFG", "Benchmark Board\r\nPCBOARD\r\n" + (dir / "WHOTODAY").string() +
                                  "\r\n" + (dayChange ? (dir / "USERS").string() : "") +
                                  "\r\n@X0E\r\n@X09\r\n@X0F\r\n@X0B\r\n@X0A\r\n@X0E\r\n"
                                  "@X0D\r\n@X0C\r\n@X0A\r\n@X0B\r\n@X0C\r\n");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const chrono::sys_days today = chrono::year_month_day{
      chrono::year(local.tm_year + 1900), chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
      chrono::day(static_cast<unsigned>(local.tm_mday))};
  // The day of TALLYDAY.DAT, and the last day of the history the day before it.
  const int databaseDay = dayChange ? 1 : 0;
  Write(dir / "TALLYDAY.DAT",
        Header(today - chrono::days(databaseDay), 0) + Day(databaseDay, callers, pool));
  {
    std::ofstream history(dir / "TALLYDAY.HST", std::ios::binary | std::ios::trunc);
    for (int back = databaseDay + days; back > databaseDay; --back) {
      history << Header(today - chrono::days(back), callers) << Day(back, callers, pool);
    }
  }
  if (dayChange) {
    std::string user(400, ' ');
    user.replace(0, 21, Padded("KATE MORRIS", 21));
    user.replace(25, 24, Padded("Toronto, Ontario", 24));
    Write(dir / "USERS", user);
    Write(dir / "TALLYDAY.USR", "");
    Write(dir / "CALLER", CallOf(today));
    std::cout << (dir / "CALLER").string() << "\n";
  }
  return 0;
}
