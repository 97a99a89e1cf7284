/*
 * Reads TALLYDAY.CFG as a run would, reports on it line by line and hands the settings back to the
 * caller. CheckConfig is the way in and has three outcomes: a file that cannot be read gives an
 * error and no result, a short one gives an error but its lines are still described and returned,
 * and a whole one is parsed in full. SayConfigLines gives each line one finding, led by its entry
 * in the table of meanings, and leaves the colour lines to CheckColorLine once the board's code
 * set is known.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/run_state.h"
#include "common/upper_case.h"
#include "daily/bulletin_text.h"
#include "platform/failure.h"
#include "run/check_rooms.h"
#include "run/findings.h"
#include "run/read_config.h"

namespace tally::check {

namespace {

// `meaning` is the wording a finding puts after the line's number; `color` marks a line that is
// judged as colour codes rather than as a plain value.
struct ConfigLine {
  const char* meaning;
  bool color;
};

constexpr ConfigLine kConfigLineMeanings[kConfigLines] = {
    {"the bulletin's title", false},
    {"the board type", false},
    {"the bulletin's path", false},
    {"the PCBoard user file's path", false},
    {"the title's colour", true},
    {"the frame's colour", true},
    {"the Name column's colour", true},
    {"the From column's colour", true},
    {"the third column's colour (Baud, or Time with /TIME)", true},
    {"the Calls column's colour", true},
    {"the Time column's colour (minutes online)", true},
    {"the Msg column's colour", true},
    {"the Ups column's colour", true},
    {"the Dns column's colour", true},
    {"the Stat column's colour", true},
};

std::string_view BoardName(CodeSet codes) {
  return codes == CodeSet::Wildcat ? "Wildcat" : "PCBoard";
}

// The code that writes the colours of `colors` in the other board's form.
std::string CodeText(CodeColors colors, CodeSet codes) {
  // The mask with 15 keeps each index within the sixteen digits. Background 0 and foreground 14
  // give "@X0E" for PCBoard and "@0E@" for Wildcat.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const char background = kDigits[colors.background & 15];
  const char foreground = kDigits[colors.foreground & 15];
  if (codes == CodeSet::Pcboard) return {'@', 'X', background, foreground};
  return {'@', background, foreground, '@'};
}

// Whether `text` is nothing but colour codes of `codes`, one after another.
bool IsCodesOnly(std::string_view text, CodeSet codes) {
  // Steps a whole code at a time, so a blank between two codes already makes the answer false.
  // Empty text gives true, which is why CheckColorLine tests for it first.
  for (std::size_t at = 0; at < text.size(); at += kColorCodeSize) {
    if (!ColorCodeAt(text.substr(at), codes)) return false;
  }
  return true;
}

// A colour line is copied in front of what it colours, and the board turns its own codes into
// colours: anything else shows on the board as text.
void CheckColorLine(Findings& say, const std::string& path, std::string_view head,
                    std::string_view text, CodeSet codes) {
  const CodeSet other = codes == CodeSet::Pcboard ? CodeSet::Wildcat : CodeSet::Pcboard;
  const std::string line = std::string(head) + Quoted(text);
  if (text.empty()) {
    say.Ok(path, line + ", empty: writes no code");
  } else if (IsCodesOnly(text, codes)) {
    say.Ok(path, line);
  } else if (IsCodesOnly(text, other)) {
    // ColorCodeAt has a value here: the text is not empty, and IsCodesOnly has just found a code
    // of the other set at its start.
    say.Warn(path, line + " is a " + std::string(BoardName(other)) + " colour code, which a " +
                       std::string(BoardName(codes)) + " board shows as text: write " +
                       Quoted(CodeText(*ColorCodeAt(text, other), codes)) + " instead");
  } else {
    say.Warn(path, line + " is not a " + std::string(BoardName(codes)) + " colour code (" +
                       (codes == CodeSet::Pcboard ? "\"@X0E\"" : "\"@0E@\"") +
                       " and the like): the bulletin carries it as it stands, and the board "
                       "shows as text what is not a code");
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whether a path of TALLYDAY.CFG begins or ends with a blank: a run takes the line as it stands,
// so the blank is part of the name of the file it opens or makes.
bool HasOuterBlank(std::string_view text) {
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

// Text of nothing but blanks comes back empty.
std::string WithoutOuterBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The lines of TALLYDAY.CFG one by one, with their meanings.
void SayConfigLines(Findings& say, const std::string& path, const std::vector<std::string>& lines,
                    std::optional<CodeSet> codes) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    const std::string head =
        "line " + std::to_string(i + 1) + ", " + kConfigLineMeanings[i].meaning + ": ";
    // With no code set, as for a short file, a colour line cannot be judged and gets the plain
    // finding at the end of the loop.
    if (kConfigLineMeanings[i].color && codes) {
      CheckColorLine(say, path, head, text, *codes);
      continue;
    }
    std::string line = head + Quoted(text);
    if (i == 0 && text.size() > kTitleWidth) {
      say.Warn(path,
               line + ": only its first " + std::to_string(kTitleWidth) + " characters are shown");
      continue;
    }
    if (i == 1) {
      // A Config with only the board type set lets CodeSetOf judge this line, so the finding
      // cannot differ from the rule that CheckConfig applies to the whole file.
      Config board;
      board.boardType = text;
      const CodeSet set = CodeSetOf(board);
      // `bare` only chooses the wording and never the board. A line "WILDCAT " still selects
      // PCBoard, but its bare form is WILDCAT, which brings the warning. If the line is all
      // spaces, the first erase empties the string and the second starts at npos + 1, which is 0,
      // so it does nothing.
      std::string bare = UpperCase(text);
      bare.erase(0, bare.find_first_not_of(' '));
      bare.erase(bare.find_last_not_of(' ') + 1);
      if (set == CodeSet::Pcboard && bare == "WILDCAT") {
        say.Warn(path, line +
                           " selects PCBoard: only WILDCAT with no blank before or after it, "
                           "in any case, selects Wildcat");
        continue;
      }
      line += set == CodeSet::Wildcat ? ", a Wildcat board" : ", a PCBoard board";
      if (set == CodeSet::Pcboard && bare != "PCBOARD") line += " (anything but WILDCAT is)";
    }
    // Comes before the test for outer blanks: a path the board does not use needs no warning about
    // them.
    if (i == 3 && codes == CodeSet::Wildcat) {
      say.Ok(path, line + ", not used on a Wildcat board");
      continue;
    }
    if ((i == 2 || i == 3) && HasOuterBlank(text)) {
      say.Warn(path, line +
                         " begins or ends with a blank, which a run keeps as part of the path: " +
                         "it opens " + Quoted(text) + ", not " + Quoted(WithoutOuterBlanks(text)) +
                         "; take the blank out");
      continue;
    }
    say.Ok(path, line);
  }
}

// The settings of the lines there are, of fewer than fifteen.
Config PartConfig(const std::vector<std::string>& lines) {
  // A field whose line is not there keeps its default. Three lines fill the title, the board type
  // and the bulletin's path, and leave the user file's path as it was.
  Config config;
  std::string* const fields[] = {&config.title, &config.boardType, &config.bulletinPath,
                                 &config.userFilePath};
  for (std::size_t i = 0; i < lines.size() && i < std::size(fields); ++i) *fields[i] = lines[i];
  return config;
}

}  // namespace

std::optional<ConfigRead> CheckConfig(RunState& state, Findings& say) {
  std::string bytes;
  try {
    bytes = ReadConfigBytes(state);
  } catch (const platform::Failure& failure) {
    say.Error(state.currentPath,
              RunFails(failure.code(), state.currentPath) +
                  (failure.code() == platform::kFileNotFound
                       ? ": make it, fifteen lines (see tallyday(1), CONFIGURATION)"
                       : WhatToDo(failure.code())));
    return std::nullopt;
  }
  const std::string& path = state.currentPath;
  // One line more than a run needs is asked for, so that a file with extra lines can be told from
  // one of exactly fifteen.
  const std::vector<std::string> lines = ConfigLines(bytes, kConfigLines + 1);
  if (lines.size() < kConfigLines) {
    say.Error(path, Count(lines.size(), "line", "lines") +
                        ", and a run needs fifteen: " + RunFails(platform::kInputPastEnd, path) +
                        ": add line " + std::to_string(lines.size() + 1) + ", " +
                        kConfigLineMeanings[lines.size()].meaning +
                        (lines.size() + 1 < kConfigLines ? ", and the lines after it" : ""));
    SayConfigLines(say, path, lines, std::nullopt);
    say.Plain("A run stops at this error. The check goes on with the " +
              Count(lines.size(), "line", "lines") +
              " there are: what follows is what a run would meet once the file is whole.");
    return ConfigRead{PartConfig(lines), lines.size()};
  }
  say.Ok(path, lines.size() > kConfigLines
                   ? "more than fifteen lines: a run reads the first fifteen, and never the rest"
                   : "fifteen lines");
  const Config config = ParseConfig(bytes);
  // Cut to fifteen because each line's index goes into the table of meanings, which has no
  // sixteenth entry.
  SayConfigLines(say, path, {lines.begin(), lines.begin() + kConfigLines}, CodeSetOf(config));
  return ConfigRead{config, kConfigLines};
}

}  // namespace tally::check
