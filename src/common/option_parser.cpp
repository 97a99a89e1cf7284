#include "common/option_parser.h"

#include <algorithm>

namespace tally {

ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const Option> options) {
  ParsedOptions parsed;
  const auto refused = [&parsed](std::string error) {
    parsed.words.clear();
    parsed.error = std::move(error);
    return parsed;
  };
  std::vector<bool> given(options.size(), false);
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      parsed.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.end = OptionsEnd::Help;
      parsed.words.clear();
      return parsed;
    }
    const auto named = std::find_if(options.begin(), options.end(), [&](const Option& option) {
      return std::find(option.names.begin(), option.names.end(), arg) != option.names.end();
    });
    if (named == options.end()) return refused("unknown option " + arg);
    const Option& option = *named;
    std::string value;
    if (option.value != OptionValue::None) {
      const bool missing =
          i + 1 == args.size() || (option.value == OptionValue::NonEmpty && args[i + 1].empty());
      if (missing) return refused(arg + " needs " + option.needs);
    }
    std::vector<bool>::reference givenBefore = given[named - options.begin()];
    if (option.once && givenBefore) return refused("only one " + arg + " is allowed");
    if (option.value != OptionValue::None) value = args[++i];
    if (OptionError error = option.take(value)) return refused(std::move(*error));
    givenBefore = true;
  }
  parsed.end = OptionsEnd::Words;
  return parsed;
}

Option OutputOption(std::string& path) {
  return {.names = {"-o", "--output"},
          .value = OptionValue::NonEmpty,
          .needs = "a file name",
          .once = true,
          .take = [&path](const std::string& value) -> OptionError {
            path = value;
            return {};
          }};
}

}  // namespace tally
