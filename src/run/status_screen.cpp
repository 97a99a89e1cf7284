#include "run/status_screen.h"

#include <string>

namespace tally {

namespace {

constexpr int kFrameColour = 8;
constexpr int kTextColour = 11;

std::string Edge(char left, char right) {
  std::string line(1, left);
  line.append(78, '\xC4');
  line += right;
  return line;
}

// The marker of every status-area line: at column 3, two blanks and the square.
void BeginStatusLine(RunState& state, int squareColour) {
  state.platform.console.MoveTo(state.statusRow, 3);
  state.platform.console.Write("  \xFE", squareColour);
}

void EndStatusLine(RunState& state) {
  state.platform.console.EndLine();
  ++state.statusRow;
}

}  // namespace

void DrawStartScreen(platform::Console& console) {
  console.Clear();
  console.MoveTo(1, 1);
  console.Write(Edge('\xDA', '\xBF'), kFrameColour);
  for (int row = 2; row <= 23; ++row) {
    console.MoveTo(row, 1);
    console.Write("\xB3", kFrameColour);
    console.MoveTo(row, 80);
    console.Write("\xB3", kFrameColour);
  }
  console.MoveTo(24, 1);
  console.Write(Edge('\xC0', '\xD9'), kFrameColour);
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
  console.Write(Edge('\xC3', '\xB4'), kFrameColour);
}

void ShowStatus(RunState& state, std::string_view text) {
  BeginStatusLine(state, 15);
  state.platform.console.Write(text, kTextColour);
  EndStatusLine(state);
}

void ShowError(RunState& state, std::string_view message) {
  BeginStatusLine(state, 12);
  state.platform.console.Write(" Error:  ", kTextColour);
  state.platform.console.Write(message, kTextColour);
  EndStatusLine(state);
}

void ShowExclusion(RunState& state, std::string_view name) {
  BeginStatusLine(state, 15);
  state.platform.console.Write(" ", 15);
  state.platform.console.Write("Excluding ", 14);
  state.platform.console.Write(name, 13);
  state.platform.console.Write(" from the Callers Bulletin...", 14);
  EndStatusLine(state);
}

}  // namespace tally
