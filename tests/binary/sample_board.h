#pragma once
// Boards for the tests that run the built program on today's real date: a home directory's
// configuration, the lines that each board kind appends to a node's log after one call, and
// TALLYDAY.DAT and the bulletin read back and checked for their shape.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "daily/caller_record.h"
#include "support/board_colors.h"
#include "support/temp_dir.h"

namespace tally::test {

inline const char* BoardName(Board board) {
  return board == Board::Pcboard ? "Pcboard" : "Wildcat";
}

// One call as the board logs it when it ends.
struct BoardCall {
  std::string name{};
  std::string from{};
  int minuteOfDay = 0;  // when the call ended: the time of call the database keeps
  int minutes = 1;
  int messages = 0;
  int uploads = 0;
  int downloads = 0;
  bool carrierLost = false;
  bool newUser = false;  // PCBoard marks it with a "*" before the city
};

// Today on this machine's clock, as the program will read it.
inline std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// "mm-dd-yyyy", as the program writes it into TALLYDAY.DAT.
inline std::string TodayLong() {
  const std::tm t = Today();
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

inline std::string TimeText(int minuteOfDay) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", minuteOfDay / 60 % 24, minuteOfDay % 60);
  return text;
}

// The time of call as TALLYDAY.DAT stores it: "1432 " for PCBoard, "14:32" for Wildcat.
inline std::string StoredTime(Board board, int minuteOfDay) {
  std::string time = TimeText(minuteOfDay);
  if (board == Board::Pcboard) time = time.substr(0, 2) + time.substr(3) + " ";
  return time;
}

// What the database keeps of the call's city: the log's, cut or blank-padded to 21, without the
// "*" with which PCBoard marks a new user's.
inline std::string StoredFrom(const BoardCall& call) {
  return FitText(call.from, 21);
}

// The lines a node appends to its log after `call`, with their line ends.
inline std::string CallLines(Board board, const BoardCall& call, int node) {
  const std::tm t = Today();
  char date[48];
  const std::string time = TimeText(call.minuteOfDay);
  std::string bytes;
  if (board == Board::Pcboard) {
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
    const auto line = [&bytes](std::string text) {
      text.resize(62, ' ');
      bytes += text + "\r\n";
    };
    line(std::string(date) + " (" + time + ")  " + call.name + " (2400) (Q) " +
         (call.newUser ? "*" : "") + call.from);
    for (int i = 0; i < call.messages; ++i) line("MESSAGE LEFT TO ALL IN MAIN BOARD");
    for (int i = 0; i < call.uploads; ++i) line("(U) NEWFILE.ZIP");
    for (int i = 0; i < call.downloads; ++i) line("(D) SOMEFILE.ZIP");
    line(std::string(date) + " (" + time + ") Caller logged off");
    if (call.carrierLost) line("CARRIER LOST");
    line("MINUTES USED: " + std::to_string(call.minutes));
    line(std::string(62, '*'));
    return bytes;
  }
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
  const auto line = [&bytes](const std::string& text) { bytes += text + "\r\n"; };
  line(time + " " + call.name + " [" + std::to_string(node) + "] - " + call.from + " at 2400 on " +
       date);
  for (int i = 0; i < call.messages; ++i) line("   * COMMENT to the sysop");
  for (int i = 0; i < call.uploads; ++i) line("   * FILE [1] UPLOADED NEWFILE.ZIP");
  for (int i = 0; i < call.downloads; ++i) line("   * FILE [2] DOWNLOADED SOMEFILE.ZIP");
  if (call.newUser) line("   * NEW USER ADDED");
  line(time + (call.carrierLost ? " NODE01 DROPPING CARRIER: " : " NODE 1 Logged off normally: ") +
       std::to_string(call.minutes) + " min");
  return bytes;
}

// What a node's log holds before its first call: Wildcat heads it with a line of no kind.
inline std::string LogStart(Board board) {
  return board == Board::Wildcat ? "Activity log of this node\r\n" : "";
}

// The log path a node's command line names; the program widens a Wildcat one to ".001".
inline std::string LogArgument(Board board, const std::filesystem::path& folder, int node) {
  return (folder / ((board == Board::Pcboard ? "CALLER" : "ACTIVITY.") + std::to_string(node)))
      .string();
}
inline std::filesystem::path LogFile(Board board, const std::filesystem::path& folder, int node) {
  char name[32];
  if (board == Board::Pcboard) {
    std::snprintf(name, sizeof name, "CALLER%d", node);
  } else {
    std::snprintf(name, sizeof name, "ACTIVITY.%03d", node);
  }
  return folder / name;
}

// TALLYDAY.CFG with the bulletin and the user file at these paths, and the board's own codes.
inline std::string ConfigText(Board board, const std::string& bulletin, const std::string& users) {
  const bool pcb = board == Board::Pcboard;
  std::string text = std::string("Test Board\r\n") + (pcb ? "PCBOARD" : "Wildcat") + "\r\n" +
                     bulletin + "\r\n" + users + "\r\n";
  const BoardColors colors =
      ColorsOf(board, {"0E", "09", "0F", "0B", "0A", "0E", "0D", "0C", "0A", "0B", "0C"});
  for (const std::string& line : ColorLines(colors)) text += line + "\r\n";
  return text;
}

inline std::string PauseLine(Board board) {
  return ColorsOf(board).pause + "\r\n";
}

// Whether `bytes` are a whole bulletin: "@CLS@" first, the pause code last, CR LF after every
// line, 10 lines (the greeting) or 13 and one for each caller.
inline bool IsWholeBulletin(std::string_view bytes, Board board) {
  if (!bytes.starts_with("@CLS@\r\n") || !bytes.ends_with(PauseLine(board))) return false;
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string_view::npos; at += 2) {
    ++lines;
  }
  return lines == 10 || lines >= 13;
}

// The caller lines of a whole bulletin.
inline std::size_t BulletinRows(std::string_view bytes) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string_view::npos; at += 2) {
    ++lines;
  }
  return lines == 10 ? 0 : lines - 13;
}

// TALLYDAY.DAT's callers; the file must be whole records behind today's date header.
inline std::vector<CallerRecord> ReadDatabase(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  std::vector<CallerRecord> callers;
  EXPECT_EQ(bytes.size() % kRecordSize, 0u) << "a partial record in " << path;
  if (bytes.size() < kRecordSize) {
    ADD_FAILURE() << path << " has no header";
    return callers;
  }
  EXPECT_EQ(bytes.substr(1, 10), TodayLong());
  for (std::size_t at = kRecordSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    callers.push_back(DecodeCallerRecord(std::string_view(bytes).substr(at, kRecordSize)));
  }
  return callers;
}

}  // namespace tally::test
