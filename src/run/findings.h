#pragma once
// The lines of tallyday --check: each finding is one line, "ok", "warning" or "error" in the
// level's colour, the file's path and what a run does there; the findings count the errors and
// warnings for the last line. Below, the phrases that the findings of every file share.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"

namespace tally::check {

enum class Level { Ok, Warning, Error };

// The lines of the check on the console: the level's word in a column of its own, the path, a
// colon and the finding.
class Findings {
 public:
  explicit Findings(platform::Console& console) : console_(console) {}

  void Say(Level level, std::string_view path, std::string_view text);
  void Ok(std::string_view path, std::string_view text) { Say(Level::Ok, path, text); }
  void Warn(std::string_view path, std::string_view text) { Say(Level::Warning, path, text); }
  void Error(std::string_view path, std::string_view text) { Say(Level::Error, path, text); }

  // A line of its own, with no level.
  void Plain(std::string_view text);

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

 private:
  platform::Console& console_;
  int errors_ = 0;
  int warnings_ = 0;
};

// "fails with error 53 (File /srv/bbs/CALLER not found)": the code and the message as the run's
// screen and ERROR.LOG show them.
std::string Fails(int code, std::string_view path);
std::string RunFails(int code, std::string_view path);

std::string Quoted(std::string_view text);

// "1 byte", "2 bytes".
std::string Count(std::size_t count, std::string_view one, std::string_view many);

// What to do about a failure of the kind `code` at a file, in a sysop's words; nothing where the
// message says it all.
std::string WhatToDo(int code);

// A relative path is taken from the current folder, as on DOS: where the board's batch file
// stands when it starts the program. For every path but the home folder's own, that it is not
// taken from the home folder is the surprise.
void SayIfRelative(Findings& say, std::string_view path, std::string_view current,
                   bool homeFolder = false);

// What a run that writes the file at `path` whole (beside it, or in place) meets there: an error
// from `who` ("a run ") when it would fail; false when it would not.
bool SayReplacementFault(Findings& say, const std::string& path,
                         const platform::ReplacementLook& look, std::string_view who);

}  // namespace tally::check
