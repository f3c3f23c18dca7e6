#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "terminal_ui/canvas.h"

/// The pieces that every view is made of. None draws outside the area that it is given, however small that is.
namespace tw::terminal_ui {

inline constexpr Style kPlain;
inline constexpr Style kRed{Colour::Red};
inline constexpr Style kGreen{Colour::Green};
inline constexpr Style kYellow{Colour::Yellow};
inline constexpr Style kYellowBold{Colour::Yellow, true};
inline constexpr Style kCyan{Colour::Cyan};
inline constexpr Style kCyanBold{Colour::Cyan, true};
inline constexpr Style kGray{Colour::DarkGray};
inline constexpr Style kWhite{Colour::White};

struct Span {
    std::string text;
    Style style;
};

using Line = std::vector<Span>;

/// Draws a border with a title in its top edge, and returns the area inside.
Rect draw_block(Canvas& canvas, Rect area, const Span& title = {}, Style border = kPlain);

/// Draws into the first row of `area`, cut at its right edge.
void draw_line(Canvas& canvas, Rect area, const Line& line);

/// One line to a row, from the top.
void draw_lines(Canvas& canvas, Rect area, const std::vector<Line>& lines);

/// The rows that `lines` take when wrapped at `width`.
std::vector<Line> wrap(const std::vector<Line>& lines, int width);

int columns_of(const Line& line);

/// The first row to show of a list, so that row `wanted` is among the `height` that are visible.
std::size_t first_visible_row(std::size_t wanted, int height);

/// Rounded to the nearest cell.
constexpr int percent_of(int length, int percent) {
    return (length * percent + 50) / 100;
}

}  // namespace tw::terminal_ui
