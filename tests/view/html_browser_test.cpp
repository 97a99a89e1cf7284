// The page as a real browser reads it: headless Chromium loads it from a file and hands back its
// DOM, whose text must be the bulletin's text, with callers' names as text and never as markup.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "support/board_colors.h"
#include "support/expected_bulletin.h"
#include "support/shell.h"
#include "support/temp_dir.h"
#include "view/display_text.h"
#include "view/html_page.h"
#include "view/terminal_text.h"

namespace tally {
namespace {

std::optional<std::filesystem::path> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  return std::nullopt;
}

// The DOM Chromium builds from `page`, serialised.
std::string DumpDom(const test::TempDir& dir, const std::filesystem::path& chromium,
                    const std::string& page) {
  dir.Write("page.html", page);
  std::string command = "\"" + chromium.string() +
                        "\" --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update"
                        " --disable-sync --user-data-dir=\"" +
                        dir.File("profile") + "\"";
  // Chromium's sandbox refuses to start under root.
  if (test::RunsAsSuperUser()) command += " --no-sandbox";
  command += " --dump-dom \"file://" + dir.File("page.html") + "\" > \"" + dir.File("dom.html") +
             "\" 2> \"" + dir.File("chromium.log") + "\"";
  EXPECT_EQ(test::RunShellCommand(command), 0) << dir.Read("chromium.log");
  return dir.Read("dom.html");
}

// The text inside the serialised <pre> elements, one after another: tags dropped, the references
// a serialiser writes in text turned back into characters.
std::string TextOfScreens(const std::string& dom) {
  std::string text;
  const std::regex pre("<pre>([^]*?)</pre>");
  for (auto match = std::sregex_iterator(dom.begin(), dom.end(), pre);
       match != std::sregex_iterator(); ++match) {
    text += std::regex_replace((*match)[1].str(), std::regex("<[^>]*>"), "");
  }
  const std::pair<const char*, const char*> references[] = {{"&lt;", "<"},          {"&gt;", ">"},
                                                            {"&quot;", "\""},       {"&#39;", "'"},
                                                            {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : references) {
    text = std::regex_replace(text, std::regex(reference), character);
  }
  return text;
}

// A who-called-today bulletin in the board's layout, with two callers whose names and cities are
// meant to break a careless page.
std::string HostileBulletin() {
  return test::ExpectedBulletin(
      test::ColorsOf(test::Board::Pcboard,
                     {"0E", "08", "0F", "0B", "0A", "0C", "0D", "0E", "0F", "0B", "0C"}),
      test::Blanks(30) + "The <Lantern> Room" + test::Blanks(29),
      test::Blanks(24) + "Tuesday, December 22nd, 2026" + test::Blanks(25), TimeMode::Baud,
      {{"<script>x</script>   ", "Tom & Jerry's \"Den\"  ", "14400", "    2", "  47", "  3", "  0",
        "  4", " NC "},
       {"O'Brien              ", "Caf\x82 <b>bold</b>     ", "Local", "    1", "   5", "  0", "  1",
        "  0", "    "}},
      {" 0", "52", "3   ", "1   ", "1   ", "4   ", "3   ", "1   "});
}

TEST(HtmlBrowserTest, ChromiumShowsTheCallerTableAsText) {
  const std::optional<std::filesystem::path> chromium = FindOnPath("chromium");
  if (!chromium) GTEST_SKIP() << "chromium is not on PATH (apt-get install chromium)";
  test::TempDir dir;
  const std::vector<DisplayPiece> pieces = TranslateDisplay(HostileBulletin(), CodeSet::Pcboard);
  const std::string dom = DumpDom(dir, *chromium, RenderHtmlPage(pieces, "BLT.TXT"));

  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_EQ(dom.find("<b>"), std::string::npos);
  EXPECT_NE(dom.find("<title>The &lt;Lantern&gt; Room</title>"), std::string::npos);
  const std::string text = TextOfScreens(dom);
  EXPECT_NE(text.find("│<script>x</script>   │Tom & Jerry's \"Den\"  "
                      "│14400│    2│  47│  3│  0│  4│ NC │\n"
                      "│O'Brien              │Café <b>bold</b>     "
                      "│Local│    1│   5│  0│  1│  0│    │\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text, RenderTerminalText(pieces, TerminalStyle::Plain));
}

}  // namespace
}  // namespace tally
