#include "view/html_page.h"

#include "platform/cp437.h"
#include "view/terminal_text.h"

namespace tally {

const std::string_view kDosPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

namespace {

constexpr char kVerticalBar = '\xB3';

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<std::string> TitleOfLine(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  if (text.empty() || text.front() != kVerticalBar) return std::nullopt;
  const std::size_t lastBar = text.rfind(kVerticalBar);
  if (lastBar == 0) return std::nullopt;
  return std::string(TrimBlanks(text.substr(1, lastBar - 1)));
}

std::string StyleSheet() {
  std::string css =
      "body{margin:0;padding:16px;background:#000000;color:#aaaaaa}\n"
      "pre{margin:0 0 16px 0;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,"
      "\"Courier New\",monospace;font-size:16px;line-height:1.15}\n";
  for (int color = 0; color < 16; ++color) {
    css += ".f" + std::to_string(color) + "{color:" + std::string(kDosPalette[color]) + "}\n";
  }
  for (int color = 0; color < 8; ++color) {
    css += ".b" + std::to_string(color) + "{background-color:" + std::string(kDosPalette[color]) +
           "}\n";
  }
  css += ".pause{color:#000000;background-color:#aaaaaa}\n";
  return css;
}

}  // namespace

std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> BulletinTitle(const std::vector<DisplayPiece>& pieces) {
  std::string line;
  for (const DisplayPiece& piece : pieces) {
    if (piece.kind == PieceKind::Text) {
      line += piece.text;
      continue;
    }
    if (piece.kind != PieceKind::LineEnd) continue;
    if (auto title = TitleOfLine(line)) return title->empty() ? std::nullopt : title;
    line.clear();
  }
  auto title = TitleOfLine(line);
  return title && !title->empty() ? title : std::nullopt;
}

std::string RenderHtmlPage(const std::vector<DisplayPiece>& pieces,
                           std::string_view fallbackTitle) {
  const std::optional<std::string> title = BulletinTitle(pieces);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  page += EscapeHtml(title ? platform::Cp437ToUtf8(*title) : std::string(fallbackTitle));
  // The line end after each <pre> is not content: the parser drops it, so a first empty line
  // of the file survives.
  page += "</title>\n<style>\n" + StyleSheet() + "</style>\n</head>\n<body>\n<pre>\n";
  bool screenHasContent = false;
  for (const DisplayPiece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::Text:
        page += "<span class=\"f" + std::to_string(piece.foreground) + " b" +
                std::to_string(piece.background) + "\">" +
                EscapeHtml(platform::Cp437ToUtf8(piece.text)) + "</span>";
        break;
      case PieceKind::LineEnd: page += "\n"; break;
      case PieceKind::Clear:
        // A clear starts a new screen; at the top of one it changes nothing.
        if (screenHasContent) page += "</pre>\n<pre>\n";
        screenHasContent = false;
        continue;
      case PieceKind::Pause:
        page += "<span class=\"pause\">" + EscapeHtml(PauseMarker(piece.text)) + "</span>";
        break;
    }
    screenHasContent = true;
  }
  page += "</pre>\n</body>\n</html>\n";
  return page;
}

}  // namespace tally
