#include "support/crash_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "support/memory_files.h"

namespace tally::test {

namespace {

using Kind = FileOperation::Kind;

// What a disk writes whole: a write that a cut stops reaches it a sector at a time, in any order.
constexpr std::size_t kSectorSize = 512;
// A write of more sectors than this is torn only as its prefixes and its sectors alone.
constexpr std::size_t kMostTornSectors = 6;

// One change that is not on disk yet: to a file's bytes, until the file is flushed, or to a name,
// until its folder is.
struct Change {
  enum class What { Write, Truncate, Name };
  What what = What::Write;
  std::size_t file = 0;     // the file written, truncated or named
  std::int64_t offset = 0;  // Write: the first byte; Truncate: the new size
  std::string bytes{};      // Write
  std::string from{};       // Name: the path that goes; empty for a new file
  std::string to{};         // Name: the path that comes; empty for a removal
};

void ApplyToBytes(const Change& change, std::string& bytes) {
  const auto at = static_cast<std::size_t>(change.offset);
  if (change.what == Change::What::Truncate) {
    bytes.resize(at, '\0');
    return;
  }
  if (bytes.size() < at + change.bytes.size()) bytes.resize(at + change.bytes.size(), '\0');
  std::copy(change.bytes.begin(), change.bytes.end(), bytes.begin() + static_cast<long>(at));
}

void ApplyToNames(const Change& change, std::map<std::string, std::size_t>& names) {
  const auto found = names.find(change.from);
  if (!change.from.empty() && found != names.end() && found->second == change.file) {
    names.erase(found);
  }
  if (!change.to.empty()) names[change.to] = change.file;
}

std::string FolderOfChange(const Change& change) {
  return FolderOf(change.to.empty() ? change.from : change.to);
}

// The run's files as far as the journal has come: what is on disk and what is not yet.
class Disk {
 public:
  explicit Disk(const FileMap& before) {
    for (const auto& [path, bytes] : before) {
      names_[path] = durableNames_[path] = files_.size();
      files_.push_back({bytes, bytes});
    }
  }

  void Do(const FileOperation& operation) {
    if (operation.kind == Kind::Open) return Open(operation);
    if (operation.kind == Kind::FlushFolder && !operation.replacement) {
      return FlushFolder(operation.path);
    }
    const auto found = opened_.find(operation.file);
    if (found == opened_.end()) return;  // the open failed
    Opened& opened = found->second;
    switch (operation.kind) {
      case Kind::Write:
        EmptyInPlace(opened);
        Record({.file = opened.file, .offset = operation.offset, .bytes = operation.bytes});
        break;
      case Kind::Append: {
        const auto end = static_cast<std::int64_t>(files_[opened.file].current.size());
        Record({.file = opened.file, .offset = end, .bytes = operation.bytes});
        break;
      }
      case Kind::Truncate:
        Record({.what = Change::What::Truncate, .file = opened.file, .offset = operation.offset});
        break;
      case Kind::Flush:
        EmptyInPlace(opened);
        FlushFile(opened.file);
        break;
      case Kind::Commit:
        EmptyInPlace(opened);
        if (!opened.inPlace) {
          Record({.what = Change::What::Name,
                  .file = opened.file,
                  .from = opened.temporary,
                  .to = opened.path});
        }
        opened.committed = true;
        break;
      case Kind::FlushFolder:
        if (!opened.inPlace) FlushFolder(FolderOf(opened.path));
        break;
      case Kind::Close:
        if (!opened.temporary.empty() && !opened.committed) {
          Record({.what = Change::What::Name, .file = opened.file, .from = opened.temporary});
        }
        opened_.erase(found);
        break;
      default: break;  // a lock or a read changes nothing
    }
  }

  FileMap Current() const {
    return Files(names_,
                 [&](std::size_t file) -> const std::string& { return files_[file].current; });
  }

