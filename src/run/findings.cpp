#include "run/findings.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tally::check {

void Findings::Say(Level level, std::string_view path, std::string_view text) {
  static constexpr std::string_view kWords[] = {"ok      ", "warning ", "error   "};
  static constexpr int kColors[] = {10, 14, 12};
  const auto index = static_cast<std::size_t>(level);
  std::string line(kWords[index]);
  // An empty path (a log argument of blanks alone, an empty line of TALLYDAY.CFG) is named so.
  line += path.empty() ? "(an empty path)" : path;
  line += ": ";
  line += text;
  console_.Write(line, kColors[index]);
  console_.EndLine();
  if (level == Level::Warning) ++warnings_;
  if (level == Level::Error) ++errors_;
}

void Findings::Plain(std::string_view text) {
  console_.Write(text, 15);
  console_.EndLine();
}

std::string Fails(int code, std::string_view path) {
  return "fails with error " + std::to_string(code) + " (" + platform::ErrorMessage(code, path) +
         ")";
}
std::string RunFails(int code, std::string_view path) {
  return "a run " + Fails(code, path);
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string WhatToDo(int code) {
  switch (code) {
    case platform::kFileNotFound: return ": make it, or fix its path";
    case platform::kPathNotFound: return ": its folder does not exist; make it, or fix the path";
    case platform::kPermissionDenied: return ": let the user that runs the program use it";
    case platform::kPathFileAccessError: return ": a folder stands where the file belongs";
    case platform::kBadFileName:
    case platform::kBadFileNameOrNumber: return ": the system refuses the name; fix the path";
    default: return "";
  }
}

void SayIfRelative(Findings& say, std::string_view path, std::string_view current,
                   bool homeFolder) {
  if (!platform::IsRelativePath(path)) return;
  say.Warn(path, "relative, so taken from the current folder (" +
                     (current.empty() ? std::string("which the system cannot tell")
                                      : std::string(current)) +
                     (homeFolder ? "), as on DOS" : "), as on DOS, not from the home folder") +
                     ": the board's batch file must start the program there, or give the full "
                     "path");
}

bool SayReplacementFault(Findings& say, const std::string& path,
                         const platform::ReplacementLook& look, std::string_view who) {
  if (look.code == 0) return false;
  say.Error(path, std::string(who) + Fails(look.code, path) + WhatToDo(look.code));
  return true;
}

}  // namespace tally::check
