/*
 * Applies two kinds of output to one array of character and attribute pairs. Line output passes
 * through PutChar and EndLine, which move the cursor and scroll rows 1 to 24; direct output writes
 * cells from the cursor and leaves it in place. The observer is told once the cells are written,
 * so it sees a finished state.
 */
#include "console/screen.h"

#include <cstdio>

namespace quorvelt {

Screen::Screen() {
  for (size_t i = 0; i < memory_.size(); i += 2) {
    memory_[i] = ' ';
    memory_[i + 1] = kDefaultAttribute;
  }
}

void Screen::Clear() {
  for (int row = 1; row <= kWindowRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      memory_[Offset(row, column)] = ' ';
      memory_[Offset(row, column) + 1] = kDefaultAttribute;
    }
  }
  row_ = 1;
  column_ = 1;
  Notify();
}

// A position off the screen leaves the cursor where it was. The observer is not told, since no
// cell changes.
void Screen::PlaceCursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  row_ = row;
  column_ = column;
}

// Rows are copied from the top down, so each is read before it is overwritten. Row 25 stays as it
// is.
void Screen::ScrollWindow() {
  for (int row = 1; row < kWindowRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      memory_[Offset(row, column)] = memory_[Offset(row + 1, column)];
      memory_[Offset(row, column) + 1] = memory_[Offset(row + 1, column) + 1];
    }
  }
  for (int column = 1; column <= kColumns; ++column) {
    memory_[Offset(kWindowRows, column)] = ' ';
    memory_[Offset(kWindowRows, column) + 1] = kDefaultAttribute;
  }
}

void Screen::EndLine() {
  column_ = 1;
  if (row_ < kWindowRows) {
    ++row_;
  } else {
    ScrollWindow();
    row_ = kWindowRows;
  }
}

void Screen::PutChar(uint8_t c) {
  // A full row leaves the cursor at column 81, and the row ends only when another character comes.
  // That is why a line of exactly 80 characters ends one row, not two.
  if (column_ > kColumns) EndLine();
  memory_[Offset(row_, column_)] = c;
  memory_[Offset(row_, column_) + 1] = kDefaultAttribute;
  ++column_;
}

void Screen::PrintText(std::string_view text) {
  // A text that does not fit the rest of the row starts on the next one.
  if (!text.empty() && column_ > 1 && static_cast<int>(text.size()) > kColumns + 1 - column_) {
    // At column 78 three cells are left, so a text of 7 characters moves down whole. A text
    // starting in column 1 is split by PutChar instead.
    EndLine();
  }
  for (char c : text) PutChar(static_cast<uint8_t>(c));
  Notify();
}

void Screen::PrintLine(std::string_view text) {
  PrintText(text);
  EndLine();
  Notify();
}

void Screen::PrintNumberLine(int16_t number) {
  char text[16];
  std::snprintf(text, sizeof text, number < 0 ? "%d " : " %d ", number);
  PrintLine(text);
}

void Screen::Store(size_t cell, uint8_t c, uint8_t attribute) {
  // Cells past the last row are off the visible page.
  if (cell * 2 >= memory_.size()) return;
  memory_[cell * 2] = c;
  memory_[cell * 2 + 1] = attribute;
}

void Screen::PrintAt(std::string_view text, uint8_t attribute) {
  // After a full row, column 81 gives the first cell of the next row.
  size_t cell = static_cast<size_t>(row_ - 1) * kColumns + static_cast<size_t>(column_ - 1);
  for (char c : text) Store(cell++, static_cast<uint8_t>(c), attribute);
  if (!text.empty()) Notify();
}

void Screen::ClearToEndOfRow(uint8_t attribute) {
  for (int column = column_; column <= kColumns; ++column) {
    memory_[Offset(row_, column)] = ' ';
    memory_[Offset(row_, column) + 1] = attribute;
  }
  Notify();
}

}  // namespace quorvelt
