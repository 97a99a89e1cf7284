#include "platform/plain_screen.h"

#include "platform/cp437.h"

namespace tally::platform {

void PlainScreen::EndLine() {
  const std::size_t start = line_.find_first_not_of(' ');
  if (start != std::string::npos)
    out_ << ScreenText(std::string_view(line_).substr(start), outGlyphs_);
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
  err_ << ScreenLines(cp437, errGlyphs_);
  err_.flush();
}

}  // namespace tally::platform
