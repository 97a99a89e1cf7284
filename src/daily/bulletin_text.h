#pragma once
// The pieces every bulletin in the board's frame is built of, the day's and the reports' alike:
// lines 79 columns wide between the first box top and the last box bottom (a bar, 77 columns, a
// bar), the board's colour codes and pause code, frame lines, lines centred between the bars,
// table lines of coloured cells, and the cells' texts. Code page 437 bytes, CR LF after every
// line; nothing here fails.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/config.h"

namespace tally {

inline constexpr std::size_t kInnerWidth = 77;  // between the two bars of every framed line
inline constexpr std::size_t kTitleWidth = 76;  // the most of configuration line 1 that is shown

// The board's in-text colour codes, and the pause code of its last line; the board type chooses
// them.
struct BoardCodes {
  std::string_view yellow;
  std::string_view white;
  std::string_view red;
  std::string_view cyan;
  std::string_view pause;  // "@MORE@" on PCBoard, "@PAUSE@" on Wildcat
};
BoardCodes CodesOf(const Config& config);

// Whose in-text colour codes a text carries: "@X" and two hexadecimal digits (background,
// foreground) as PCBoard writes them, or "@", the two digits and "@" as Wildcat does. Either is
// four bytes long.
enum class CodeSet { Pcboard, Wildcat };
inline constexpr std::size_t kColorCodeSize = 4;
CodeSet CodeSetOf(const Config& config);

// The two colours a code gives, 0 to 15 each, as its digits write them.
struct CodeColors {
  int foreground = 0;
  int background = 0;
};
// The colours of the code of `codes` that `text` begins with; nothing when it begins with none.
std::optional<CodeColors> ColorCodeAt(std::string_view text, CodeSet codes);

// Whether a framed line switches back to white at its end; a table's rows and totals do not.
enum class Ending { White, Bare };

// A frame line: across the box ┌─┐, ├─┤ or └─┘; with columns, a table's ├┬┤, ├┼┤ or └┴┘ (its top
// joins the box above it).
enum class Edge { Top, Divider, Bottom };

// One cell of a table line: the colour code before it and its text at its width.
struct Cell {
  std::string_view color;
  std::string text;
};

// The blanks left and right of a text of `length` characters centred between the bars.
struct Margins {
  std::size_t left = 0;
  std::size_t right = 0;
};
Margins CentringMargins(std::size_t length);
// `text` between its margins: the 77 columns between the bars, or the text alone when it is
// wider.
std::string CentredText(std::string_view text);

// `text` with blanks on the left, or on the right, up to `width`. A width is a minimum: a number
// wider than its cell widens the cell and its line rather than being cut.
std::string RightAligned(std::string_view text, std::size_t width);
std::string LeftAligned(std::string_view text, std::size_t width);

// A byte of a caller's text as a bulletin shows it. Names and places come from callers, and a
// damaged database can hold anything; an "@" or a control byte there could start a board code, so
// each is shown as "?".
constexpr char ShownByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == '@' || byte < 32 || byte == 127 ? '?' : c;
}
// `cell` as a caller's name or city is shown: each byte as ShownByte shows it.
std::string NeutralizedCell(std::string_view cell);

// A bulletin's bytes, built a line at a time in one buffer.
class BulletinText {
 public:
  explicit BulletinText(const Config& config);

  const BoardCodes& codes() const { return codes_; }

  // `text` as a line of its own ("@CLS@" first, the pause code last).
  void Line(std::string_view text);
  // A frame line in the frame colour, then white: across the box, or with `columns` a table's,
  // whose groups of horizontal lines have those widths.
  void Frame(Edge edge, std::span<const std::size_t> columns = {});
  // A bar, `body` (77 visible characters, or more where a number widened a cell) and a bar, each
  // bar in the frame colour.
  void Framed(std::string_view body, Ending ending = Ending::White);
  // `text` in `color`, centred between the bars.
  void Centred(std::string_view color, std::string_view text);
  // A box's last line, between a divider and the box's bottom: what a bulletin with no rows says.
  void Closing(std::string_view color, std::string_view text);
  // Runs of text, each in its colour, centred between the bars as one text.
  void Centred(std::initializer_list<Cell> runs);
  // The board's title: configuration line 1 cut to kTitleWidth, centred in the title colour.
  void Title();
  // A table line: each cell after a bar, in its colour, and a bar at the end.
  void Cells(std::initializer_list<Cell> cells);

  // The bytes so far: a bulletin may put lines of its own straight into them.
  std::string& text() { return text_; }

 private:
  void Bar();

  const Config& config_;
  BoardCodes codes_;
  std::string text_;
};

}  // namespace tally
