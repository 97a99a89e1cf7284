#include "view/html_page.h"

#include <gtest/gtest.h>

#include <string>

#include "view/display_text.h"

namespace tally {
namespace {

// The sixteen DOS text colours as the VGA palette shows them, in DOS order.
const char* const kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                  "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                  "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

std::string PageOf(const std::string& cp437, CodeSet codes = CodeSet::Pcboard) {
  return RenderHtmlPage(TranslateDisplay(cp437, codes), "BLT.TXT");
}

// The part of the page between <body> and </body>.
std::string BodyOf(const std::string& page) {
  const std::size_t start = page.find("<body>\n") + 7;
  return page.substr(start, page.find("</body>") - start);
}

TEST(HtmlPageTest, EveryColorCodeHasItsClassesAndThePaletteColors) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      const std::string digits = {kHex[background], kHex[foreground]};
      SCOPED_TRACE(digits);
      const std::string page = PageOf("@" + digits + "@x", CodeSet::Wildcat);
      const std::string f = std::to_string(foreground);
      const std::string b = std::to_string(background % 8);
      EXPECT_EQ(BodyOf(page), "<pre>\n<span class=\"f" + f + " b" + b + "\">x</span></pre>\n");
      EXPECT_NE(page.find("\n.f" + f + "{color:" + kPalette[foreground] + "}\n"),
                std::string::npos);
      EXPECT_NE(page.find("\n.b" + b + "{background-color:" + kPalette[background % 8] + "}\n"),
                std::string::npos);
    }
  }
}

TEST(HtmlPageTest, WholePageIsEscapedAndSelfContained) {
  const std::string bulletin =
      "@CLS@\r\n"
      "@X08\xDA\xC4\xC4\xC4\xBF@X0F\r\n"
      "@X08\xB3@X0E  Tom & Jerry's \"<BBS>\"  @X08\xB3@X0F\r\n"
      "@X08\xB3@X0C<script>alert('1')</script>@X08\xB3\r\n"
      "@X08\xC0\xC4\xC4\xC4\xD9@X0F\r\n"
      "@MORE@\r\n";
  const std::string page = PageOf(bulletin);

  std::string expected =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Tom &amp; Jerry&#39;s &quot;&lt;BBS&gt;&quot;</title>\n<style>\n"
      "body{margin:0;padding:16px;background:#000000;color:#aaaaaa}\n"
      "pre{margin:0 0 16px 0;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,"
      "\"Courier New\",monospace;font-size:16px;line-height:1.15}\n";
  for (int color = 0; color < 16; ++color) {
    expected += ".f" + std::to_string(color) + "{color:" + kPalette[color] + "}\n";
  }
  for (int color = 0; color < 8; ++color) {
    expected += ".b" + std::to_string(color) + "{background-color:" + kPalette[color] + "}\n";
  }
  expected +=
      ".pause{color:#000000;background-color:#aaaaaa}\n"
      "</style>\n</head>\n<body>\n<pre>\n"
      "\n"
      "<span class=\"f8 b0\">┌───┐</span>\n"
      "<span class=\"f8 b0\">│</span><span class=\"f14 b0\">  Tom &amp; Jerry&#39;s "
      "&quot;&lt;BBS&gt;&quot;  </span><span class=\"f8 b0\">│</span>\n"
      "<span class=\"f8 b0\">│</span><span class=\"f12 b0\">&lt;script&gt;alert(&#39;1&#39;)"
      "&lt;/script&gt;</span><span class=\"f8 b0\">│</span>\n"
      "<span class=\"f8 b0\">└───┘</span>\n"
      "<span class=\"pause\">[MORE]</span>\n"
      "</pre>\n</body>\n</html>\n";
  EXPECT_EQ(page, expected);
}

TEST(HtmlPageTest, ClearStartsANewScreenOnlyAfterText) {
  EXPECT_EQ(BodyOf(PageOf("@CLS@@CLS@a\r\n@CLS@b")),
            "<pre>\n<span class=\"f7 b0\">a</span>\n</pre>\n<pre>\n"
            "<span class=\"f7 b0\">b</span></pre>\n");
}

TEST(HtmlPageTest, TitleIsTheFirstBoxedLine) {
  struct Row {
    std::string input;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"@CLS@\r\n\xDA\xC4\xBF\r\n\xB3  The Lantern Room \xB3\r\n\xB3 date \xB3\r\n",
       "The Lantern Room"},
      {"  @X08\xB3@X0E Caf\x82 \xB3 x\xB3  ", "Caf\x82 \xB3 x"},  // from the first to the last bar
      {"\xB3\xB3\r\n\xB3 second \xB3", std::nullopt},             // a blank title is none
      {"no box\r\n\xB3 only one bar\r\nx \xB3 y \xB3", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(BulletinTitle(TranslateDisplay(row.input, CodeSet::Pcboard)), row.expected);
  }
  EXPECT_NE(PageOf("no box, <b>").find("<title>BLT.TXT</title>"), std::string::npos);
  EXPECT_NE(PageOf("\xB3 Caf\x82 \xB3").find("<title>Café</title>"), std::string::npos);
}

}  // namespace
}  // namespace tally