  // Calls `visit` with each different state that a cut now can leave.
  std::size_t ForEachState(const std::function<void(const FileMap&)>& visit) const {
    std::set<FileMap> seen;
    const auto once = [&](const std::vector<bool>& kept) {
      FileMap state = Kept(kept);
      if (seen.insert(state).second) visit(state);
    };
    const std::size_t count = pending_.size();
    // A write torn by the cut: some of its sectors on disk and the rest not, at the file's old
    // length or its new one; with the other changes all there, none of them, or those before it.
    for (std::size_t w = 0; w < count; ++w) {
      if (pending_[w].what != Change::What::Write) continue;
      for (const std::vector<bool>& sectors : TornSectors(pending_[w])) {
        for (const bool grown : {false, true}) {
          for (int others = 0; others < 3; ++others) {
            std::vector<bool> kept(count);
            for (std::size_t i = 0; i < count; ++i) kept[i] = others == 1 || (others == 2 && i < w);
            const Torn torn{w, sectors, grown};
            FileMap state = Kept(kept, &torn);
            if (seen.insert(state).second) visit(state);
          }
        }
      }
    }
    if (count <= kMaxCombined) {
      for (std::size_t mask = 0; mask < (std::size_t{1} << count); ++mask) {
        std::vector<bool> kept(count);
        for (std::size_t i = 0; i < count; ++i) kept[i] = ((mask >> i) & 1) != 0;
        once(kept);
      }
    } else {
      for (const bool rest : {false, true}) {
        once(std::vector<bool>(count, rest));
        for (std::size_t i = 0; i < count; ++i) {
          std::vector<bool> kept(count, rest);
          kept[i] = !rest;
          once(kept);
        }
      }
    }
    return seen.size();
  }

 private:
  struct Bytes {
    std::string durable;
    std::string current;
  };
  // An open of the journal, by the index of its Open.
  struct Opened {
    std::size_t file = 0;
    std::string path{};
    std::string temporary{};  // a replacement's new file, beside its target; empty for others
    bool inPlace = false;
    bool written = false;  // in place: emptied already
    bool committed = false;
  };

  template <typename BytesOf>
  static FileMap Files(const std::map<std::string, std::size_t>& names, const BytesOf& bytesOf) {
    FileMap files;
    for (const auto& [path, file] : names) files.emplace(path, bytesOf(file));
    return files;
  }

  void Open(const FileOperation& operation) {
    if (!operation.opened) return;
    Opened opened{.path = operation.path, .inPlace = operation.inPlace};
    const auto found = names_.find(operation.path);
    if (operation.replacement && !operation.inPlace) {
      // Its name is the platform's own; it only has to be one that nothing else has.
      opened.temporary = operation.path + ".~" + std::to_string(operation.file);
      opened.file = NewFile(opened.temporary);
    } else if (found == names_.end()) {
      if (!operation.created) ADD_FAILURE() << operation.path << ": opened, not there, not made";
      opened.file = NewFile(operation.path);
    } else {
      if (operation.created) ADD_FAILURE() << operation.path << ": made, but it was there";
      opened.file = found->second;
    }
    opened_[operation.file] = std::move(opened);
  }

  std::size_t NewFile(const std::string& path) {
    files_.push_back({});
    Record({.what = Change::What::Name, .file = files_.size() - 1, .to = path});
    return files_.size() - 1;
  }

  // In place, the target is emptied at the first write, and the emptying is on disk before it.
  void EmptyInPlace(Opened& opened) {
    if (!opened.inPlace || opened.written) return;
    opened.written = true;
    Record({.what = Change::What::Truncate, .file = opened.file, .offset = 0});
    FlushFile(opened.file);
  }

  void Record(Change change) {
    if (change.what == Change::What::Name) {
      ApplyToNames(change, names_);
    } else {
      ApplyToBytes(change, files_[change.file].current);
    }
    pending_.push_back(std::move(change));
  }

  void FlushFile(std::size_t file) {
    files_[file].durable = files_[file].current;
    std::erase_if(pending_, [&](const Change& change) {
      return change.what != Change::What::Name && change.file == file;
    });
  }

  void FlushFolder(const std::string& folder) {
    std::erase_if(pending_, [&](const Change& change) {
      if (change.what != Change::What::Name || FolderOfChange(change) != folder) return false;
      ApplyToNames(change, durableNames_);
      return true;
    });
  }

