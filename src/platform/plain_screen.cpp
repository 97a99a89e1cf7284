#include "platform/plain_screen.h"

#include "platform/cp437.h"

namespace tally::platform {

void PlainScreen::EndLine() {
  const std::size_t start = line_.find_first_not_of(' ');
  if (start != std::string::npos) out_ << Cp437ToUtf8(std::string_view(line_).substr(start));
  out_ << '\n';
  out_.flush();
  line_.clear();
}

void PlainScreen::Finish() {
  line_.clear();
  out_.flush();
}

void PlainScreen::WriteStandardError(std::string_view cp437) {
  out_.flush();
  err_ << Cp437LinesToUtf8(cp437);
  err_.flush();
}

}  // namespace tally::platform
