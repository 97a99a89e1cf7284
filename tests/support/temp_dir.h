#pragma once
// A fresh folder for one test, removed afterwards unless the test failed: then it is kept and its
// path printed, so the files can be looked at.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tally::test {

class TempDir {
 public:
  TempDir();
  // The folder inside `parent` rather than the temporary folder.
  explicit TempDir(const std::filesystem::path& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the folder, as text.
  std::string File(std::string_view name) const;
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Reads or writes a whole file by path.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// The names of the entries of `folder`, sorted.
std::vector<std::string> Listing(const std::filesystem::path& folder);

// Every entry under `folder`, by its path from there: its kind and permissions, and a file's
// bytes or a link's target. Two snapshots are equal when nothing in the folder changed.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

}  // namespace tally::test
