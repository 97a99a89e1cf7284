#include "support/recording_files.h"

#include <string_view>
#include <utility>

#include "platform/failure.h"

namespace tally::test {

namespace {

using Kind = FileOperation::Kind;

class RecordingFile final : public platform::File {
 public:
  RecordingFile(std::unique_ptr<platform::File> file, RecordingFiles& owner, std::size_t open)
      : file_(std::move(file)), owner_(owner), open_(open) {}
  ~RecordingFile() override { Note(Kind::Close); }

  std::int64_t Size() override { return file_->Size(); }
  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    Note(Kind::Read, offset, static_cast<std::int64_t>(size));
    ++owner_.reads[owner_.operations[open_].name];
    return file_->ReadAt(offset, data, size);
  }
  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    const bool replacement = owner_.operations[open_].mode == platform::OpenMode::Replacement;
    if (replacement && owner_.failReplacementWrites) {
      const std::string_view half = bytes.substr(0, bytes.size() / 2);
      Note(Kind::Write, offset, static_cast<std::int64_t>(bytes.size()), half).failure =
          *owner_.failReplacementWrites;
      file_->WriteAt(offset, half);
      platform::Fail(*owner_.failReplacementWrites);
    }
    Note(Kind::Write, offset, static_cast<std::int64_t>(bytes.size()), bytes);
    file_->WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override {
    Note(Kind::Append, 0, static_cast<std::int64_t>(bytes.size()), bytes);
    file_->Append(bytes);
  }
  void Truncate(std::int64_t size) override {
    Note(Kind::Truncate, size);
    file_->Truncate(size);
  }
  void Flush() override {
    Note(Kind::Flush);
    file_->Flush();
  }
  void Lock() override {
    Note(Kind::Lock);
    file_->Lock();
  }
  void CommitReplacement() override {
    Note(Kind::Commit);
    file_->CommitReplacement();
  }

 private:
  FileOperation& Note(Kind kind, std::int64_t offset = 0, std::int64_t size = 0,
                      std::string_view bytes = {}) {
    FileOperation operation = owner_.operations[open_];
    operation.kind = kind;
    operation.offset = offset;
    operation.size = size;
    operation.bytes = std::string(bytes);
    owner_.operations.push_back(std::move(operation));
    return owner_.operations.back();
  }

  std::unique_ptr<platform::File> file_;
  RecordingFiles& owner_;
  std::size_t open_;
};

const char* Verb(Kind kind) {
  switch (kind) {
    case Kind::Open: return "open";
    case Kind::Lock: return "lock";
    case Kind::Read: return "read";
    case Kind::Write: return "write";
    case Kind::Append: return "append";
    case Kind::Truncate: return "truncate";
    case Kind::Flush: return "flush";
    case Kind::Commit: return "commit";
    case Kind::Close: return "close";
  }
  return "?";
}

}  // namespace

std::unique_ptr<platform::File> RecordingFiles::Open(const std::string& path,
                                                     platform::OpenMode mode) {
  const std::size_t open = operations.size();
  operations.push_back({.kind = Kind::Open,
                        .file = open,
                        .path = path,
                        .name = path.substr(path.find_last_of("/\\") + 1),
                        .mode = mode});
  return std::make_unique<RecordingFile>(files_.Open(path, mode), *this, open);
}

std::vector<std::string> RecordingFiles::Journal() const {
  std::vector<std::string> journal;
  for (const FileOperation& operation : operations) {
    std::string entry = Verb(operation.kind);
    if (operation.kind == Kind::Truncate) entry += " " + std::to_string(operation.offset);
    entry += " " + operation.name;
    if (operation.kind == Kind::Open && operation.mode == platform::OpenMode::Replacement) {
      entry += " replacement";
    }
    journal.push_back(std::move(entry));
  }
  return journal;
}

}  // namespace tally::test
