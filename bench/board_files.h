#pragma once
// What the benchmarks' board makers share: writing a whole file, and the pieces of a record of
// TALLYDAY.DAT written out by hand, as a board's file would be (blank-padded texts, little-endian
// numbers).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

inline std::string Le(std::int64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace bench
