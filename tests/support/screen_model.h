#pragma once
// A Console that keeps the 80x25 cells (code page 437 byte and colour) and the cursor, so a test
// can assert a whole row, its colours, and what went to standard error.

#include <array>
#include <string>

#include "platform/console.h"

namespace tally::test {

class ScreenModel final : public platform::Console {
 public:
  ScreenModel();

  void Clear() override;
  void MoveTo(int row, int column) override;
  void Write(std::string_view cp437, int color) override;
  void EndLine() override;
  void Finish() override { finished_ = true; }
  void WriteStandardError(std::string_view cp437) override { standardError_ += cp437; }

  // Row `row` (1 to 25) as 80 bytes.
  std::string Row(int row) const;
  // Row `row` from `column` on, trailing blanks dropped.
  std::string Text(int row, int column = 1) const;
  char CharAt(int row, int column) const;
  int ColorAt(int row, int column) const;  // -1 where nothing was written since the clear
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cleared() const { return cleared_; }
  bool finished() const { return finished_; }
  const std::string& standardError() const { return standardError_; }

 private:
  struct Cell {
    char c = ' ';
    int color = -1;
  };
  std::array<std::array<Cell, platform::kScreenColumns>, platform::kScreenRows> cells_;
  int row_ = 1;
  int column_ = 1;
  bool cleared_ = false;
  bool finished_ = false;
  std::string standardError_;
};

}  // namespace tally::test
