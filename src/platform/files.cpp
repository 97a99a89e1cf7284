#include "platform/files.h"

#include <algorithm>
#include <limits>

#include "platform/error_codes.h"
#include "platform/failure.h"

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

constexpr std::size_t kWrittenAtOnce = std::size_t{64} * 1024;

}  // namespace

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
