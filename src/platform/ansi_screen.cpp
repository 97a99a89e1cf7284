#include "platform/ansi_screen.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <iterator>

#include "platform/cp437.h"

namespace tally::platform {

namespace {

// The ANSI foreground of each DOS colour: DOS counts blue, green, cyan, red where ANSI counts
// red, green, yellow, blue, and the bright half is ANSI's 90 to 97.
constexpr int kForegrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// "ESC [", the numbers with ";" between them, and `command`.
void WriteSequence(ScreenOutput& out, std::initializer_list<int> numbers, char command) {
  char text[32] = "\x1b[";
  char* at = text + 2;
  bool first = true;
  for (const int number : numbers) {
    if (!first) *at++ = ';';
    at = std::to_chars(at, std::end(text), number).ptr;
    first = false;
  }
  *at++ = command;
  out.Write(std::string_view(text, static_cast<std::size_t>(at - text)));
}

}  // namespace

void AnsiScreen::Clear() {
  out_->Write("\x1b[44m\x1b[2J\x1b[H");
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
      WriteSequence(*out_, {kForegrounds[color & 15]}, 'm');
      colored = true;
    }
    const std::size_t fits =
        std::min(cp437.size(), static_cast<std::size_t>(kScreenColumns - column_ + 1));
    out_->Write(ScreenText(cp437.substr(0, fits), outGlyphs_));
    column_ += static_cast<int>(fits);
    cp437.remove_prefix(fits);
  }
}

void AnsiScreen::EndLine() {
  ++row_;
  column_ = 1;
  placed_ = false;
  out_->Flush();
}

void AnsiScreen::Finish() {
  if (OnScreen()) PlaceCursor();
  // The shell's prompt is not left blue.
  out_->Write("\x1b[0m");
  out_->Flush();
}

void AnsiScreen::WriteStandardError(std::string_view cp437) {
  out_->Flush();
  err_->Write(ScreenLines(cp437, errGlyphs_));
  err_->Flush();
}

bool AnsiScreen::OnScreen() const {
  return row_ >= 1 && row_ <= kScreenRows && column_ >= 1 && column_ <= kScreenColumns;
}

void AnsiScreen::PlaceCursor() {
  if (placed_) return;
  WriteSequence(*out_, {row_, column_}, 'H');
  placed_ = true;
}

}  // namespace tally::platform
