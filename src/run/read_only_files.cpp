#include "run/read_only_files.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"

namespace tally::check {

namespace {

// The empty file that a run's open makes where there is none.
class EmptyFile final : public platform::ReadOnlyFile {
 public:
  std::int64_t Size() override { return 0; }
  std::size_t ReadAt(std::int64_t, char*, std::size_t) override { return 0; }
  bool Created() const override { return true; }
};

}  // namespace

std::unique_ptr<platform::File> ReadOnlyFiles::Open(const std::string& path,
                                                    platform::OpenMode mode) {
  if (mode == platform::OpenMode::Append) platform::Fail(platform::kPermissionDenied);
  if (mode == platform::OpenMode::ReadShared) {
    return files_.Open(path, platform::OpenMode::ReadShared);
  }
  try {
    return files_.Open(path, platform::OpenMode::ReadShared);
  } catch (const platform::Failure& failure) {
    if (failure.code() != platform::kFileNotFound) throw;
  }
  if (mode == platform::OpenMode::ExistingRecords) return nullptr;
  const platform::Entry entry = files_.Look(path);
  if (entry.writeCode != 0) platform::Fail(entry.writeCode);
  return std::make_unique<EmptyFile>();
}

std::unique_ptr<platform::Replacement> ReadOnlyFiles::OpenReplacement(const std::string&) {
  platform::Fail(platform::kPermissionDenied);
}

}  // namespace tally::check
