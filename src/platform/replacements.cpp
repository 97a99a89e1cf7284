#include "platform/replacements.h"

#include <utility>

#include "platform/error_codes.h"
#include "platform/failure.h"

namespace tally::platform {

namespace {

// A new file beside the target, renamed over it at the commit, and removed when destroyed before.
class NewFileBeside final : public Replacement {
 public:
  explicit NewFileBeside(std::unique_ptr<ReplacementHandle> file) : file_(std::move(file)) {}
  ~NewFileBeside() override {
    if (!committed_) file_->Unlink();
  }

  void Write(std::string_view bytes) override { file_->Write(bytes); }
  void Flush() override { file_->Sync(); }
  void Commit() override {
    if (committed_) Fail(kPathFileAccessError);
    file_->Rename();
    committed_ = true;
  }
  void FlushFolder() override { file_->SyncRename(); }
  bool InPlace() const override { return false; }

 private:
  std::unique_ptr<ReplacementHandle> file_;
  bool committed_ = false;
};

// The target itself, where its folder takes no new file: locked, so that two runs doing so take
// turns, and emptied at the first write. Until then it keeps the old bytes, so that a run that
// fails before it writes leaves the last bulletin whole; the emptying is on disk before the first
// new byte is, so that a power cut cannot leave new bytes in front of the end of the old bulletin.
// A rewrite given nothing ends empty, as a replacement would. The board may go on reading it.
class RewriteInPlace final : public Replacement {
 public:
  RewriteInPlace(std::unique_ptr<ReplacementHandle> file, std::chrono::milliseconds lockTimeout)
      : file_(std::move(file)) {
    file_->Lock(lockTimeout);
  }

  void Write(std::string_view bytes) override {
    EmptyBeforeFirstWrite();
    file_->Write(bytes);
  }
  void Flush() override {
    EmptyBeforeFirstWrite();
    file_->Sync();
  }
  void Commit() override { EmptyBeforeFirstWrite(); }
  void FlushFolder() override {}
  bool InPlace() const override { return true; }

 private:
  void EmptyBeforeFirstWrite() {
    if (emptied_) return;
    file_->Truncate();
    emptied_ = true;
  }

  std::unique_ptr<ReplacementHandle> file_;
  bool emptied_ = false;
};

// A device, a FIFO, a socket or a pipe: written through in the order of the writes, never
// replaced.
class WriteThrough final : public Replacement {
 public:
  explicit WriteThrough(std::unique_ptr<ReplacementHandle> file) : file_(std::move(file)) {}

  void Write(std::string_view bytes) override { file_->Write(bytes); }
  void Flush() override { file_->Sync(); }
  void Commit() override {}
  void FlushFolder() override {}
  bool InPlace() const override { return true; }

 private:
  std::unique_ptr<ReplacementHandle> file_;
};

}  // namespace

std::unique_ptr<Replacement> MakeNewFileBeside(std::unique_ptr<ReplacementHandle> file) {
  return std::make_unique<NewFileBeside>(std::move(file));
}

std::unique_ptr<Replacement> MakeRewriteInPlace(std::unique_ptr<ReplacementHandle> file,
                                                std::chrono::milliseconds lockTimeout) {
  return std::make_unique<RewriteInPlace>(std::move(file), lockTimeout);
}

std::unique_ptr<Replacement> MakeWriteThrough(std::unique_ptr<ReplacementHandle> file) {
  return std::make_unique<WriteThrough>(std::move(file));
}

}  // namespace tally::platform
