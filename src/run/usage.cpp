#include "run/usage.h"

#include <string>

namespace tally {

void ShowUsage(platform::Console& console) {
  const std::string rule(53, '\xC4');
  struct Line {
    int row;
    int color;
    std::string text;
  };
  const Line lines[] = {
      {9, 12, "InValid Command Line Parameters"},
      {10, 15, rule},
      {11, 14, "Usage:"},
      {12, 11, "TallyDay [Path to TallyDay Files] [Path & CallerLog File]"},
      {13, 11, ""},
      {14, 14, "Example for Single-Node:"},
      {15, 11, "TallyDay C:\\PCB\\TALLYDAY C:\\PCB\\MAIN\\CALLER"},
      {16, 11, "TallyDay C:\\WC30\\TALLYDAY C:\\WC30\\ACTIVITY.001"},
      {17, 11, ""},
      {18, 14, "Example for Multi-Node:"},
      {19, 11, "TallyDay C:\\PCB\\TALLYDAY C:\\PCB\\MAIN\\CALLER%PCBNODE%"},
      {20, 11, "TallyDay C:\\WC30\\TALLYDAY C:\\WC30\\ACTIVITY.%WCNODEID%"},
      {21, 15, rule},
  };
  for (const Line& line : lines) {
    console.MoveTo(line.row, 3);
    console.Write(line.text, line.color);
    console.EndLine();
  }
}

}  // namespace tally
