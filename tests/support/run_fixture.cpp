#include "support/run_fixture.h"

#include <cstdint>
#include <string_view>

namespace tally::test {

namespace {

class CountingFile final : public platform::File {
 public:
  CountingFile(std::unique_ptr<platform::File> real, int& reads)
      : real_(std::move(real)), reads_(reads) {}

  std::int64_t Size() override { return real_->Size(); }
  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    ++reads_;
    return real_->ReadAt(offset, data, size);
  }
  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    real_->WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override { real_->Append(bytes); }
  void Truncate(std::int64_t size) override { real_->Truncate(size); }
  void Flush() override { real_->Flush(); }
  void Lock() override { real_->Lock(); }
  void CommitReplacement() override { real_->CommitReplacement(); }

 private:
  std::unique_ptr<platform::File> real_;
  int& reads_;
};

}  // namespace

std::unique_ptr<platform::File> CountingFiles::Open(const std::string& path,
                                                    platform::OpenMode mode) {
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  return std::make_unique<CountingFile>(real_.Open(path, mode), reads[name]);
}

RunFixture::RunFixture() {
  state_.homeDir = dir_.path().string();
  state_.logPath = dir_.File("CALLER.LOG");
  state_.config.boardType = "PCBOARD";
  state_.config.userFilePath = dir_.File("USERS");
  WriteExclusion("");
}

}  // namespace tally::test
