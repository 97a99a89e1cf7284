#include "view/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tally {
namespace {

// The pieces in one line of text: "(fg,bg)text" for a run of text, "|" for a line end, "{CLS}" for
// a clear and "{@MORE@}" for a pause, so a whole translation compares as one string.
std::string Describe(const std::vector<DisplayPiece>& pieces) {
  std::string out;
  for (const DisplayPiece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::Text:
        out += "(" + std::to_string(piece.foreground) + "," + std::to_string(piece.background) +
               ")" + piece.text;
        break;
      case PieceKind::LineEnd: out += "|"; break;
      case PieceKind::Clear: out += "{CLS}"; break;
      case PieceKind::Pause: out += "{" + piece.text + "}"; break;
    }
  }
  return out;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// What the screen shows for each background digit: 8 to F are the blink bit on DOS, shown as the
// background of the digit's low three bits.
constexpr int kShownBackground[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};

TEST(DisplayTextTest, EveryColorCodeOfBothBoards) {
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      const std::string digits = {kHexDigits[background], kHexDigits[foreground]};
      const std::string expected = "(" + std::to_string(foreground) + "," +
                                   std::to_string(kShownBackground[background]) + ")b";
      SCOPED_TRACE(digits);
      EXPECT_EQ(Describe(TranslateDisplay("@X" + digits + "b", CodeSet::Pcboard)), expected);
      EXPECT_EQ(Describe(TranslateDisplay("@" + digits + "@b", CodeSet::Wildcat)), expected);
    }
  }
}

TEST(DisplayTextTest, CodesMacrosAndLineEnds) {
  struct Row {
    CodeSet codes;
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {CodeSet::Pcboard, "", ""},
      {CodeSet::Pcboard, "@X1Ea@X1Eb@X4Fc", "(14,1)ab(15,4)c"},
      {CodeSet::Pcboard, "@X0ea", "(14,0)a"},  // hex digits in either case
      {CodeSet::Pcboard, "@x0Ea", "(7,0)@x0Ea"},
      // A code at the end of a line or of the file takes effect on what follows, if anything.
      {CodeSet::Pcboard, "a@X1E\r\nb", "(7,0)a|(14,1)b"},
      {CodeSet::Pcboard, "a@X1E", "(7,0)a"},
      {CodeSet::Wildcat, "a@1E@\r\nb", "(7,0)a|(14,1)b"},
      // Colours carry across lines and clears.
      {CodeSet::Pcboard, "@X1Ea\r\n@CLS@b", "(14,1)a|{CLS}(14,1)b"},
      // Broken codes stay text.
      {CodeSet::Pcboard, "@X1", "(7,0)@X1"},
      {CodeSet::Pcboard, "@X1 a", "(7,0)@X1 a"},
      {CodeSet::Pcboard, "@XG0a", "(7,0)@XG0a"},
      {CodeSet::Pcboard, "@X", "(7,0)@X"},
      {CodeSet::Pcboard, "@", "(7,0)@"},
      {CodeSet::Wildcat, "@G0@a", "(7,0)@G0@a"},
      {CodeSet::Wildcat, "@0E", "(7,0)@0E"},
      {CodeSet::Wildcat, "@0Ea", "(7,0)@0Ea"},
      {CodeSet::Wildcat, "@@", "(7,0)@@"},
      {CodeSet::Pcboard, "@@", "(7,0)@@"},
      {CodeSet::Wildcat, "@@0E@a", "(7,0)@(14,0)a"},
      {CodeSet::Pcboard, "@@X0Ea", "(7,0)@(14,0)a"},
      {CodeSet::Wildcat, "@0E@@0F@a", "(15,0)a"},
      {CodeSet::Wildcat, "@0E@0F@a", "(14,0)0F@a"},
      // A code split by a line end is two pieces of text.
      {CodeSet::Pcboard, "@X0\r\nEa", "(7,0)@X0|(7,0)Ea"},
      {CodeSet::Pcboard, "@X\r\n0Ea", "(7,0)@X|(7,0)0Ea"},
      {CodeSet::Wildcat, "@0E\r\n@a", "(7,0)@0E|(7,0)@a"},
      {CodeSet::Wildcat, "@0\r\nE@a", "(7,0)@0|(7,0)E@a"},
      // Only the chosen board's codes apply.
      {CodeSet::Pcboard, "@0E@a", "(7,0)@0E@a"},
      {CodeSet::Wildcat, "@X0Ea", "(7,0)@X0Ea"},
      // Macros, on either board; others and lower case stay as they stand.
      {CodeSet::Pcboard, "@CLS@a@MORE@", "{CLS}(7,0)a{@MORE@}"},
      {CodeSet::Wildcat, "a@PAUSE@\r\nb", "(7,0)a{@PAUSE@}|(7,0)b"},
      {CodeSet::Wildcat, "@MORE@@PAUSE@", "{@MORE@}{@PAUSE@}"},
      {CodeSet::Pcboard, "@cls@@USER@@CLS@MORE@", "(7,0)@cls@@USER@{CLS}(7,0)MORE@"},
      {CodeSet::Pcboard, "@CLS@MORE", "{CLS}(7,0)MORE"},
      {CodeSet::Pcboard, "@CLS", "(7,0)@CLS"},
      {CodeSet::Pcboard, "@PAUSE", "(7,0)@PAUSE"},
      // CR LF and LF end lines; a lone CR is dropped; an end-of-file mark ends the text.
      {CodeSet::Pcboard, "a\rb\nc\r\n\r\n", "(7,0)ab|(7,0)c||"},
      {CodeSet::Pcboard, "a\x1A@X1Eb\r\n", "(7,0)a"},
      // Code page 437 bytes go through unchanged.
      {CodeSet::Pcboard, "@X08\xB3\xC4\xDA", "(8,0)\xB3\xC4\xDA"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(Describe(TranslateDisplay(row.input, row.codes)), row.expected);
  }
}

TEST(DisplayTextTest, DetectsTheBoardByItsCodes) {
  struct Row {
    std::string input;
    CodeSet expected;
  };
  const Row rows[] = {
      {"", CodeSet::Pcboard},
      {"@CLS@ plain text @PAUSE@", CodeSet::Pcboard},
      {"@X0Eyellow@X1Fwhite on blue", CodeSet::Pcboard},
      {"@0E@yellow@1F@white on blue", CodeSet::Wildcat},
      {"@0E@one @X0Etwo @X0Fthree", CodeSet::Pcboard},
      {"@0E@one @0F@two @X0Fthree", CodeSet::Wildcat},
      {"@0E@ @X0E", CodeSet::Pcboard},         // a tie
      {"@0E@\x1A@X0E@X0F", CodeSet::Wildcat},  // nothing after the end-of-file mark counts
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(DetectCodeSet(row.input), row.expected);
  }
}

}  // namespace
}  // namespace tally
