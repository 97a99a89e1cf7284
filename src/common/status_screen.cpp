#include "common/status_screen.h"

#include <string>

namespace tally {

namespace {

constexpr int kFrameColor = 8;
constexpr int kTextColor = 11;

std::string Edge(char left, char right) {
  std::string line(1, left);
  line.append(78, '\xC4');
  line += right;
  return line;
}

// The marker of every status-area line: at column 3, two blanks and the square.
void BeginStatusLine(StatusScreen& screen, int squareColor) {
  screen.console.MoveTo(screen.row, 3);
  screen.console.Write("  \xFE", squareColor);
}

void EndStatusLine(StatusScreen& screen) {
  screen.console.EndLine();
  ++screen.row;
}

}  // namespace

void DrawStartScreen(platform::Console& console) {
  console.Clear();
  console.MoveTo(1, 1);
  console.Write(Edge('\xDA', '\xBF'), kFrameColor);
  for (int row = 2; row <= 23; ++row) {
    console.MoveTo(row, 1);
    console.Write("\xB3", kFrameColor);
    console.MoveTo(row, 80);
    console.Write("\xB3", kFrameColor);
  }
  console.MoveTo(24, 1);
  console.Write(Edge('\xC0', '\xD9'), kFrameColor);
  console.MoveTo(2, 32);
  console.Write("TallyDay v2.00", 14);
  console.EndLine();
  console.MoveTo(3, 34);
  console.Write("Orvane Works", 13);
  // Where to turn for help, and where a failed run leaves its record.
  console.MoveTo(5, 34);
  console.Write("Help: man tallyday (tallyday.txt on Windows)", 10);
  console.MoveTo(6, 34);
  console.Write("Errors: ERROR.LOG in the home folder", 11);
  console.MoveTo(7, 1);
  console.Write(Edge('\xC3', '\xB4'), kFrameColor);
}

void ShowStatus(StatusScreen& screen, std::string_view text) {
  BeginStatusLine(screen, 15);
  screen.console.Write(text, kTextColor);
  EndStatusLine(screen);
}

void ShowError(StatusScreen& screen, std::string_view message) {
  BeginStatusLine(screen, 12);
  screen.console.Write(" Error:  ", kTextColor);
  screen.console.Write(message, kTextColor);
  EndStatusLine(screen);
}

void ShowExclusion(StatusScreen& screen, std::string_view name) {
  BeginStatusLine(screen, 15);
  screen.console.Write(" ", 15);
  screen.console.Write("Excluding ", 14);
  screen.console.Write(name, 13);
  screen.console.Write(" from the Callers Bulletin...", 14);
  EndStatusLine(screen);
}

}  // namespace tally
