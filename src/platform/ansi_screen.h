#pragma once
// The console on a terminal of at least 80x25 that takes ANSI sequences. The screen is drawn at
// the terminal's top-left by absolute positioning alone, never by the terminal's own wrap or
// scroll; glyphs go out as UTF-8 (or as code page 437 bytes to a console that shows only that).
// `out` is flushed at every line end and at the finish.

#include <memory>
#include <ostream>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/screen_output.h"

namespace tally::platform {

class AnsiScreen final : public Console {
 public:
  // `outGlyphs` and `errGlyphs`: what each stream's console shows.
  AnsiScreen(std::unique_ptr<ScreenOutput> out, std::unique_ptr<ScreenOutput> err,
             Glyphs outGlyphs = Glyphs::Utf8, Glyphs errGlyphs = Glyphs::Utf8)
      : out_(std::move(out)), err_(std::move(err)), outGlyphs_(outGlyphs), errGlyphs_(errGlyphs) {}
  AnsiScreen(std::ostream& out, std::ostream& err, Glyphs outGlyphs = Glyphs::Utf8,
             Glyphs errGlyphs = Glyphs::Utf8)
      : AnsiScreen(std::make_unique<StreamOutput>(out), std::make_unique<StreamOutput>(err),
                   outGlyphs, errGlyphs) {}

  void Clear() override;
  void MoveTo(int row, int column) override;
  void Write(std::string_view cp437, int color) override;
  void EndLine() override;
  void Finish() override;
  void WriteStandardError(std::string_view cp437) override;

 private:
  bool OnScreen() const;
  // Moves the terminal's cursor to row_, column_ unless it stands there already.
  void PlaceCursor();

  std::unique_ptr<ScreenOutput> out_;
  std::unique_ptr<ScreenOutput> err_;
  Glyphs outGlyphs_;
  Glyphs errGlyphs_;
  int row_ = 1;
  int column_ = 1;
  bool placed_ = false;  // the terminal's cursor is at row_, column_
};

}  // namespace tally::platform
