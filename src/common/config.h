#pragma once
// The settings of TALLYDAY.CFG: fifteen positional lines, each kept exactly as written. A line
// ends at CR LF, a lone CR or a lone LF; NUL bytes are skipped. Fewer than fifteen lines throws
// Failure(kInputPastEnd).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

struct Config {
  std::string title;
  std::string boardType;
  std::string bulletinPath;
  std::string userFilePath;
  std::string titleColor;
  std::string frameColor;
  std::string nameColor;
  std::string fromColor;
  std::string timeOrBaudColor;
  std::string callsColor;
  std::string minutesColor;
  std::string messagesColor;
  std::string uploadsColor;
  std::string downloadsColor;
  std::string statColor;
};

inline constexpr std::size_t kConfigLines = 15;

// Parses the file's bytes.
Config ParseConfig(std::string_view bytes);

// The file's lines, each as ParseConfig reads it, as many as there are up to `most`: what a
// sysop's check shows line by line, and how many lines a file of fewer than fifteen has.
std::vector<std::string> ConfigLines(std::string_view bytes, std::size_t most);

// What the bulletin's third column shows: the connect speed ("Baud"), or, with "/TIME" at the end
// of the command line, each caller's time of call ("Time").
enum class TimeMode { Baud, TimeOfCall };

// True when line 2, upper-cased, is exactly "WILDCAT".
bool IsWildcat(const Config& config);

}  // namespace tally
