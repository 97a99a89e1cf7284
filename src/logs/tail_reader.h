#pragma once
// Reads a board's log from its end in 8 KiB blocks, so that the work of a run depends on the
// length of the last call and not on the size of the log. Positions count from 1 for the first
// byte of the file. Read failures throw.

#include <array>
#include <cstdint>

#include "platform/files.h"

namespace tally {

class TailReader {
 public:
  static constexpr std::int64_t kBlockSize = 8192;

  explicit TailReader(platform::File& file);

  // The file's length, without the end-of-file marks (byte 26) that may follow its last line:
  // they are not part of the log.
  std::int64_t length() const { return length_; }
  // The byte at `position`, 1 to length().
  char At(std::int64_t position);

 private:
  struct Block {
    std::int64_t start = -1;  // offset of the block's first byte; -1 when empty
    std::int64_t size = 0;
    std::array<char, kBlockSize> bytes;
  };
  Block& Load(std::int64_t offset);

  platform::File& file_;
  std::int64_t length_ = 0;
  std::array<Block, 2> blocks_;
  int newest_ = 0;
};

}  // namespace tally
