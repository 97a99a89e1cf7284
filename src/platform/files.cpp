#include "platform/files.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/error_codes.h"
#include "platform/failure.h"
#include "platform/replacements.h"

namespace tally::platform {

std::string ReadStart(File& file, std::size_t size) {
  // A buffer the size of the file and one byte more, so that a short file costs no buffer of
  // `size` bytes and one read finds its end; a file that has grown since is read on.
  const auto known = static_cast<std::uint64_t>(std::max<std::int64_t>(file.Size(), 0));
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, known + 1)), '\0');
  std::size_t got = 0;
  for (;;) {
    got += file.ReadAt(static_cast<std::int64_t>(got), bytes.data() + got, bytes.size() - got);
    if (got < bytes.size() || bytes.size() == size) break;
    bytes.resize(std::min(size, 2 * bytes.size()), '\0');
  }
  bytes.resize(got);
  return bytes;
}

std::string ReadWhole(File& file) {
  return ReadStart(file, std::numeric_limits<std::size_t>::max());
}

void ReadOnlyFile::WriteAt(std::int64_t, std::string_view) {
  Fail(kPermissionDenied);
}
void ReadOnlyFile::Append(std::string_view) {
  Fail(kPermissionDenied);
}
void ReadOnlyFile::Truncate(std::int64_t) {
  Fail(kPermissionDenied);
}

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

constexpr std::size_t kWrittenAtOnce = std::size_t{64} * 1024;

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

void WholeFileWriter::Write(std::string_view bytes) {
  if (pending_.empty() && bytes.size() >= kWrittenAtOnce) return file_->Write(bytes);
  pending_ += bytes;
  if (pending_.size() < kWrittenAtOnce) return;
  file_->Write(pending_);
  pending_.clear();
}

void WholeFileWriter::Finish() {
  if (!pending_.empty()) file_->Write(pending_);
  pending_.clear();
  file_->Flush();
  file_->Commit();
  file_->FlushFolder();
}

void WriteWholeFile(Files& files, const std::string& path, std::string_view bytes) {
  WholeFileWriter file(files, path);
  file.Write(bytes);
  file.Finish();
}

}  // namespace tally::platform
