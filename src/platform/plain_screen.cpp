#include "platform/plain_screen.h"

#include "platform/cp437.h"

namespace tally::platform {

void PlainScreen::EndLine() {
  const std::size_t start = line_.find_first_not_of(' ');
  if (start != std::string::npos) {
    out_->Write(ScreenText(std::string_view(line_).substr(start), outGlyphs_));
  }
  out_->Write("\n");
  out_->Flush();
  line_.clear();
}

void PlainScreen::Finish() {
  line_.clear();
  out_->Flush();
}

void PlainScreen::WriteStandardError(std::string_view cp437) {
  out_->Flush();
  err_->Write(ScreenLines(cp437, errGlyphs_));
  err_->Flush();
}

}  // namespace tally::platform
