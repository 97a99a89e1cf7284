// A caller picks the name and the city that the board writes into its log: board codes, escape
// sequences, control bytes, byte 255, 200 characters or nothing at all. Whole runs of the built
// program on both board kinds show that such text changes nothing of the bulletin beyond the
// caller's own cells (it is shown with "?" for "@" and control bytes, in the cells' colours, and
// every framed line stays 79 columns wide), and that the exclusion line, which shows the name on
// the sysop's screen, never lets it reach the terminal raw, through a pipe or on a terminal.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "binary/child_posix.h"
#include "binary/sample_board.h"
#include "daily/caller_record.h"
#include "platform/cp437.h"
#include "support/temp_dir.h"
#include "view/display_text.h"

namespace tally::test {
namespace {

struct HostileText {
  const char* what;
  std::string text;
  bool pcboard = true;  // fits a caller line of 62 characters without a CR
};

const HostileText kTexts[] = {
    {"board codes", "@X0C@CLS@@MORE@"},
    {"other codes", "@0C@@PAUSE@@USER@"},
    {"escape sequences", "\x1b[2J\x1b]0;OWNED\x07"},
    {"control bytes", std::string("\x01\x02\x08\t\x0b\x0c\x1b\x7f", 8)},
    {"a nul byte", std::string("A\0B", 3)},
    {"an end-of-file mark",
     "A\x1a"
     "B"},
    {"byte 255", "\xff\xff Name \xff"},
    {"glyphs above 127", "\x80\x9a\xe1\xfe"},
    {"a carriage return", "A\rB", false},
    {"30 characters", std::string(30, 'M')},
    {"200 characters", std::string(200, 'W'), false},
    {"nothing", ""},
};

// What the bulletin must show of a caller's text in a cell.
std::string Neutral(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || byte < 32 || byte == 127) c = '?';
  }
  return text;
}

// The city as the log can hold it: a PCBoard caller line ends at column 62, whatever follows.
std::string LoggedCity(Board board, const std::string& name, const std::string& city) {
  if (board == Board::Wildcat) return city;
  const std::size_t start = 18 + name.size() + 12;  // "mm-dd-yy (hh:mm)  " name " (2400) (Q) "
  return start >= 62 ? "" : city.substr(0, 62 - start);
}

