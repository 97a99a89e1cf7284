#include "view/view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/shell.h"
#include "support/temp_dir.h"
#include "view/display_text.h"
#include "view/html_page.h"
#include "view/view_command_line.h"

namespace tally {
namespace {

const std::string kWildcatScreen = "@CLS@\r\n@0E@Hello @1F@<you>\r\n@PAUSE@\r\n";

class ViewTest : public ::testing::Test {
 protected:
  int View(const std::vector<std::string>& args, bool terminal = false) {
    out_.str("");
    err_.str("");
    return RunView(args, files_, {out_, err_, terminal, &in_});
  }

  test::TempDir dir_;
  platform::SystemFiles files_;
  std::ostringstream out_;
  std::ostringstream err_;
  std::istringstream in_;
};

TEST_F(ViewTest, ShowsPlainTextInColorOnATerminalOrAsAPage) {
  dir_.Write("SCREEN.BBS", kWildcatScreen);
  const std::string path = dir_.File("SCREEN.BBS");

  EXPECT_EQ(View({path}), 0);
  EXPECT_EQ(out_.str(), "\nHello <you>\n[PAUSE]\n");
  EXPECT_EQ(err_.str(), "");

  EXPECT_EQ(View({path}, true), 0);
  EXPECT_EQ(out_.str(),
            "\x1b[2J\x1b[H\n\x1b[0;93;40mHello \x1b[0;97;44m<you>\x1b[0m\n"
            "\x1b[0;30;47m[PAUSE]\x1b[0m\n");
  EXPECT_EQ(View({"--ansi", path}), 0);
  EXPECT_NE(out_.str().find("\x1b[0;97;44m<you>"), std::string::npos);

  // Forced PCBoard codes leave the Wildcat ones as text.
  EXPECT_EQ(View({"--pcboard", path}), 0);
  EXPECT_EQ(out_.str(), "\n@0E@Hello @1F@<you>\n[PAUSE]\n");

  EXPECT_EQ(View({"--html", path}), 0);
  EXPECT_EQ(out_.str(),
            RenderHtmlPage(TranslateDisplay(kWildcatScreen, CodeSet::Wildcat), "SCREEN.BBS"));

  EXPECT_EQ(View({"--html", "-o", dir_.File("who.html"), path}), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(dir_.Read("who.html"),
            RenderHtmlPage(TranslateDisplay(kWildcatScreen, CodeSet::Wildcat), "SCREEN.BBS"));
  // Text to a file is plain, even when standard output is a terminal.
  EXPECT_EQ(View({path, "-o", dir_.File("who.txt")}, true), 0);
  EXPECT_EQ(dir_.Read("who.txt"), "\nHello <you>\n[PAUSE]\n");
}

TEST_F(ViewTest, CommandLineErrorsShowTheUsageAndExitWithTwo) {
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  const Row rows[] = {
      {{}, "no file to show"},
      {{"--html"}, "no file to show"},
      {{"A.TXT", "B.TXT"}, "only one file can be shown, got B.TXT too"},
      {{"--pcboard", "--wildcat", "A.TXT"}, "--pcboard and --wildcat exclude each other"},
      {{"A.TXT", "-o"}, "-o needs a file name"},
      {{"-o", "x.html", "-o", "y.html", "A.TXT"}, "only one -o is allowed"},
      {{"--colour", "A.TXT"}, "unknown option --colour"},
      {{""}, "the file name is empty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(View(row.args), 2);
    EXPECT_EQ(err_.str(), "tallyday-view: " + row.message + "\n" + std::string(kViewUsage));
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_EQ(View({"--help"}), 0);
  EXPECT_EQ(out_.str(), kViewUsage);
}

// "-" is standard input, read whole, also after "--"; any other name is a file, "-x" after "--"
// too. The page takes its title from the bulletin's frame, or names the input.
TEST_F(ViewTest, ADashReadsStandardInput) {
  const std::string bulletin = "@CLS@\r\n@X0F\xDA\xC4\xBF\r\n@X0F\xB3 Lantern \xB3\r\n@MORE@\r\n";
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string shown;
  } rows[] = {
      {{"-"}, kWildcatScreen, "\nHello <you>\n[PAUSE]\n"},
      {{"--pcboard", "--", "-"}, kWildcatScreen, "\n@0E@Hello @1F@<you>\n[PAUSE]\n"},
      {{"-"}, "", ""},
      {{"--html", "-"},
       kWildcatScreen,
       RenderHtmlPage(TranslateDisplay(kWildcatScreen, CodeSet::Wildcat), "standard input")},
      {{"--html", "-"},
       bulletin,
       RenderHtmlPage(TranslateDisplay(bulletin, CodeSet::Pcboard), "SCREEN.BBS")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args.front() + " " + row.args.back() + " of " +
                 std::to_string(row.input.size()));
    in_.clear();
    in_.str(row.input);
    EXPECT_EQ(View(row.args), 0);
    EXPECT_EQ(out_.str(), row.shown);
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(in_.peek(), std::istringstream::traits_type::eof()) << "standard input is read whole";
  }
  // The page of a bulletin is titled by the bulletin, wherever it came from.
  EXPECT_NE(out_.str().find("<title>Lantern</title>"), std::string::npos) << out_.str();
}

TEST_F(ViewTest, OptionsAfterTheFileAndAfterADoubleDash) {
  const ViewCommand command =
      ParseViewCommandLine({"--wildcat", "BLT.TXT", "--html", "-o", "out.html"});
  ASSERT_EQ(command.action, ViewAction::Show);
  EXPECT_EQ(command.options.inputPath, "BLT.TXT");
  EXPECT_EQ(command.options.outputPath, "out.html");
  EXPECT_EQ(command.options.format, ViewFormat::Html);
  EXPECT_EQ(command.options.codes, CodeSet::Wildcat);
  EXPECT_EQ(command.options.colors, ColorChoice::TerminalOnly);

  const ViewCommand dashed = ParseViewCommandLine({"--", "--html"});
  ASSERT_EQ(dashed.action, ViewAction::Show);
  EXPECT_EQ(dashed.options.inputPath, "--html");
  EXPECT_EQ(dashed.options.format, ViewFormat::Text);
  EXPECT_FALSE(dashed.options.codes.has_value());
}

TEST_F(ViewTest, UnreadableOrUnwritableFilesExitWithTwo) {
  const std::string missing = dir_.File("MISSING.TXT");
  EXPECT_EQ(View({missing}), 2);
  EXPECT_EQ(err_.str(),
            "tallyday-view: cannot read " + missing + ": File " + missing + " not found\n");
  EXPECT_EQ(out_.str(), "");

  dir_.Write("BLT.TXT", "@X0Ehi\r\n");
  const std::string nowhere = dir_.File("no-such-folder/who.html");
  EXPECT_EQ(View({"--html", "-o", nowhere, dir_.File("BLT.TXT")}), 2);
  EXPECT_EQ(err_.str().rfind("tallyday-view: cannot write " + nowhere + ": ", 0), 0u) << err_.str();
  EXPECT_EQ(out_.str(), "");
}

// The built program, through a pipe, as a logoff batch or a service runs it.
TEST_F(ViewTest, BuiltProgramWritesPlainTextToAPipe) {
  dir_.Write("SCREEN.BBS", kWildcatScreen);
  auto run = [&](const std::string& arguments) {
    return test::RunShellCommand(std::string("\"") + TALLYDAY_VIEW_BINARY + "\" " + arguments +
                                 " > \"" + dir_.File("out.txt") + "\" 2> \"" +
                                 dir_.File("err.txt") + "\"");
  };
  EXPECT_EQ(run("\"" + dir_.File("SCREEN.BBS") + "\""), 0);
  EXPECT_EQ(dir_.Read("out.txt"), "\nHello <you>\n[PAUSE]\n");
  EXPECT_EQ(dir_.Read("err.txt"), "");

  // Standard input, from the file, as a batch line can hand it over.
  EXPECT_EQ(run("- < \"" + dir_.File("SCREEN.BBS") + "\""), 0);
  EXPECT_EQ(dir_.Read("out.txt"), "\nHello <you>\n[PAUSE]\n");
  EXPECT_EQ(dir_.Read("err.txt"), "");

  EXPECT_EQ(run("\"" + dir_.File("NONE.BBS") + "\""), 2);
  EXPECT_EQ(dir_.Read("out.txt"), "");
  EXPECT_NE(dir_.Read("err.txt").find("NONE.BBS not found"), std::string::npos);

  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(dir_.Read("err.txt"), "tallyday-view: no file to show\n" + std::string(kViewUsage));
}

}  // namespace
}  // namespace tally
