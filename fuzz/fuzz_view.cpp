// tallyday-view on a display file of any bytes, with either board's colour codes or the ones
// detected, and a file name of any text. The pieces keep their promises (no empty text, no line
// end or CR in a text, colours in range) and the file they describe reads back as the same
// pieces. The terminal text, plain or in colour, carries no byte below 32 or 127 but its line
// ends and its own escape sequences, whose colours are reset at every line end; the HTML page is
// UTF-8, holds no <, > or & of the file outside its escapes, and closes every tag it opens. Read
// back, the terminal text and the page show every cell of the file: its glyph in its colours,
// the line ends, the clears and the pauses.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp437.h"
#include "view/display_text.h"
#include "view/html_page.h"
#include "view/terminal_text.h"

namespace {

using tally::DisplayPiece;
using tally::PieceKind;

// What a screen shows, one cell or mark at a time.
struct Cell {
  enum Kind { Glyph, LineEnd, Clear } kind = Glyph;
  int foreground = 0;
  int background = 0;
  unsigned char byte = 0;  // Glyph: the code page 437 byte shown (a NUL shows as a blank)

  bool operator==(const Cell&) const = default;
};
using Cells = std::vector<Cell>;

// The colours a pause marker shows in: -1 for "the page's own pause style".
struct Style {
  int pauseForeground;
  int pauseBackground;
  bool clearsAtTheTop;  // a clear at the top of a screen is shown (the page drops it)
};

void CheckPieces(const std::vector<DisplayPiece>& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const DisplayPiece& piece = pieces[i];
    FUZZ_CHECK(piece.foreground >= 0 && piece.foreground <= 15);
    FUZZ_CHECK(piece.background >= 0 && piece.background <= 7);
    switch (piece.kind) {
      case PieceKind::Text:
        FUZZ_CHECK(!piece.text.empty());
        FUZZ_CHECK(piece.text.find_first_of("\r\n\x1A") == std::string::npos);
        // Adjacent text in the same colours is one piece.
        FUZZ_CHECK(i == 0 || pieces[i - 1].kind != PieceKind::Text ||
                   pieces[i - 1].foreground != piece.foreground ||
                   pieces[i - 1].background != piece.background);
        break;
      case PieceKind::Pause: FUZZ_CHECK(piece.text == "@MORE@" || piece.text == "@PAUSE@"); break;
      case PieceKind::LineEnd:
      case PieceKind::Clear: FUZZ_CHECK(piece.text.empty()); break;
    }
  }
}

// The pieces written back as a display file: a colour code wherever the colours change, and a CR
// after each "@" of a text, which the reader drops: the text of a file whose lone CRs split a
// code ("@C", CR, "LS@") holds one, and must not become one.
std::string DisplayFileOf(const std::vector<DisplayPiece>& pieces, tally::CodeSet codes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  int foreground = tally::kDefaultForeground;
  int background = tally::kDefaultBackground;
  for (const DisplayPiece& piece : pieces) {
    if (piece.foreground != foreground || piece.background != background) {
      const std::string digits = {kHex[piece.background], kHex[piece.foreground]};
      file += codes == tally::CodeSet::Pcboard ? "@X" + digits : "@" + digits + "@";
      foreground = piece.foreground;
      background = piece.background;
    }
    switch (piece.kind) {
      case PieceKind::Text:
        for (const char c : piece.text) {
          file += c;
          if (c == '@') file += '\r';
        }
        break;
      case PieceKind::LineEnd: file += "\r\n"; break;
      case PieceKind::Clear: file += "@CLS@"; break;
      case PieceKind::Pause: file += piece.text; break;
    }
  }
  return file;
}

void PrintPieces(const char* what, const std::vector<DisplayPiece>& pieces) {
  std::fprintf(stderr, "%s:\n", what);
  for (const DisplayPiece& piece : pieces) {
    std::fprintf(stderr, "  kind %d, colours %d on %d:", static_cast<int>(piece.kind),
                 piece.foreground, piece.background);
    for (const char c : piece.text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
  }
}

bool SamePieces(const std::vector<DisplayPiece>& a, const std::vector<DisplayPiece>& b) {
  bool same = a.size() == b.size();
  for (std::size_t i = 0; same && i < a.size(); ++i) {
    same = a[i].kind == b[i].kind && a[i].foreground == b[i].foreground &&
           a[i].background == b[i].background && a[i].text == b[i].text;
  }
  if (!same) {
    PrintPieces("first", a);
    PrintPieces("second", b);
  }
  return same;
}

// The cells the pieces put on a screen that shows a pause as its marker, "[MORE]".
Cells ExpectedCells(const std::vector<DisplayPiece>& pieces, const Style& style) {
  Cells cells;
  bool screenHasContent = false;
  auto glyphs = [&](std::string_view text, int foreground, int background) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c == '\0' ? ' ' : c);
      cells.push_back({Cell::Glyph, foreground, background, byte});
    }
  };
  for (const DisplayPiece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::Text: glyphs(piece.text, piece.foreground, piece.background); break;
      case PieceKind::LineEnd: cells.push_back({Cell::LineEnd}); break;
      case PieceKind::Clear:
        if (screenHasContent || style.clearsAtTheTop) cells.push_back({Cell::Clear});
        screenHasContent = false;
        continue;
      case PieceKind::Pause: {
        const std::string_view macro = piece.text;
        glyphs("[" + std::string(macro.substr(1, macro.size() - 2)) + "]", style.pauseForeground,
               style.pauseBackground);
        break;
      }
    }
    screenHasContent = true;
  }
  return cells;
}

