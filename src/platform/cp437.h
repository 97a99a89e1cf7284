#pragma once
// Code page 437, the text of the program's files, turned into UTF-8 for a screen and back. Every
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

// The reverse: code points below 128 are their own byte, every glyph of the table its byte, and
// anything else (or malformed UTF-8) becomes '?'.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace tally::platform