// The program on a terminal of 80x25: everything it wrote there, and its exit status.
ChildEnd RunOnTerminal(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {TALLYDAY_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  ChildEnd end;
  if (pid < 0) return end;
  char block[4096];
  for (;;) {
    const ssize_t count = read(terminal, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // EIO once the program has closed its side
    end.output.append(block, static_cast<std::size_t>(count));
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  return end;
}

// Every escape sequence on the terminal is one of the program's own: a CSI setting a colour,
// clearing the screen or moving the cursor. No bell, no other control byte but the line end.
void ExpectOnlyOwnSequences(const std::string& output) {
  static const std::regex kOwn("^\\x1b\\[[0-9;]*[mHJ]");
  for (std::size_t at = 0; at < output.size(); ++at) {
    const auto byte = static_cast<unsigned char>(output[at]);
    if (byte == 0x1b) {
      std::smatch match;
      const std::string rest = output.substr(at, 16);
      ASSERT_TRUE(std::regex_search(rest, match, kOwn)) << "at " << at << ": " << rest;
      at += static_cast<std::size_t>(match.length(0)) - 1;
    } else {
      EXPECT_TRUE(byte >= 32 || byte == '\n' || byte == '\r') << "byte " << +byte << " at " << at;
    }
  }
}

class HostileTextTest : public ::testing::TestWithParam<Board> {
 protected:
  Board board() const { return GetParam(); }

  // A fresh home whose log holds one call of `text` from `text`, and TALLYDAY.USR `exclusion`.
  struct Home {
    TempDir dir;
    std::vector<std::string> arguments;
  };
  void Prepare(Home& home, const std::string& text, const std::string& exclusion) const {
    home.dir.Write("TALLYDAY.CFG",
                   ConfigText(board(), home.dir.File("WHOTODAY"), home.dir.File("USERS")));
    home.dir.Write("TALLYDAY.USR", exclusion);
    const BoardCall call{.name = text, .from = text, .minuteOfDay = 600};
    WriteFile(LogFile(board(), home.dir.path(), 1),
              LogStart(board()) + CallLines(board(), call, 1));
    home.arguments = {home.dir.path().string(), LogArgument(board(), home.dir.path(), 1)};
  }
};

TEST_P(HostileTextTest, CallerTextStaysInItsOwnCells) {
  const CodeSet codes = board() == Board::Pcboard ? CodeSet::Pcboard : CodeSet::Wildcat;
  for (const HostileText& row : kTexts) {
    if (board() == Board::Pcboard && !row.pcboard) continue;
    SCOPED_TRACE(row.what);
    Home home;
    Prepare(home, row.text, "");
    const ChildEnd end = RunChild(TALLYDAY_BINARY, home.arguments);
    EXPECT_EQ(end.status, 0);
    ASSERT_NE(end.output.find("Done.  Exiting TallyDay..."), std::string::npos) << end.output;

    // The database keeps the bytes as they came.
    const std::vector<CallerRecord> callers = ReadDatabase(home.dir.path() / "TALLYDAY.DAT");
    ASSERT_EQ(callers.size(), 1u);
    EXPECT_EQ(callers[0].name, FitText(row.text, 21));
    const std::string from = StoredFrom({.from = LoggedCity(board(), row.text, row.text)});
    EXPECT_EQ(callers[0].from, from);

    const std::string bulletin = home.dir.Read("WHOTODAY");
    ASSERT_TRUE(IsWholeBulletin(bulletin, board()));
    std::vector<std::string> lines;
    for (std::size_t at = 0, end = 0; (end = bulletin.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      lines.push_back(bulletin.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 14u);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      SCOPED_TRACE(i + 1);
      std::string shown;
      for (const DisplayPiece& piece : TranslateDisplay(lines[i], codes)) {
        ASSERT_EQ(piece.kind, PieceKind::Text) << lines[i];
        shown += piece.text;
      }
      EXPECT_EQ(shown.size(), 79u) << shown;
      EXPECT_EQ(shown.find_first_of(std::string("@\x7f", 2)), std::string::npos) << shown;
      for (const char c : shown) EXPECT_GE(static_cast<unsigned char>(c), 32) << shown;
    }
    // The row: the name's cell in the name's colour (bright white), the city's in the city's
    // (light cyan), each of them 21 characters between bars.
    std::vector<DisplayPiece> row7 = TranslateDisplay(lines[7], codes);
    ASSERT_GE(row7.size(), 4u);
    EXPECT_EQ(row7[0].text, "\xB3");
    EXPECT_EQ(row7[1].text, Neutral(FitText(row.text, 21)));
    EXPECT_EQ(row7[1].foreground, 15);
    EXPECT_EQ(row7[2].text, "\xB3");
    EXPECT_EQ(row7[3].text, Neutral(from));
    EXPECT_EQ(row7[3].foreground, 11);
  }
}

TEST_P(HostileTextTest, ExcludedNameNeverReachesTheTerminalRaw) {
  for (const HostileText& row : kTexts) {
    // An empty item names nobody; a quoted item ends at an end-of-file mark.
    if ((board() == Board::Pcboard && !row.pcboard) || row.text.empty() ||
        row.text.find('\x1a') != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(row.what);
    const std::string glyphs = platform::Cp437ToUtf8(row.text);
    {
      Home home;
      Prepare(home, row.text, "\"" + row.text + "\"\r\n");
      const ChildEnd end = RunChild(TALLYDAY_BINARY, home.arguments);
      EXPECT_EQ(end.status, 0);
      EXPECT_NE(end.output.find("Excluding " + glyphs + " from the Callers Bulletin..."),
                std::string::npos)
          << end.output;
      for (const char c : end.output) {
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << +c << end.output;
      }
      EXPECT_FALSE(home.dir.Exists("TALLYDAY.DAT"));
      EXPECT_FALSE(home.dir.Exists("WHOTODAY"));
    }
    {
      Home home;
      Prepare(home, row.text, "\"" + row.text + "\"\r\n");
      const ChildEnd end = RunOnTerminal(home.arguments);
      EXPECT_EQ(end.status, 0);
      EXPECT_NE(end.output.find("\x1b[44m"), std::string::npos) << "not the terminal screen";
      ExpectOnlyOwnSequences(end.output);
      // A name that fits the row stands there whole, as glyphs.
      if (row.text.size() < 40) {
        EXPECT_NE(end.output.find(glyphs), std::string::npos);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, HostileTextTest, ::testing::Values(Board::Pcboard, Board::Wildcat),
                         [](const auto& info) { return BoardName(info.param); });

}  // namespace
}  // namespace tally::test
