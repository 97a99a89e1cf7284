#pragma once
// The display pieces as one self-contained HTML page: no scripts, no outside files or fonts, the
// DOS palette as CSS classes (.f0-.f15 for text, .b0-.b7 for backgrounds), every screen a <pre>.
// Every text that comes from the file is escaped, so nothing in it can become markup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/display_text.h"

namespace tally {

// The sixteen DOS colours as CSS hex colours, "#rrggbb", in DOS order.
extern const std::string_view kDosPalette[16];

// `utf8` with &, <, >, " and ' written as character references.
std::string EscapeHtml(std::string_view utf8);

// The text of the first boxed line, the bulletin's title line: the first line whose first
// non-blank character is a vertical bar (code page 437 0xB3) and that holds another one, the text
// between the first and the last bar, blanks trimmed. None when there is no such line or it is
// blank. Code page 437.
std::optional<std::string> BulletinTitle(const std::vector<DisplayPiece>& pieces);

// The page. Its <title> is the bulletin's title, or `fallbackTitle` (UTF-8) when it has none.
std::string RenderHtmlPage(const std::vector<DisplayPiece>& pieces, std::string_view fallbackTitle);

}  // namespace tally
