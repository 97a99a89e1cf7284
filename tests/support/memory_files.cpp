#include "support/memory_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/failure.h"

namespace tally::test {

namespace {

using Entry = MemoryFiles::Entry;
using EntryMap = std::map<std::string, std::shared_ptr<Entry>>;

class MemoryFile final : public platform::File {
 public:
  MemoryFile(std::shared_ptr<Entry> entry, bool created, bool refuseMaps)
      : entry_(std::move(entry)), created_(created), refuseMaps_(refuseMaps) {}
  ~MemoryFile() override {
    if (holdsLock_) entry_->locked = false;
  }

  std::int64_t Size() override { return static_cast<std::int64_t>(entry_->bytes.size()); }

  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    if (offset < 0) platform::Fail(platform::kBadRecordNumber);
    const std::string& bytes = entry_->bytes;
    if (static_cast<std::uint64_t>(offset) >= bytes.size()) return 0;
    const std::size_t count = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes.data() + offset, count, data);
    return count;
  }

  std::optional<std::string_view> Map() override {
    // A copy of its own, so that later writes to the entry cannot move the bytes under the view.
    if (!mapped_ && !refuseMaps_ && !entry_->bytes.empty()) mapped_ = entry_->bytes;
    if (!mapped_) return std::nullopt;
    return std::string_view(*mapped_);
  }

  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    if (offset < 0) platform::Fail(platform::kBadRecordNumber);
    std::string& stored = entry_->bytes;
    const auto start = static_cast<std::size_t>(offset);
    if (stored.size() < start + bytes.size()) stored.resize(start + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(start));
  }

  void Append(std::string_view bytes) override { entry_->bytes += bytes; }

  void Truncate(std::int64_t size) override {
    if (size < 0) platform::Fail(platform::kInvalidArgument);
    entry_->bytes.resize(static_cast<std::size_t>(size), '\0');
  }

  void Flush() override {}
  bool Created() const override { return created_; }

  void Lock() override {
    if (holdsLock_) return;
    // One thread: a lock held now is held by an open that will not let go while we wait.
    if (entry_->locked) platform::Fail(platform::kPermissionDenied);
    entry_->locked = true;
    holdsLock_ = true;
  }

 private:
  std::shared_ptr<Entry> entry_;
  bool created_;
  bool refuseMaps_;
  std::optional<std::string> mapped_;
  bool holdsLock_ = false;
};

// A new entry of its own, put at `path` in `entries` by the commit; or, in place, the entry at
// `path` itself, emptied at the first write.
class MemoryReplacement final : public platform::Replacement {
 public:
  MemoryReplacement(EntryMap& entries, std::string path, std::shared_ptr<Entry> inPlace)
      : entries_(entries),
        path_(std::move(path)),
        inPlace_(inPlace != nullptr),
        entry_(inPlace ? std::move(inPlace) : std::make_shared<Entry>()) {}

  void Write(std::string_view bytes) override {
    EmptyBeforeFirstWrite();
    entry_->bytes += bytes;
  }
  void Flush() override { EmptyBeforeFirstWrite(); }
  void Commit() override {
    if (committed_) platform::Fail(platform::kPathFileAccessError);
    EmptyBeforeFirstWrite();
    if (!inPlace_) entries_[path_] = entry_;
    committed_ = true;
  }
  void FlushFolder() override {}
  bool InPlace() const override { return inPlace_; }

 private:
  void EmptyBeforeFirstWrite() {
    if (inPlace_ && !written_) entry_->bytes.clear();
    written_ = true;
  }

  EntryMap& entries_;
  std::string path_;
  bool inPlace_;
  std::shared_ptr<Entry> entry_;
  bool committed_ = false;
  bool written_ = false;
};

}  // namespace

std::unique_ptr<platform::File> MemoryFiles::Open(const std::string& path,
                                                  platform::OpenMode mode) {
  if (path.empty()) platform::Fail(platform::kFileNotFound);
  auto found = entries_.find(path);
  if (found != entries_.end() && found->second->folder) {
    platform::Fail(platform::kPathFileAccessError);
  }
  const bool created = found == entries_.end();
  if (created) {
    if (mode == platform::OpenMode::ReadShared) platform::Fail(platform::kFileNotFound);
    if (mode == platform::OpenMode::ExistingRecords) return nullptr;
    if (refusing_.contains(FolderOf(path))) platform::Fail(platform::kPermissionDenied);
    found = entries_.emplace(path, std::make_shared<Entry>()).first;
  }
  return std::make_unique<MemoryFile>(found->second, created, refuseMaps);
}

std::unique_ptr<platform::Replacement> MemoryFiles::OpenReplacement(const std::string& path) {
  if (path.empty()) platform::Fail(platform::kFileNotFound);
  const auto found = entries_.find(path);
  if (found != entries_.end() && found->second->folder) {
    platform::Fail(platform::kPathFileAccessError);
  }
  std::shared_ptr<Entry> inPlace;
  if (refusing_.contains(FolderOf(path))) {
    if (found == entries_.end()) platform::Fail(platform::kPermissionDenied);
    inPlace = found->second;
  }
  return std::make_unique<MemoryReplacement>(entries_, path, std::move(inPlace));
}

platform::Entry MemoryFiles::Look(const std::string& path) {
  if (path.empty()) return {platform::EntryKind::Missing, platform::kFileNotFound};
  const auto found = entries_.find(path);
  if (found == entries_.end()) {
    return {platform::EntryKind::Missing,
            refusing_.contains(FolderOf(path)) ? platform::kPermissionDenied : 0};
  }
  if (found->second->folder) return {platform::EntryKind::Folder, platform::kPathFileAccessError};
  return {platform::EntryKind::File, 0};
}

platform::ReplacementLook MemoryFiles::LookAtReplacement(const std::string& path) {
  platform::ReplacementLook look;
  look.target = path;
  const platform::Entry entry = Look(path);
  look.exists = entry.kind != platform::EntryKind::Missing;
  if (entry.kind == platform::EntryKind::Folder || path.empty()) {
    look.code = entry.writeCode;
  } else if (refusing_.contains(FolderOf(path))) {
    if (look.exists) {
      look.way = platform::ReplacementLook::Way::InPlace;
    } else {
      look.code = platform::kPermissionDenied;
    }
  }
  return look;
}

void MemoryFiles::Put(const std::string& path, std::string bytes) {
  auto entry = std::make_shared<Entry>();
  entry->bytes = std::move(bytes);
  entries_[path] = std::move(entry);
}

void MemoryFiles::PutFolder(const std::string& path) {
  auto entry = std::make_shared<Entry>();
  entry->folder = true;
  entries_[path] = std::move(entry);
}

std::optional<std::string> MemoryFiles::Get(const std::string& path) const {
  const auto found = entries_.find(path);
  if (found == entries_.end() || found->second->folder) return std::nullopt;
  return found->second->bytes;
}

std::map<std::string, std::string> MemoryFiles::Contents() const {
  std::map<std::string, std::string> contents;
  for (const auto& [path, entry] : entries_) {
    if (!entry->folder) contents.emplace(path, entry->bytes);
  }
  return contents;
}

std::string FolderOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? "" : path.substr(0, separator));
}

}  // namespace tally::test
