#include "platform/ansi_screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace tally::platform {

namespace {

// The ANSI foreground of each DOS colour: DOS counts blue, green, cyan, red where ANSI counts
// red, green, yellow, blue, and the bright half is ANSI's 90 to 97.
constexpr int kForegrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

}  // namespace

void AnsiScreen::Clear() {
  out_ << "\x1b[44m\x1b[2J\x1b[H";
  row_ = 1;
  column_ = 1;
  placed_ = true;
}

void AnsiScreen::MoveTo(int row, int column) {
  row_ = row;
  column_ = column;
  placed_ = false;
}

void AnsiScreen::Write(std::string_view cp437, int color) {
  bool colored = false;
  while (!cp437.empty()) {
    if (column_ > kScreenColumns) {
      column_ = 1;
      ++row_;
      placed_ = false;
    }
    if (!OnScreen()) return;
    PlaceCursor();
    if (!colored) {
      out_ << "\x1b[" << kForegrounds[color & 15] << 'm';
      colored = true;
    }
    const std::size_t fits =
        std::min(cp437.size(), static_cast<std::size_t>(kScreenColumns - column_ + 1));
    out_ << ScreenText(cp437.substr(0, fits), outGlyphs_);
    column_ += static_cast<int>(fits);
    cp437.remove_prefix(fits);
  }
}

void AnsiScreen::EndLine() {
  ++row_;
  column_ = 1;
  placed_ = false;
  out_.flush();
}

void AnsiScreen::Finish() {
  if (OnScreen()) PlaceCursor();
  // The shell's prompt is not left blue.
  out_ << "\x1b[0m";
  out_.flush();
}

void AnsiScreen::WriteStandardError(std::string_view cp437) {
  out_.flush();
  err_ << ScreenLines(cp437, errGlyphs_);
  err_.flush();
}

bool AnsiScreen::OnScreen() const {
  return row_ >= 1 && row_ <= kScreenRows && column_ >= 1 && column_ <= kScreenColumns;
}

void AnsiScreen::PlaceCursor() {
  if (placed_) return;
  out_ << "\x1b[" << row_ << ';' << column_ << 'H';
  placed_ = true;
}

}  // namespace tally::platform
