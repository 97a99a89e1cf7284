#include "daily/bulletin_text.h"

namespace tally {

namespace {

constexpr char kVerticalBar = '\xB3';
constexpr char kHorizontalLine = '\xC4';

constexpr BoardCodes kPcboardCodes = {"@X0E", "@X0F", "@X0C", "@X0B", "@MORE@"};
constexpr BoardCodes kWildcatCodes = {"@0E@", "@0F@", "@0C@", "@0B@", "@PAUSE@"};

// The corners and joins of each frame line: left, join, right.
struct FramePieces {
  char left;
  char join;
  char right;
};

FramePieces PiecesOf(Edge edge, bool table) {
  switch (edge) {
    case Edge::Top:
      return table ? FramePieces{'\xC3', '\xC2', '\xB4'} : FramePieces{'\xDA', 0, '\xBF'};
    case Edge::Divider: return {'\xC3', table ? '\xC5' : '\0', '\xB4'};
    case Edge::Bottom: return {'\xC0', table ? '\xC1' : '\0', '\xD9'};
  }
  return {};
}

}  // namespace

BoardCodes CodesOf(const Config& config) {
  return IsWildcat(config) ? kWildcatCodes : kPcboardCodes;
}

CodeSet CodeSetOf(const Config& config) {
  return IsWildcat(config) ? CodeSet::Wildcat : CodeSet::Pcboard;
}

namespace {

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<CodeColors> ColorCodeAt(std::string_view text, CodeSet codes) {
  if (text.size() < kColorCodeSize || text[0] != '@') return std::nullopt;
  std::optional<int> background;
  std::optional<int> foreground;
  if (codes == CodeSet::Pcboard) {
    if (text[1] != 'X') return std::nullopt;
    background = HexDigit(text[2]);
    foreground = HexDigit(text[3]);
  } else {
    if (text[3] != '@') return std::nullopt;
    background = HexDigit(text[1]);
    foreground = HexDigit(text[2]);
  }
  if (!background || !foreground) return std::nullopt;
  return CodeColors{*foreground, *background};
}

Margins CentringMargins(std::size_t length) {
  if (length >= kInnerWidth) return {};
  const std::size_t p = 38 - length / 2;
  Margins margins{p, p + 1};
  if (p + length + p + 1 > kInnerWidth) margins.left -= 1;
  return margins;
}

std::string CentredText(std::string_view text) {
  const Margins margins = CentringMargins(text.size());
  std::string centred(margins.left, ' ');
  centred += text;
  centred.append(margins.right, ' ');
  return centred;
}

std::string RightAligned(std::string_view text, std::size_t width) {
  std::string aligned;
  if (text.size() < width) aligned.assign(width - text.size(), ' ');
  aligned += text;
  return aligned;
}

std::string LeftAligned(std::string_view text, std::size_t width) {
  std::string aligned(text);
  if (aligned.size() < width) aligned.append(width - aligned.size(), ' ');
  return aligned;
}

std::string NeutralizedCell(std::string_view cell) {
  std::string text(cell);
  for (char& c : text) c = ShownByte(c);
  return text;
}

BulletinText::BulletinText(const Config& config) : config_(config), codes_(CodesOf(config)) {}

void BulletinText::Line(std::string_view text) {
  text_ += text;
  text_ += "\r\n";
}

void BulletinText::Frame(Edge edge, std::span<const std::size_t> columns) {
  const FramePieces pieces = PiecesOf(edge, !columns.empty());
  text_ += config_.frameColor;
  text_ += pieces.left;
  if (columns.empty()) {
    text_.append(kInnerWidth, kHorizontalLine);
  } else {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) text_ += pieces.join;
      text_.append(columns[i], kHorizontalLine);
    }
  }
  text_ += pieces.right;
  Line(codes_.white);
}

void BulletinText::Framed(std::string_view body, Ending ending) {
  Bar();
  text_ += body;
  Bar();
  Line(ending == Ending::White ? codes_.white : "");
}

void BulletinText::Closing(std::string_view color, std::string_view text) {
  Frame(Edge::Divider);
  Centred(color, text);
  Frame(Edge::Bottom);
}

void BulletinText::Centred(std::string_view color, std::string_view text) {
  std::string body(color);
  body += CentredText(text);
  Framed(body);
}

void BulletinText::Centred(std::initializer_list<Cell> runs) {
  std::size_t length = 0;
  for (const Cell& run : runs) length += run.text.size();
  const Margins margins = CentringMargins(length);
  std::string body(margins.left, ' ');
  for (const Cell& run : runs) {
    body += run.color;
    body += run.text;
  }
  body.append(margins.right, ' ');
  Framed(body);
}

void BulletinText::Title() {
  Centred(config_.titleColor, std::string_view(config_.title).substr(0, kTitleWidth));
}

void BulletinText::Cells(std::initializer_list<Cell> cells) {
  for (const Cell& cell : cells) {
    Bar();
    text_ += cell.color;
    text_ += cell.text;
  }
  Bar();
  Line("");
}

void BulletinText::Bar() {
  text_ += config_.frameColor;
  text_ += kVerticalBar;
}

}  // namespace tally
