#pragma once
// Where a screen's bytes go: taken as they come, sent on at each Flush. StandardOutput and
// StandardError write to the process's own, through no stream of the standard library where the
// system allows (a program that has none need not set up their locale at every start); a stream
// serves the tests.

#include <memory>
#include <ostream>
#include <string_view>

namespace tally::platform {

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() = 0;
};

// A stream's: every Write goes to it at once, Flush flushes it.
class StreamOutput final : public ScreenOutput {
 public:
  explicit StreamOutput(std::ostream& stream) : stream_(stream) {}
  void Write(std::string_view bytes) override {
    stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Flush() override { stream_.flush(); }

 private:
  std::ostream& stream_;
};

// This process's standard output or standard error, in one write per Flush; a write that fails
// (a closed pipe) loses the text, as a screen may.
std::unique_ptr<ScreenOutput> StandardOutput();
std::unique_ptr<ScreenOutput> StandardError();

}  // namespace tally::platform
