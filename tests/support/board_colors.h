#pragma once
// The color codes of the tests' boards: the eleven that the configuration chooses (its lines 5 to
// 15) and the board's own, with which the bulletin writes its date, its totals and its end. Each
// board writes a code its own way: "@X0F" on PCBoard, "@0F@" on Wildcat.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"

namespace tally::test {

enum class Board { Pcboard, Wildcat };

// `attribute`, the two hex digits of background and foreground ("0F": bright white on black), as
// `board` writes it.
std::string ColorCode(Board board, std::string_view attribute);

struct BoardColors {
  // The configuration's, lines 5 to 15 in their order.
  std::string title, frame, name, from, timeOrBaud, calls, minutes, messages, uploads, downloads,
      stat;
  // The board's own: bright white, light red, yellow and light cyan, and the code that makes the
  // caller's screen wait for a key.
  std::string white, red, yellow, cyan, pause;
};

// The attributes that the tests' configurations give lines 5 to 15, in their order: the title
// bright white on blue, the frame dark grey, then one color of its own for each column.
inline constexpr std::array<std::string_view, 11> kConfiguredColors = {
    "1F", "08", "0A", "0D", "02", "03", "05", "06", "07", "09", "04"};

// `board`'s codes for `configured` (lines 5 to 15) and its own set.
BoardColors ColorsOf(Board board,
                     const std::array<std::string_view, 11>& configured = kConfiguredColors);

// Lines 5 to 15 of TALLYDAY.CFG, in their order.
std::vector<std::string> ColorLines(const BoardColors& colors);

// `config` with its lines 5 to 15 set to the configured colors of `colors`.
Config WithColorLines(Config config, const BoardColors& colors);

}  // namespace tally::test
