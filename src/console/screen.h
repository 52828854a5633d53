// The 80 x 25 text screen as data: the cells of video page 0 (character
// byte, then attribute byte, row by row), the cursor, and the two kinds of
// output the program uses. Renderers watch it through ScreenObserver.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvelt {

class Screen;

class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void Changed(const Screen& screen) = 0;
  // Show the current state now, e.g. before the program pauses.
  virtual void Flush(const Screen& screen) = 0;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kWindowRows = 24;  // the text window that scrolls
  static constexpr uint8_t kDefaultAttribute = 7;

  Screen();

  void SetObserver(ScreenObserver* observer) { observer_ = observer; }
  void Flush() {
    if (observer_) observer_->Flush(*this);
  }

  // Ordinary line output: default colours, at the cursor, moving it.
  void Clear();
  void PlaceCursor(int row, int column);
  void PrintText(std::string_view text);
  void PrintLine(std::string_view text);
  void PrintNumberLine(int16_t number);

  // Direct colour output: consecutive cells from the cursor, which stays put.
  void PrintAt(std::string_view text, uint8_t attribute);
  void ClearToEndOfRow(uint8_t attribute);

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  uint8_t Char(int row, int column) const { return memory_[Offset(row, column)]; }
  uint8_t Attribute(int row, int column) const { return memory_[Offset(row, column) + 1]; }
  const std::array<uint8_t, kRows * kColumns * 2>& VideoMemory() const { return memory_; }

 private:
  static size_t Offset(int row, int column) {
    return (static_cast<size_t>(row - 1) * kColumns + static_cast<size_t>(column - 1)) * 2;
  }
  void PutChar(uint8_t c);
  void EndLine();
  void ScrollWindow();
  void Store(size_t cell, uint8_t c, uint8_t attribute);
  void Notify() {
    if (observer_) observer_->Changed(*this);
  }

  std::array<uint8_t, kRows * kColumns * 2> memory_;
  int row_ = 1;
  int column_ = 1;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace quorvelt
