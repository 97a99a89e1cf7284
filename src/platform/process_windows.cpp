#include "platform/process_windows.h"

#include <windows.h>

#include "platform/process.h"

namespace tally::platform {

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

std::string ToCp437(std::wstring_view text) {
  if (text.empty()) return {};
  const int wideLength = static_cast<int>(text.size());
  // No best fit: a letter the code page lacks becomes '?' rather than some other letter.
  const int length = WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, text.data(), wideLength,
                                         nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, text.data(), wideLength, bytes.data(), length, "?",
                      nullptr);
  return bytes;
}

}  // namespace

std::string TailOfCommandLine(std::wstring_view commandLine) {
  std::size_t position = 0;
  // The program's name follows the C runtime's rule: quotes switch quoting on and off, and
  // only a blank or tab outside them ends the name.
  bool quoted = false;
  while (position < commandLine.size() && (quoted || !IsBlank(commandLine[position]))) {
    if (commandLine[position] == L'"') quoted = !quoted;
    ++position;
  }
  while (position < commandLine.size() && IsBlank(commandLine[position])) ++position;
  return ToCp437(commandLine.substr(position));
}

std::string CommandLineTail(int, char**) {
  // The arguments the C runtime split are not used: the run wants the tail as it was typed,
  // blanks and quotes included.
  return TailOfCommandLine(GetCommandLineW());
}

// Windows has neither signal: a full disk and a closed pipe are failed writes already.
void PrepareProcess() {}

}  // namespace tally::platform
