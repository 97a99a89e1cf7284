#include "support/recording_files.h"

#include <string_view>
#include <utility>

#include "platform/failure.h"

namespace tally::test {

namespace {

using Kind = FileOperation::Kind;

// Records an operation on the file whose open is operation `open` of the journal.
FileOperation& Record(RecordingFiles& owner, std::size_t open, Kind kind, std::int64_t offset,
                      std::int64_t size, std::string_view bytes) {
  FileOperation operation = owner.operations[open];
  operation.kind = kind;
  operation.offset = offset;
  operation.size = size;
  operation.bytes = std::string(bytes);
  owner.operations.push_back(std::move(operation));
  return owner.operations.back();
}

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
  // A view of the whole file counts as one read of all of it; a refused map reads nothing, and
  // the reads that take its place are recorded as they come.
  std::optional<std::string_view> Map() override {
    const std::optional<std::string_view> view = file_->Map();
    if (view && !mapped_) {
      mapped_ = true;
      Note(Kind::Read, 0, static_cast<std::int64_t>(view->size()));
      ++owner_.reads[owner_.operations[open_].name];
    }
    return view;
  }
  void WriteAt(std::int64_t offset, std::string_view bytes) override {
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
  bool Created() const override { return file_->Created(); }
  void Lock() override {
    Note(Kind::Lock);
    file_->Lock();
  }

 private:
  FileOperation& Note(Kind kind, std::int64_t offset = 0, std::int64_t size = 0,
                      std::string_view bytes = {}) {
    FileOperation& operation = Record(owner_, open_, kind, offset, size, bytes);
    if (kind != Kind::Close && owner_.failWhen) {
      if (const int code = owner_.failWhen(operation)) {
        operation.failure = code;
        platform::Fail(code);
      }
    }
    return operation;
  }

  std::unique_ptr<platform::File> file_;
  RecordingFiles& owner_;
  std::size_t open_;
  bool mapped_ = false;
};

class RecordingReplacement final : public platform::Replacement {
 public:
  RecordingReplacement(std::unique_ptr<platform::Replacement> replacement, RecordingFiles& owner,
                       std::size_t open)
      : replacement_(std::move(replacement)), owner_(owner), open_(open) {}
  ~RecordingReplacement() override { Note(Kind::Close); }

  void Write(std::string_view bytes) override {
    const auto offset = written_;
    written_ += static_cast<std::int64_t>(bytes.size());
    if (owner_.failReplacementWrites) {
      const std::string_view half = bytes.substr(0, bytes.size() / 2);
      Note(Kind::Write, offset, static_cast<std::int64_t>(bytes.size()), half).failure =
          *owner_.failReplacementWrites;
      replacement_->Write(half);
      platform::Fail(*owner_.failReplacementWrites);
    }
    Note(Kind::Write, offset, static_cast<std::int64_t>(bytes.size()), bytes);
    replacement_->Write(bytes);
  }
  void Flush() override {
    Note(Kind::Flush);
    replacement_->Flush();
  }
  void Commit() override {
    Note(Kind::Commit);
    replacement_->Commit();
  }
  void FlushFolder() override {
    Note(Kind::FlushFolder);
    replacement_->FlushFolder();
  }
  bool InPlace() const override { return replacement_->InPlace(); }

 private:
  FileOperation& Note(Kind kind, std::int64_t offset = 0, std::int64_t size = 0,
                      std::string_view bytes = {}) {
    return Record(owner_, open_, kind, offset, size, bytes);
  }

  std::unique_ptr<platform::Replacement> replacement_;
  RecordingFiles& owner_;
  std::size_t open_;
  std::int64_t written_ = 0;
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
    case Kind::FlushFolder: return "flush folder";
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
  auto file = files_.Open(path, mode);
  if (!file) return nullptr;  // ExistingRecords found nothing: recorded as asked, never closed
  operations[open].opened = true;
  operations[open].created = file->Created();
  return std::make_unique<RecordingFile>(std::move(file), *this, open);
}

std::unique_ptr<platform::Replacement> RecordingFiles::OpenReplacement(const std::string& path) {
  const std::size_t open = operations.size();
  operations.push_back({.kind = Kind::Open,
                        .file = open,
                        .path = path,
                        .name = path.substr(path.find_last_of("/\\") + 1),
                        .replacement = true});
  auto replacement = files_.OpenReplacement(path);
  operations[open].opened = true;
  operations[open].inPlace = replacement->InPlace();
  return std::make_unique<RecordingReplacement>(std::move(replacement), *this, open);
}

void RecordingFiles::FlushFolder(const std::string& path) {
  operations.push_back({.kind = Kind::FlushFolder,
                        .file = operations.size(),
                        .path = path,
                        .name = path.substr(path.find_last_of("/\\") + 1)});
  files_.FlushFolder(path);
}

std::vector<std::string> RecordingFiles::Journal(const std::vector<FileOperation>& operations) {
  std::vector<std::string> journal;
  for (const FileOperation& operation : operations) {
    std::string entry =
        operation.kind == Kind::Open && operation.created ? "create" : Verb(operation.kind);
    if (operation.kind == Kind::Truncate) entry += " " + std::to_string(operation.offset);
    if (operation.kind == Kind::FlushFolder && operation.replacement) entry += " of";
    entry += " " + operation.name;
    if (operation.kind == Kind::Open && operation.replacement) {
      entry += operation.inPlace ? " in place" : " replacement";
    }
    journal.push_back(std::move(entry));
  }
  return journal;
}

}  // namespace tally::test
