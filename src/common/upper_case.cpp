#include "common/upper_case.h"

namespace tally {

char UpperCase(char c) {
  return static_cast<char>(upper_case_table::kUpper[static_cast<unsigned char>(c)]);
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCase(c);
  return upper;
}

}  // namespace tally
