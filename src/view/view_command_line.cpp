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

ViewCommand ParseViewCommandLine(const std::vector<std::string>& args) {
  ViewCommand command;
  ViewOptions& options = command.options;
  const auto codesOf = [&](CodeSet codes) {
    return [&options, codes](const std::string&) -> OptionError {
      if (options.codes && *options.codes != codes) {
        return "--pcboard and --wildcat exclude each other";
      }
      options.codes = codes;
      return {};
    };
  };
  const Option known[] = {
      {.names = {"--html"}, .take = Sets(options.format, ViewFormat::Html)},
      {.names = {"--ansi"}, .take = Sets(options.colors, ColorChoice::Always)},
      {.names = {"--pcboard"}, .take = codesOf(CodeSet::Pcboard)},
      {.names = {"--wildcat"}, .take = codesOf(CodeSet::Wildcat)},
      OutputOption(options.outputPath),
  };
  const ParsedOptions parsed = ParseOptions(args, known);
  if (parsed.end != OptionsEnd::Words) return CommandOfEnd<ViewCommand>(parsed);
  const std::vector<std::string>& files = parsed.words;
  if (files.empty()) return Refused<ViewCommand>("no file to show");
  if (files.size() > 1) {
    return Refused<ViewCommand>("only one file can be shown, got " + files[1] + " too");
  }
  if (files[0].empty()) return Refused<ViewCommand>("the file name is empty");
  options.inputPath = files[0];
  command.action = ViewAction::Show;
  return command;
}

}  // namespace tally
