#pragma once
// What a small tool needs to know about the terminal it writes to, for programs that write to
// standard output themselves rather than through a Console. Neither of these fails.

namespace tally::platform {

// True when standard output is a terminal (a console window on Windows), not a pipe or a file.
bool StandardOutputIsTerminal();

// Makes standard output take bytes as they are written: UTF-8 text with ANSI colour sequences and
// LF line ends. Nothing to do on POSIX; on Windows it switches the console to UTF-8 and to
// terminal sequences and stops the C library from turning LF into CR LF.
void PrepareStandardOutput();

// Makes standard input give its bytes as they are: nothing to do on POSIX; on Windows it stops the
// C library from turning CR LF into LF and from ending the input at an end-of-file mark.
void PrepareStandardInput();

}  // namespace tally::platform
