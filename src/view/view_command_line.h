#pragma once
// The command line of tallyday-view: options, then the one display file to show. A bad command
// line is a value with its message, never a failure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/option_parser.h"
#include "view/display_text.h"

namespace tally {

enum class ViewFormat { Text, Html };

// Colours on a terminal only, or always (--ansi, for a pager that shows them).
enum class ColorChoice { TerminalOnly, Always };

struct ViewOptions {
  ViewFormat format = ViewFormat::Text;
  ColorChoice colors = ColorChoice::TerminalOnly;
  std::optional<CodeSet> codes;  // none: detected from the file
  std::string inputPath;         // kStandardInputName: standard input
  std::string outputPath;        // empty: standard output
};

enum class ViewAction { Show, Help, UsageError };

using ViewCommand = ToolCommand<ViewAction, ViewOptions>;

extern const std::string_view kViewUsage;

// The file name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

// `args` are the arguments after the program's name.
ViewCommand ParseViewCommandLine(const std::vector<std::string>& args);

}  // namespace tally
