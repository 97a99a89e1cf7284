#pragma once
// The 80x25 text screen the run draws its status on. Positions count from 1; colours are the
// sixteen DOS text colours (0 to 15) on the blue background, which never changes. Text is code
// page 437 bytes; only a renderer turns it into glyphs. Writing never fails and never scrolls.

#include <memory>
#include <string_view>

namespace tally::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

class Console {
 public:
  virtual ~Console() = default;

  // Clears the whole screen to blue; the cursor goes to row 1, column 1.
  virtual void Clear() = 0;
  virtual void MoveTo(int row, int column) = 0;
  // Writes at the cursor in foreground `colour`. Text that runs past column 80 goes on at column 1
  // of the next row; text past the last cell of the screen is dropped.
  virtual void Write(std::string_view cp437, int color) = 0;
  // Ends a line meant to be read: the cursor goes to column 1 of the next row. In plain output the
  // text written since the last MoveTo becomes one line, leading blanks dropped.
  virtual void EndLine() = 0;
  // The run is over: the cursor is at row 24, column 1; leave the terminal usable.
  virtual void Finish() = 0;
  // Text for standard error (code page 437, CR LF line ends), for records that could not be logged.
  virtual void WriteStandardError(std::string_view cp437) = 0;
};

// What a program shows on its console: the status screen, framed where the terminal holds it; or
// lines alone, each as it comes, on a terminal too (tallyday --check's findings).
enum class ConsoleKind { Screen, Lines };

// The console of this process: for the screen, ANSI on a terminal of at least 80x25, plain text
// otherwise; plain text for lines.
std::unique_ptr<Console> OpenSystemConsole(ConsoleKind kind = ConsoleKind::Screen);

// A console that shows nothing: for what a program reads in its own run's place, whose screen no
// one sees.
class NoConsole final : public Console {
 public:
  void Clear() override {}
  void MoveTo(int, int) override {}
  void Write(std::string_view, int) override {}
  void EndLine() override {}
  void Finish() override {}
  void WriteStandardError(std::string_view) override {}
};

}  // namespace tally::platform
