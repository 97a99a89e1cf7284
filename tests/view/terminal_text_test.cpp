#include "view/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "view/display_text.h"

namespace tally {
namespace {

// The SGR colour numbers of the DOS colours, written out by hand: DOS 1 is blue and 4 red, ANSI
// the other way round; 6 is brown, ANSI's dark yellow; 8 to 15 are the bright colours 90 to 97.
const char* const kForegroundSgr[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                        "90", "94", "92", "96", "91", "95", "93", "97"};
const char* const kBackgroundSgr[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

TEST(TerminalTextTest, EveryColorCodeSelectsItsAnsiColors) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      const std::string digits = {kHex[background], kHex[foreground]};
      SCOPED_TRACE(digits);
      const std::string expected = std::string("\x1b[0;") + kForegroundSgr[foreground] + ";" +
                                   kBackgroundSgr[background % 8] + "mx\x1b[0m";
      EXPECT_EQ(RenderTerminalText(TranslateDisplay("@X" + digits + "x", CodeSet::Pcboard),
                                   TerminalStyle::Ansi),
                expected);
      EXPECT_EQ(RenderTerminalText(TranslateDisplay("@" + digits + "@x", CodeSet::Wildcat),
                                   TerminalStyle::Ansi),
                expected);
    }
  }
}

// A small bulletin: a clear, a frame in dark grey, a title in yellow on blue, the pause.
const std::string kSample =
    "@CLS@\r\n"
    "@X08\xDA\xC4\xC4\xBF@X0F\r\n"
    "@X08\xB3@X1EHi@X08\xB3@X0F\r\n"
    "@X08\xC0\xC4\xC4\xD9@X0F\r\n"
    "@MORE@\r\n";

TEST(TerminalTextTest, AnsiTextResetsBeforeEveryLineEnd) {
  EXPECT_EQ(RenderTerminalText(TranslateDisplay(kSample, CodeSet::Pcboard), TerminalStyle::Ansi),
            "\x1b[2J\x1b[H\n"
            "\x1b[0;90;40m┌──┐\x1b[0m\n"
            "\x1b[0;90;40m│\x1b[0;93;44mHi\x1b[0;90;40m│\x1b[0m\n"
            "\x1b[0;90;40m└──┘\x1b[0m\n"
            "\x1b[0;30;47m[MORE]\x1b[0m\n");
}

// A terminal clears its screen to the colours selected then: a colour left on would fill the whole
// screen with its background, so a clear comes after a reset, and the text after it selects its
// colours again.
TEST(TerminalTextTest, AClearScreenComesAfterAResetOfTheColors) {
  EXPECT_EQ(
      RenderTerminalText(TranslateDisplay("@X1Ea@CLS@b", CodeSet::Pcboard), TerminalStyle::Ansi),
      "\x1b[0;93;44ma\x1b[0m\x1b[2J\x1b[H\x1b[0;93;44mb\x1b[0m");
}

TEST(TerminalTextTest, PlainTextHasNoCodes) {
  EXPECT_EQ(RenderTerminalText(TranslateDisplay(kSample, CodeSet::Pcboard), TerminalStyle::Plain),
            "\n┌──┐\n│Hi│\n└──┘\n[MORE]\n");
  EXPECT_EQ(RenderTerminalText(TranslateDisplay("a@CLS@b@PAUSE@", CodeSet::Wildcat),
                               TerminalStyle::Plain),
            "ab[PAUSE]");
}

}  // namespace
}  // namespace tally
