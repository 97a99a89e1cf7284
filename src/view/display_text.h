#pragma once
// Turns a display file (a bulletin, a board's screen) into what the board would show: runs of text
// in DOS colours, line ends, screen clears and pauses. A pure function of the bytes: it never
// fails, and a code it does not know stays in the text as it stands. Text stays code page 437.

#include <string>
#include <string_view>
#include <vector>

#include "daily/bulletin_text.h"

namespace tally {

enum class PieceKind { Text, LineEnd, Clear, Pause };

inline constexpr int kDefaultForeground = 7;  // light grey on black until the first code
inline constexpr int kDefaultBackground = 0;

struct DisplayPiece {
  PieceKind kind = PieceKind::Text;
  int foreground = kDefaultForeground;  // 0 to 15, DOS order
  int background = kDefaultBackground;  // 0 to 7: the blink bit of the code is dropped
  // Text: the code page 437 bytes, never empty and never a line end. Pause: the macro as written.
  std::string text;
};

// The set whose codes occur more often in the file; PCBoard when neither wins.
CodeSet DetectCodeSet(std::string_view cp437);

// Adjacent text in the same colours is one piece. CR LF and a lone LF end a line, a lone CR is
// dropped, and an end-of-file mark (0x1A) ends the text. "@CLS@" is a clear, "@MORE@" and
// "@PAUSE@" are pauses; every other "@" sequence is text.
std::vector<DisplayPiece> TranslateDisplay(std::string_view cp437, CodeSet codes);

}  // namespace tally
