#pragma once
// The console for a pipe, a file or a terminal smaller than 80x25: no escape sequences, UTF-8 (or
// code page 437 for a console of that code page), LF line ends. Only lines meant to be read come
// out: what was written since the last MoveTo, leading blanks dropped, when EndLine ends it. Text
// that no EndLine ends (the frame) is dropped.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/screen_output.h"

namespace tally::platform {

class PlainScreen final : public Console {
 public:
  // `outGlyphs` and `errGlyphs`: what each stream's console shows.
  PlainScreen(std::unique_ptr<ScreenOutput> out, std::unique_ptr<ScreenOutput> err,
              Glyphs outGlyphs = Glyphs::Utf8, Glyphs errGlyphs = Glyphs::Utf8)
      : out_(std::move(out)), err_(std::move(err)), outGlyphs_(outGlyphs), errGlyphs_(errGlyphs) {}
  PlainScreen(std::ostream& out, std::ostream& err, Glyphs outGlyphs = Glyphs::Utf8,
              Glyphs errGlyphs = Glyphs::Utf8)
      : PlainScreen(std::make_unique<StreamOutput>(out), std::make_unique<StreamOutput>(err),
                    outGlyphs, errGlyphs) {}

  void Clear() override { line_.clear(); }
  void MoveTo(int, int) override { line_.clear(); }
  void Write(std::string_view cp437, int) override { line_ += cp437; }
  void EndLine() override;
  void Finish() override;
  void WriteStandardError(std::string_view cp437) override;

 private:
  std::unique_ptr<ScreenOutput> out_;
  std::unique_ptr<ScreenOutput> err_;
  Glyphs outGlyphs_;
  Glyphs errGlyphs_;
  std::string line_;  // code page 437, written since the last MoveTo
};

}  // namespace tally::platform
