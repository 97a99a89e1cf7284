#include "view/terminal_text.h"

#include "platform/cp437.h"

namespace tally {
namespace {

// The ANSI colour number (0-7) of each DOS colour 0-7; DOS 8-15 are their bright twins.
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";
// The marker is black on light grey, as a board's prompt line.
constexpr int kMarkerForeground = 0;
constexpr int kMarkerBackground = 7;

}  // namespace

std::string AnsiColor(int foreground, int background) {
  const int foregroundCode =
      foreground < 8 ? 30 + kAnsiOfDos[foreground] : 90 + kAnsiOfDos[foreground - 8];
  const int backgroundCode = 40 + kAnsiOfDos[background & 7];
  return "\x1b[0;" + std::to_string(foregroundCode) + ";" + std::to_string(backgroundCode) + "m";
}

std::string PauseMarker(std::string_view macro) {
  std::string marker = "[";
  marker += macro.substr(1, macro.size() - 2);
  marker += "]";
  return marker;
}

std::string RenderTerminalText(const std::vector<DisplayPiece>& pieces, TerminalStyle style) {
  const bool ansi = style == TerminalStyle::Ansi;
  std::string out;
  // The colours last selected, or none after a reset; the terminal's own colours must not leak
  // into a line end, where some terminals fill the new line with the current background.
  std::string selected;
  auto select = [&](int foreground, int background) {
    std::string color = AnsiColor(foreground, background);
    if (color != selected) out += color;
    selected = std::move(color);
  };
  auto reset = [&] {
    if (!selected.empty()) out += kReset;
    selected.clear();
  };
  for (const DisplayPiece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::Text:
        if (ansi) select(piece.foreground, piece.background);
        out += platform::Cp437ToUtf8(piece.text);
        break;
      case PieceKind::LineEnd:
        if (ansi) reset();
        out += '\n';
        break;
      case PieceKind::Clear:
        if (ansi) {
          reset();
          out += kClearScreen;
        }
        break;
      case PieceKind::Pause:
        if (ansi) select(kMarkerForeground, kMarkerBackground);
        out += PauseMarker(piece.text);
        if (ansi) reset();
        break;
    }
  }
  if (ansi) reset();
  return out;
}

}  // namespace tally
