#pragma once
// The options of a tool's command line, anywhere among its other arguments (its words). A tool
// names the options it takes and what each does; the parser walks the arguments once, in order,
// and stops at the first thing wrong, with the one line that tells it. The walk itself knows no
// option but --help (and -h), which every tool takes the same; -o FILE, which the tools share, is
// a ready option below.
//
// An argument that starts with '-' is an option, but for "-" itself (standard input, or a word
// of its own) and "--", after which every argument is a word. An empty argument is a word.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

// What an option's `take` returns: nothing when it took the option, else what is wrong.
using OptionError = std::optional<std::string>;
// Takes an option: `value` is the argument after it (empty for a switch).
using TakeOption = std::function<OptionError(const std::string& value)>;

// What an option takes from the argument after it.
enum class OptionValue {
  None,      // nothing: a switch
  Any,       // the next argument, whatever it is
  NonEmpty,  // the next argument, when it is not empty
};

struct Option {
  std::vector<std::string_view> names;  // its spellings: "-o" and "--output"
  OptionValue value = OptionValue::None;
  // What an option with a value says it needs when none follows, after its name as given:
  // "-o needs a file name".
  std::string needs = {};
  // Given twice, the second is refused, by the name it is given with: "only one -o is allowed".
  bool once = false;
  TakeOption take;
};

// Words: every option was taken. Help: --help or -h came before anything wrong. Error: the first
// thing wrong.
enum class OptionsEnd { Words, Help, Error };

struct ParsedOptions {
  OptionsEnd end = OptionsEnd::Error;
  std::vector<std::string> words;  // Words only: the arguments that are no option, in order
  std::string error;               // Error only: what is wrong, in one line without its end
};

// `args` are the arguments after the program's name.
ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const Option> options);

// A switch that sets `field` to `to`.
template <typename T>
TakeOption Sets(T& field, T to) {
  return [&field, to](const std::string&) -> OptionError {
    field = to;
    return {};
  };
}

// -o FILE (or --output FILE), once: the file written instead of standard output.
Option OutputOption(std::string& path);

// A tool's command line, read: what to do, the options to do it with, or what is wrong. `Action`
// is the tool's choice of what a command line asks, Help and UsageError among them.
template <typename Action, typename Options>
struct ToolCommand {
  Action action = Action::UsageError;
  Options options;    // the action that does the tool's work only
  std::string error;  // UsageError only: what is wrong, without the usage text
};

// A command line refused for `error`.
template <typename Command>
Command Refused(const std::string& error) {
  Command command;
  command.error = error;
  return command;
}

// The command of options that end in --help or in what is wrong.
template <typename Command>
Command CommandOfEnd(const ParsedOptions& parsed) {
  Command command = Refused<Command>(parsed.error);
  if (parsed.end == OptionsEnd::Help) command.action = decltype(command.action)::Help;
  return command;
}

}  // namespace tally
