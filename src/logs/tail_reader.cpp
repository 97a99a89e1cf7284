#include "logs/tail_reader.h"

namespace tally {

TailReader::TailReader(platform::File& file) : file_(file) {
  length_ = file_.Size();
  while (length_ > 0 && At(length_) == '\x1A') --length_;
}

char TailReader::At(std::int64_t position) {
  const std::int64_t offset = position - 1;
  for (const Block& block : blocks_) {
    if (block.start >= 0 && offset >= block.start && offset < block.start + block.size) {
      return block.bytes[static_cast<std::size_t>(offset - block.start)];
    }
  }
  const Block& block = Load(offset);
  if (offset >= block.start + block.size) return '\0';  // the file shrank under us
  return block.bytes[static_cast<std::size_t>(offset - block.start)];
}

TailReader::Block& TailReader::Load(std::int64_t offset) {
  // Blocks are aligned on the file's start, so a backward scan reads each block once.
  newest_ = 1 - newest_;
  Block& block = blocks_[static_cast<std::size_t>(newest_)];
  block.start = offset - offset % kBlockSize;
  block.size =
      static_cast<std::int64_t>(file_.ReadAt(block.start, block.bytes.data(), block.bytes.size()));
  return block;
}

}  // namespace tally
