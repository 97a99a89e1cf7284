#include "view/view_command_line.h"

namespace tally {

const std::string_view kViewUsage =
    "Usage: tallyday-view [--html] [-o OUTPUT] [--pcboard | --wildcat] [--ansi] FILE\n"
    "       tallyday-view --help | --version\n"
    "Shows a bulletin or display file as the board would: in colour on a terminal, as plain\n"
    "text through a pipe, or as a self-contained HTML page with --html. FILE is any file that\n"
    "can be read, a pipe too; - is standard input.\n"
    "  --html       write an HTML page instead of text\n"
    "  -o OUTPUT    write to OUTPUT instead of standard output\n"
    "  --pcboard    read @Xbf colour codes (the default is to detect the board from the file)\n"
    "  --wildcat    read @bf@ colour codes\n"
    "  --ansi       colour the text even when it does not go to a terminal\n"
    "  --help       show this text\n"
    "  --version    show the version (given alone)\n";

namespace {

ViewCommand UsageError(std::string error) {
  ViewCommand command;
  command.error = std::move(error);
  return command;
}

}  // namespace

ViewCommand ParseViewCommandLine(const std::vector<std::string>& args) {
  ViewCommand command;
  ViewOptions& options = command.options;
  bool outputGiven = false;
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      command.action = ViewAction::Help;
      return command;
    } else if (arg == "--html") {
      options.format = ViewFormat::Html;
    } else if (arg == "--ansi") {
      options.colors = ColorChoice::Always;
    } else if (arg == "--pcboard" || arg == "--wildcat") {
      const CodeSet codes = arg == "--pcboard" ? CodeSet::Pcboard : CodeSet::Wildcat;
      if (options.codes && *options.codes != codes) {
        return UsageError("--pcboard and --wildcat exclude each other");
      }
      options.codes = codes;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 == args.size() || args[i + 1].empty())
        return UsageError(arg + " needs a file name");
      if (outputGiven) return UsageError("only one " + arg + " is allowed");
      options.outputPath = args[++i];
      outputGiven = true;
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (files.empty()) return UsageError("no file to show");
  if (files.size() > 1) return UsageError("only one file can be shown, got " + files[1] + " too");
  if (files[0].empty()) return UsageError("the file name is empty");
  options.inputPath = files[0];
  command.action = ViewAction::Show;
  return command;
}

}  // namespace tally
