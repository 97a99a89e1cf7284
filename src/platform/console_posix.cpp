#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/ansi_screen.h"
#include "platform/plain_screen.h"
#include "platform/screen_output.h"

namespace tally::platform {

namespace {

bool StandardOutputHoldsTheScreen() {
  if (isatty(STDOUT_FILENO) != 1) return false;
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= kScreenColumns &&
         size.ws_row >= kScreenRows;
}

class DescriptorOutput final : public ScreenOutput {
 public:
  explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {}
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  ~DescriptorOutput() override { Flush(); }

  void Write(std::string_view bytes) override { pending_ += bytes; }
  void Flush() override {
    std::size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t count = write(descriptor_, pending_.data() + done, pending_.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    pending_.clear();
  }

 private:
  int descriptor_;
  std::string pending_;
};

}  // namespace

std::unique_ptr<ScreenOutput> StandardOutput() {
  return std::make_unique<DescriptorOutput>(STDOUT_FILENO);
}

std::unique_ptr<ScreenOutput> StandardError() {
  return std::make_unique<DescriptorOutput>(STDERR_FILENO);
}

std::unique_ptr<Console> OpenSystemConsole(ConsoleKind kind) {
  if (kind == ConsoleKind::Screen && StandardOutputHoldsTheScreen()) {
    return std::make_unique<AnsiScreen>(StandardOutput(), StandardError());
  }
  return std::make_unique<PlainScreen>(StandardOutput(), StandardError());
}

}  // namespace tally::platform
