#include "view/display_text.h"

#include <optional>

namespace tally {
namespace {

constexpr char kEndOfFile = '\x1A';

struct Colors {
  int foreground;
  int background;
};

// The colours of the code at the start of `rest`, as the screen shows them.
std::optional<Colors> ShownColorsAt(std::string_view rest, CodeSet codes) {
  const std::optional<CodeColors> code = ColorCodeAt(rest, codes);
  if (!code) return std::nullopt;
  // A background digit of 8 to F sets the blink bit on DOS; the screen shows it as (digit & 7).
  return Colors{code->foreground, code->background & 7};
}

int CountColorCodes(std::string_view cp437, CodeSet codes) {
  int count = 0;
  for (std::size_t at = cp437.find('@'); at != std::string_view::npos; at = cp437.find('@', at)) {
    if (ColorCodeAt(cp437.substr(at), codes)) {
      ++count;
      at += kColorCodeSize;
    } else {
      ++at;
    }
  }
  return count;
}

class PieceList {
 public:
  void AddText(char c, Colors colors) {
    if (pieces_.empty() || pieces_.back().kind != PieceKind::Text ||
        pieces_.back().foreground != colors.foreground ||
        pieces_.back().background != colors.background) {
      pieces_.push_back({PieceKind::Text, colors.foreground, colors.background, ""});
    }
    pieces_.back().text += c;
  }
  void Add(PieceKind kind, Colors colors, std::string_view text = {}) {
    pieces_.push_back({kind, colors.foreground, colors.background, std::string(text)});
  }
  std::vector<DisplayPiece> Take() { return std::move(pieces_); }

 private:
  std::vector<DisplayPiece> pieces_;
};

}  // namespace

CodeSet DetectCodeSet(std::string_view cp437) {
  cp437 = cp437.substr(0, cp437.find(kEndOfFile));
  return CountColorCodes(cp437, CodeSet::Wildcat) > CountColorCodes(cp437, CodeSet::Pcboard)
             ? CodeSet::Wildcat
             : CodeSet::Pcboard;
}

std::vector<DisplayPiece> TranslateDisplay(std::string_view cp437, CodeSet codes) {
  PieceList pieces;
  Colors colors{kDefaultForeground, kDefaultBackground};
  std::size_t at = 0;
  while (at < cp437.size() && cp437[at] != kEndOfFile) {
    const std::string_view rest = cp437.substr(at);
    if (rest[0] == '\n') {
      pieces.Add(PieceKind::LineEnd, colors);
      ++at;
    } else if (rest[0] == '\r') {
      ++at;  // CR LF ends the line at its LF; a lone CR moves nothing we keep
    } else if (rest[0] != '@') {
      pieces.AddText(rest[0], colors);
      ++at;
    } else if (const auto code = ShownColorsAt(rest, codes)) {
      colors = *code;
      at += kColorCodeSize;
    } else if (rest.starts_with("@CLS@")) {
      pieces.Add(PieceKind::Clear, colors);
      at += 5;
    } else if (rest.starts_with("@MORE@") || rest.starts_with("@PAUSE@")) {
      const std::string_view macro = rest.substr(0, rest.find('@', 1) + 1);
      pieces.Add(PieceKind::Pause, colors, macro);
      at += macro.size();
    } else {
      pieces.AddText('@', colors);
      ++at;
    }
  }
  return pieces.Take();
}

}  // namespace tally