  // A pending write that reached the disk in part: the sectors of it that did, and whether the
  // file's length did.
  struct Torn {
    std::size_t change = 0;
    std::vector<bool> sectors;  // from the write's first sector on
    bool grown = false;
  };

  // The sets of a write's sectors that a cut can leave on disk, but for none and all: every set
  // for a write of a few sectors, and for a longer one each prefix and each sector alone.
  static std::vector<std::vector<bool>> TornSectors(const Change& write) {
    if (write.bytes.empty()) return {};
    const auto first = static_cast<std::size_t>(write.offset) / kSectorSize;
    const auto last =
        (static_cast<std::size_t>(write.offset) + write.bytes.size() - 1) / kSectorSize;
    const std::size_t count = last - first + 1;
    std::vector<std::vector<bool>> sets;
    if (count <= kMostTornSectors) {
      for (std::size_t mask = 1; mask + 1 < (std::size_t{1} << count); ++mask) {
        std::vector<bool> set(count);
        for (std::size_t i = 0; i < count; ++i) set[i] = ((mask >> i) & 1) != 0;
        sets.push_back(std::move(set));
      }
    } else {
      for (std::size_t k = 1; k < count; ++k) {
        std::vector<bool> prefix(count, false);
        std::fill(prefix.begin(), prefix.begin() + static_cast<long>(k), true);
        sets.push_back(std::move(prefix));
        std::vector<bool> alone(count, false);
        alone[k] = true;
        sets.push_back(std::move(alone));
      }
    }
    // All of it, but the file's length not: a write that grew the file may keep its old length.
    sets.emplace_back(count, true);
    return sets;
  }

  static void ApplyTorn(const Change& write, const Torn& torn, std::string& bytes) {
    const std::string old = bytes;
    ApplyToBytes(write, bytes);
    const auto offset = static_cast<std::size_t>(write.offset);
    const std::size_t first = offset / kSectorSize;
    for (std::size_t i = 0; i < write.bytes.size(); ++i) {
      const std::size_t at = offset + i;
      if (torn.sectors[at / kSectorSize - first]) continue;
      bytes[at] = at < old.size() ? old[at] : '\0';
    }
    if (!torn.grown && bytes.size() > old.size()) bytes.resize(old.size());
  }

  // The files on disk with the pending changes that `kept` marks, each in its order, and the one
  // write that `torn` names in part.
  FileMap Kept(const std::vector<bool>& kept, const Torn* torn = nullptr) const {
    std::map<std::string, std::size_t> names = durableNames_;
    std::vector<std::string> bytes;
    for (const Bytes& file : files_) bytes.push_back(file.durable);
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      const Change& change = pending_[i];
      if (torn && torn->change == i) {
        ApplyTorn(change, *torn, bytes[change.file]);
        continue;
      }
      if (!kept[i]) continue;
      if (change.what == Change::What::Name) {
        ApplyToNames(change, names);
      } else {
        ApplyToBytes(change, bytes[change.file]);
      }
    }
    return Files(names, [&](std::size_t file) -> const std::string& { return bytes[file]; });
  }

  std::vector<Bytes> files_;
  std::map<std::string, std::size_t> durableNames_;
  std::map<std::string, std::size_t> names_;
  std::vector<Change> pending_;  // in the order the run made them
  std::map<std::size_t, Opened> opened_;
};

}  // namespace

std::size_t ForEachCrashState(const FileMap& before, const std::vector<FileOperation>& journal,
                              const std::function<void(std::size_t cut, const FileMap&)>& check) {
  Disk disk(before);
  std::size_t states = 0;
  for (std::size_t cut = 0;; ++cut) {
    states += disk.ForEachState([&](const FileMap& files) { check(cut, files); });
    if (cut == journal.size()) return states;
    disk.Do(journal[cut]);
  }
}

FileMap Replayed(const FileMap& before, const std::vector<FileOperation>& journal) {
  Disk disk(before);
  for (const FileOperation& operation : journal) disk.Do(operation);
  return disk.Current();
}

}  // namespace tally::test
