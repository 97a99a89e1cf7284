#pragma once
// Code page 437, the text of the program's files, turned into what a screen shows. In UTF-8 every
// byte becomes a visible glyph, control bytes included, so no byte of a file reaches a terminal
// raw; only the line ends of text meant for standard error stay line ends.

#include <string>
#include <string_view>

namespace tally::platform {

// Each byte as its glyph: 1 to 31 and 127 the symbols of the DOS screen, 0 a blank, 255 a
// no-break space.
std::string Cp437ToUtf8(std::string_view cp437);

// As Cp437ToUtf8, except that CR LF and LF line ends become LF.
std::string Cp437LinesToUtf8(std::string_view cp437);

// What a screen hands its console: UTF-8 glyphs, or code page 437 bytes for a console that
// shows that code page and knows no UTF-8 (an old Windows console).
enum class Glyphs { Utf8, Cp437 };

// Text for a screen: the glyphs in UTF-8, or the bytes themselves with NUL as a blank.
std::string ScreenText(std::string_view cp437, Glyphs glyphs);
// As ScreenText, with CR LF and LF line ends as LF.
std::string ScreenLines(std::string_view cp437, Glyphs glyphs);

}  // namespace tally::platform
