// The bulletin the main program writes, shown by the viewer: the Wildcat codes are recognised,
// the layout comes out as the caller sees it, and callers' names stay text on the page.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/config.h"
#include "daily/bulletin.h"
#include "daily/caller_record.h"
#include "view/display_text.h"
#include "view/html_page.h"
#include "view/terminal_text.h"

namespace tally {
namespace {

Config WildcatConfig() {
  Config config;
  config.title = "The Lantern Room BBS";
  config.boardType = "Wildcat";
  config.bulletinPath = "WHOTODAY.BBS";
  config.titleColor = "@0E@";
  config.frameColor = "@09@";
  config.nameColor = "@0F@";
  config.fromColor = "@0B@";
  config.timeOrBaudColor = "@0A@";
  config.callsColor = "@0E@";
  config.minutesColor = "@0D@";
  config.messagesColor = "@0C@";
  config.uploadsColor = "@0A@";
  config.downloadsColor = "@0B@";
  config.statColor = "@4F@";
  return config;
}

std::vector<CallerRecord> Callers() {
  CallerRecord first;
  first.name = FitText("<script>x</script>", 21);
  first.from = FitText("Tom & Jerry's \"Den\"", 21);
  first.timeOfCall = "14:23";
  first.baud = 14400;
  first.calls = 2;
  first.minutes = 47;
  first.messages = 3;
  first.downloads = 4;
  first.carrierDropped = 1;
  first.newUser = 1;
  CallerRecord second;
  second.name = FitText("O'Brien", 21);
  second.from = FitText("Caf\x82", 21);
  second.timeOfCall = "15:02";
  second.calls = 1;
  second.minutes = 5;
  second.uploads = 1;
  return {first, second};
}

TEST(ProgramBulletinTest, ShowsTheWrittenBulletinAsTheCallerSeesIt) {
  const std::string bulletin =
      BuildBulletin(WildcatConfig(), TimeMode::Baud, "Tuesday, December 22nd, 2026", Callers());
  ASSERT_EQ(DetectCodeSet(bulletin), CodeSet::Wildcat);
  const std::vector<DisplayPiece> pieces = TranslateDisplay(bulletin, CodeSet::Wildcat);

  EXPECT_EQ(RenderTerminalText(pieces, TerminalStyle::Plain),
            "\n"
            "┌─────────────────────────────────────────────────────────────────────────────┐\n"
            "│                            The Lantern Room BBS                             │\n"
            "│                        Tuesday, December 22nd, 2026                         │\n"
            "├─────────────────────────────────────────────────────────────────────────────┤\n"
            "│Name                  From                  Baud  Calls Time Msg Ups Dns Stat│\n"
            "├─────────────────────┬─────────────────────┬─────┬─────┬────┬───┬───┬───┬────┤\n"
            "│<script>x</script>   │Tom & Jerry's \"Den\"  │14400│    2│  47│  3│  0│  4│ NC │\n"
            "│O'Brien              │Café                 │Local│    1│   5│  0│  1│  0│    │\n"
            "└─────────────────────┴─────────────────────┴─────┴─────┴────┴───┴───┴───┴────┘\n"
            "┌─────────────────────────────────────────────────────────────────────────────┐\n"
            "│ System Time:  0 hour(s), and 52 minute(s)   Calls: 3         NewUsers: 1    │\n"
            "│     UpLoads: 1      DownLoads: 4         Messages: 3     Drop Carrier: 1    │\n"
            "└─────────────────────────────────────────────────────────────────────────────┘\n"
            "[PAUSE]\n");

  const std::string page = RenderHtmlPage(pieces, "WHOTODAY.BBS");
  EXPECT_NE(page.find("<title>The Lantern Room BBS</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f9 b0\">│</span><span class=\"f15 b0\">&lt;script&gt;x"
                      "&lt;/script&gt;   </span><span class=\"f9 b0\">│</span><span class=\"f11 "
                      "b0\">Tom &amp; Jerry&#39;s &quot;Den&quot;  </span>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"f15 b4\"> NC </span>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace tally
