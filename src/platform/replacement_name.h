#pragma once
// The name of the new file a replacement writes beside its target: "<target>.<process id>-<n>.TMP".
// The process id and a number counted in the process make it unique among the runs of several
// nodes, and a later run knows a killed run's leftover by its shape. One scheme for both systems:
// POSIX names are bytes, Windows names wide characters and compared without regard to case.

#include <algorithm>
#include <string>
#include <string_view>

namespace tally::platform {

template <typename Char>
std::basic_string<Char> ReplacementName(std::basic_string_view<Char> target,
                                        unsigned long processId, unsigned number) {
  const std::string tail = "." + std::to_string(processId) + "-" + std::to_string(number) + ".TMP";
  std::basic_string<Char> name(target);
  name.append(tail.begin(), tail.end());
  return name;
}

// True when `name` is a replacement name of `target`; `same(a, b)` compares two pieces of name as
// the system does.
template <typename Char, typename Same>
bool IsReplacementName(std::basic_string_view<Char> name, std::basic_string_view<Char> target,
                       Same same) {
  constexpr Char kSuffix[] = {'.', 'T', 'M', 'P'};
  const std::basic_string_view<Char> suffix(kSuffix, 4);
  if (name.size() < target.size() + suffix.size() || !same(name.substr(0, target.size()), target) ||
      !same(name.substr(name.size() - suffix.size()), suffix)) {
    return false;
  }
  name = name.substr(target.size(), name.size() - target.size() - suffix.size());
  const std::size_t hyphen = name.find(Char('-'));
  const auto digits = [](std::basic_string_view<Char> text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](Char c) { return c >= '0' && c <= '9'; });
  };
  return name.size() > 1 && name[0] == Char('.') && hyphen != std::basic_string_view<Char>::npos &&
         digits(name.substr(1, hyphen - 1)) && digits(name.substr(hyphen + 1));
}

}  // namespace tally::platform
