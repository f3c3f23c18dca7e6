#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw::terminal_ui {

enum class Colour { Default, Red, Green, Yellow, Cyan, DarkGray, White };

struct Style {
    Colour colour = Colour::Default;
    bool bold = false;
    bool highlighted = false;  ///< On a dark grey background.

    bool operator==(const Style&) const = default;
};

struct Cell {
    std::u32string characters = U" ";  ///< Empty in the right half of a wide character.
    Style style;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    /// At most `count` rows from row `first` on, never reaching outside this rectangle.
    [[nodiscard]] Rect rows(int first, int count) const;

    /// Without the first `count` columns.
    [[nodiscard]] Rect indented(int count) const;

    /// What a border leaves.
    [[nodiscard]] Rect inner() const;
};

/// One frame: a grid of cells, blank at first.
class Canvas {
public:
    Canvas(int width, int height);

    [[nodiscard]] Rect area() const { return {0, 0, width_, height_}; }
    [[nodiscard]] const Cell& at(int x, int y) const { return cells_.at(y * width_ + x); }

    /// Writes into the first row of `area`, as far as it fits, and returns what is left of `area`.
    Rect write(Rect area, std::string_view text, Style style);

    /// Repeats a character of one column all over `area`.
    void fill(Rect area, char32_t character, Style style);

private:
    void put(int x, int y, Cell cell);

    int width_;
    int height_;
    std::vector<Cell> cells_;
};

}  // namespace tw::terminal_ui
