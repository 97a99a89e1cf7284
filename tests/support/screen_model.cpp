#include "support/screen_model.h"

namespace tally::test {

using platform::kScreenColumns;
using platform::kScreenRows;

ScreenModel::ScreenModel() {
  Clear();
  cleared_ = false;
}

void ScreenModel::Clear() {
  for (auto& row : cells_) row.fill(Cell{});
  row_ = 1;
  column_ = 1;
  cleared_ = true;
}

void ScreenModel::MoveTo(int row, int column) {
  row_ = row;
  column_ = column;
}

void ScreenModel::Write(std::string_view cp437, int color) {
  for (char c : cp437) {
    if (column_ > kScreenColumns) {
      column_ = 1;
      ++row_;
    }
    if (row_ < 1 || row_ > kScreenRows || column_ < 1) return;
    cells_[row_ - 1][column_ - 1] = Cell{c, color};
    ++column_;
  }
}

void ScreenModel::EndLine() {
  ++row_;
  column_ = 1;
}

std::string ScreenModel::Row(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) text += cell.c;
  return text;
}

std::string ScreenModel::Text(int row, int column) const {
  std::string text = Row(row).substr(column - 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

char ScreenModel::CharAt(int row, int column) const {
  return cells_[row - 1][column - 1].c;
}

int ScreenModel::ColorAt(int row, int column) const {
  return cells_[row - 1][column - 1].color;
}

}  // namespace tally::test
