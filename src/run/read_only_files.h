#pragma once
// The files as tallyday --check sees them: every file opened to read only, whatever a run would
// open it for, so that the run's own readers and analyser read the board in the check. Nothing is
// appended, replaced or flushed; a file that a run's open would make is looked at instead.

#include <memory>
#include <string>

#include "platform/files.h"

namespace tally::check {

// The files opened to read only, whatever a run would open them for, so that the run's own
// readers can read them in the check. A file that the run's open would make when it is missing is
// looked at instead: the open gives the empty file the run would make, or fails as the run's
// would. Nothing is appended (ERROR.LOG), replaced or flushed.
class ReadOnlyFiles final : public platform::Files {
 public:
  explicit ReadOnlyFiles(platform::Files& files) : files_(files) {}

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override;
  std::unique_ptr<platform::Replacement> OpenReplacement(const std::string&) override;
  void FlushFolder(const std::string&) override {}
  platform::Entry Look(const std::string& path) override { return files_.Look(path); }
  platform::ReplacementLook LookAtReplacement(const std::string& path) override {
    return files_.LookAtReplacement(path);
  }

 private:
  platform::Files& files_;
};

}  // namespace tally::check
