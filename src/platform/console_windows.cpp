#include "platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/ansi_screen.h"
#include "platform/cp437.h"
#include "platform/plain_screen.h"
#include "platform/screen_output.h"

namespace tally::platform {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

bool WindowHoldsTheScreen(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return false;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return columns >= kScreenColumns && rows >= kScreenRows;
}

// The system's console around the screen the run draws on. It puts the console into the state
// the screen needs and puts it back as it was when the run finishes.
class WindowsConsole final : public Console {
 public:
  explicit WindowsConsole(ConsoleKind kind) {
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool outputIsConsole = IsConsole(output_);
    const bool errorIsConsole = IsConsole(GetStdHandle(STD_ERROR_HANDLE));
    // The screens write the line ends they mean; the C library must not add carriage returns.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (outputIsConsole || errorIsConsole) {
      codePage_ = GetConsoleOutputCP();
      codePageChanged_ = true;
    }

    bool terminalSequences = false;
    if (outputIsConsole) {
      GetConsoleMode(output_, &outputMode_);
      outputModeChanged_ = true;
      // Without the delayed wrap, a character in the last column moves the cursor on at once,
      // and at the window's last row scrolls it.
      terminalSequences = SetConsoleMode(output_, outputMode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                                      DISABLE_NEWLINE_AUTO_RETURN) ||
                          SetConsoleMode(output_, outputMode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
      // Lines go out whole; the screens flush at every line end.
      std::setvbuf(stdout, nullptr, _IOFBF, 1 << 14);
    }
    // The console is UTF-8 wherever it takes terminal sequences, or shows only standard error.
    const bool utf8 = terminalSequences || !outputIsConsole;
    // A console without terminal sequences shows the glyphs of its code page and knows no
    // UTF-8: the screens hand it code page 437 bytes instead.
    Glyphs outGlyphs = Glyphs::Utf8;
    Glyphs errGlyphs = Glyphs::Utf8;
    if (codePageChanged_ && !(utf8 && SetConsoleOutputCP(CP_UTF8))) {
      SetConsoleOutputCP(437);
      if (outputIsConsole) outGlyphs = Glyphs::Cp437;
      if (errorIsConsole) errGlyphs = Glyphs::Cp437;
    }

    if (kind == ConsoleKind::Screen && terminalSequences && WindowHoldsTheScreen(output_)) {
      screen_ = std::make_unique<AnsiScreen>(std::cout, std::cerr, outGlyphs, errGlyphs);
    } else {
      screen_ = std::make_unique<PlainScreen>(std::cout, std::cerr, outGlyphs, errGlyphs);
    }
  }

  ~WindowsConsole() override { Restore(); }

  void Clear() override { screen_->Clear(); }
  void MoveTo(int row, int column) override { screen_->MoveTo(row, column); }
  void Write(std::string_view cp437, int color) override { screen_->Write(cp437, color); }
  void EndLine() override { screen_->EndLine(); }
  void Finish() override {
    screen_->Finish();
    Restore();
  }
  void WriteStandardError(std::string_view cp437) override { screen_->WriteStandardError(cp437); }

 private:
  void Restore() {
    std::cout.flush();
    std::cerr.flush();
    if (outputModeChanged_) SetConsoleMode(output_, outputMode_);
    if (codePageChanged_) SetConsoleOutputCP(codePage_);
    outputModeChanged_ = false;
    codePageChanged_ = false;
  }

  HANDLE output_ = INVALID_HANDLE_VALUE;
  DWORD outputMode_ = 0;
  bool outputModeChanged_ = false;
  UINT codePage_ = 0;
  bool codePageChanged_ = false;
  std::unique_ptr<Console> screen_;
};

}  // namespace

std::unique_ptr<ScreenOutput> StandardOutput() {
  return std::make_unique<StreamOutput>(std::cout);
}

std::unique_ptr<ScreenOutput> StandardError() {
  return std::make_unique<StreamOutput>(std::cerr);
}

std::unique_ptr<Console> OpenSystemConsole(ConsoleKind kind) {
  return std::make_unique<WindowsConsole>(kind);
}

}  // namespace tally::platform