// Each glyph's UTF-8 text and the byte it shows; a blank is byte 32 (NUL shows as one too).
const std::map<std::string, unsigned char>& GlyphBytes() {
  static const std::map<std::string, unsigned char> bytes = [] {
    std::map<std::string, unsigned char> map;
    for (int byte = 255; byte >= 1; --byte) {
      const std::string glyph =
          tally::platform::Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
      FUZZ_CHECK(map.emplace(glyph, static_cast<unsigned char>(byte)).second);  // one byte a glyph
    }
    return map;
  }();
  return bytes;
}

// The length of the UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t Utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) >> 6) != 2) return 0;
  }
  return length;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t length; !text.empty(); text.remove_prefix(length)) {
    if ((length = Utf8Length(text)) == 0) return false;
  }
  return true;
}

// Glyphs of the screen's text, in the given colours, each a byte of code page 437.
void AddGlyphs(Cells& cells, std::string_view utf8, int foreground, int background) {
  while (!utf8.empty()) {
    const std::size_t length = Utf8Length(utf8);
    FUZZ_CHECK(length > 0);
    const auto found = GlyphBytes().find(std::string(utf8.substr(0, length)));
    FUZZ_CHECK(found != GlyphBytes().end());
    cells.push_back({Cell::Glyph, foreground, background, found->second});
    utf8.remove_prefix(length);
  }
}

// The DOS colour of each ANSI colour number 0-7.
constexpr int kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal text read back. In colour, every glyph is shown in colours the text selected and
// every line end comes after a reset.
Cells ReadTerminalText(std::string_view text, bool ansi) {
  Cells cells;
  bool selected = false;
  int foreground = 0, background = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n') {
      FUZZ_CHECK(!selected);
      cells.push_back({Cell::LineEnd});
      ++at;
      continue;
    }
    if (byte == 0x1B) {
      FUZZ_CHECK(ansi);
      const std::string_view rest = text.substr(at);
      if (rest.starts_with("\x1b[0m")) {
        FUZZ_CHECK(selected);  // a reset only ends a selection
        selected = false;
        at += 4;
      } else if (rest.starts_with("\x1b[2J\x1b[H")) {
        FUZZ_CHECK(!selected);
        cells.push_back({Cell::Clear});
        at += 7;
      } else {
        FUZZ_CHECK(rest.starts_with("\x1b[0;") && rest.size() >= 10 && rest[9] == 'm' &&
                   rest[6] == ';' && rest[7] == '4');
        const int f = (rest[4] - '0') * 10 + (rest[5] - '0');
        const int b = rest[8] - '0';
        FUZZ_CHECK(((f >= 30 && f <= 37) || (f >= 90 && f <= 97)) && b >= 0 && b <= 7);
        foreground = kDosOfAnsi[f % 10] + (f >= 90 ? 8 : 0);
        background = kDosOfAnsi[b];
        selected = true;
        at += 10;
      }
      continue;
    }
    std::size_t end = at;
    for (; end < text.size() && text[end] != '\n' && text[end] != '\x1b'; ++end) {
      // No byte of the file reaches the terminal raw.
      const auto c = static_cast<unsigned char>(text[end]);
      FUZZ_CHECK(c >= 32 && c != 127);
    }
    FUZZ_CHECK(!ansi || selected);
    AddGlyphs(cells, text.substr(at, end - at), ansi ? foreground : 0, ansi ? background : 0);
    at = end;
  }
  FUZZ_CHECK(!selected);
  return cells;
}

// `text` of the page with its character references replaced; only the five the page writes.
std::string Unescaped(std::string_view text) {
  static const std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    FUZZ_CHECK(text[at] != '<' && text[at] != '>');
    if (text[at] != '&') {
      out += text[at++];
      continue;
    }
    bool known = false;
    for (const auto& [reference, c] : kReferences) {
      if (text.substr(at).starts_with(reference)) {
        out += c;
        at += reference.size();
        known = true;
        break;
      }
    }
    FUZZ_CHECK(known);
  }
  return out;
}

// The page read back: its tags, which must be the page's own and each closed, and the cells of its
// screens. `title` gets the text of its <title>.
Cells ReadHtmlPage(std::string_view page, std::string& title) {
  static const std::string_view kHead =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  FUZZ_CHECK(page.starts_with(kHead));
  page.remove_prefix(kHead.size());
  const std::size_t titleEnd = page.find("</title>\n<style>\n");
  FUZZ_CHECK(titleEnd != std::string_view::npos);
  title = Unescaped(page.substr(0, titleEnd));
  page.remove_prefix(titleEnd + 17);
  // The style sheet is the program's own: no tag inside it.
  const std::size_t styleEnd = page.find("</style>\n</head>\n<body>\n<pre>\n");
  FUZZ_CHECK(styleEnd != std::string_view::npos);
  FUZZ_CHECK(page.substr(0, styleEnd).find_first_of("<>&") == std::string_view::npos);
  page.remove_prefix(styleEnd + 30);
  static const std::string_view kTail = "</pre>\n</body>\n</html>\n";
  FUZZ_CHECK(page.ends_with(kTail));
  page.remove_suffix(kTail.size());

  Cells cells;
  while (!page.empty()) {
    if (page.starts_with("\n")) {
      cells.push_back({Cell::LineEnd});
      page.remove_prefix(1);
    } else if (page.starts_with("</pre>\n<pre>\n")) {
      cells.push_back({Cell::Clear});
      page.remove_prefix(13);
    } else {
      FUZZ_CHECK(page.starts_with("<span class=\""));
      const std::size_t open = page.find("\">");
      FUZZ_CHECK(open != std::string_view::npos);
      const std::string_view classes = page.substr(13, open - 13);
      int foreground = -1, background = -1;
      if (classes != "pause") {
        const std::size_t blank = classes.find(" b");
        FUZZ_CHECK(classes.starts_with("f") && blank != std::string_view::npos);
        foreground = std::stoi(std::string(classes.substr(1, blank - 1)));
        background = std::stoi(std::string(classes.substr(blank + 2)));
        FUZZ_CHECK(std::to_string(foreground) == classes.substr(1, blank - 1));
        FUZZ_CHECK(std::to_string(background) == classes.substr(blank + 2));
      }
      page.remove_prefix(open + 2);
      const std::size_t close = page.find("</span>");
      FUZZ_CHECK(close != std::string_view::npos);
      const std::string text = Unescaped(page.substr(0, close));
      FUZZ_CHECK(!text.empty());
      AddGlyphs(cells, text, foreground, background);
      page.remove_prefix(close + 7);
    }
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int choice = input.ConsumeIntegralInRange(0, 2);
  // The page's fallback title is the file's name, in UTF-8.
  const std::string name = tally::platform::Cp437ToUtf8(input.ConsumeRandomLengthString(40));
  const std::string file = input.ConsumeRemainingBytesAsString();
  const tally::CodeSet detected = tally::DetectCodeSet(file);
  if (file.find('@') == std::string::npos) FUZZ_CHECK(detected == tally::CodeSet::Pcboard);
  const tally::CodeSet codes = choice == 0   ? detected
                               : choice == 1 ? tally::CodeSet::Pcboard
                                             : tally::CodeSet::Wildcat;

  const std::vector<DisplayPiece> pieces = tally::TranslateDisplay(file, codes);
  CheckPieces(pieces);
  FUZZ_CHECK(SamePieces(tally::TranslateDisplay(DisplayFileOf(pieces, codes), codes), pieces));

  const std::string plain = tally::RenderTerminalText(pieces, tally::TerminalStyle::Plain);
  Cells shown = ExpectedCells(pieces, {0, 0, true});
  std::erase_if(shown, [](const Cell& cell) { return cell.kind == Cell::Clear; });
  for (Cell& cell : shown) cell.foreground = cell.background = 0;
  FUZZ_CHECK(ReadTerminalText(plain, false) == shown);

  const std::string ansi = tally::RenderTerminalText(pieces, tally::TerminalStyle::Ansi);
  FUZZ_CHECK(ReadTerminalText(ansi, true) == ExpectedCells(pieces, {0, 7, true}));

  const std::string page = tally::RenderHtmlPage(pieces, name);
  FUZZ_CHECK(IsUtf8(page));
  std::string title;
  FUZZ_CHECK(ReadHtmlPage(page, title) == ExpectedCells(pieces, {-1, -1, false}));
  const std::optional<std::string> bulletinTitle = tally::BulletinTitle(pieces);
  FUZZ_CHECK(title == (bulletinTitle ? tally::platform::Cp437ToUtf8(*bulletinTitle) : name));
  return 0;
}
