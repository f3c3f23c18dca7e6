#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// How text falls into a terminal's cells. All that is drawn passes through here, so no text can command the terminal.
namespace tw::terminal_ui {

/// A character with its combining marks, in a form that is safe to show: white space is a blank, a control character
/// is U+FFFD, and an invisible one is nothing.
struct Glyph {
    std::u32string characters;
    int columns = 0;
    std::size_t size = 0;  ///< The bytes of the text that it stands for.
};

/// `text` is not empty.
Glyph first_glyph(std::string_view text);

int columns_of(std::string_view text);

/// As much of the start, or of the end, as fits into `width` columns.
std::string_view first_columns(std::string_view text, int width);
std::string_view last_columns(std::string_view text, int width);

/// Takes one row off a line that is wrapped at `width`: up to the last blank that fits, or inside a word that is
/// longer than a row. The blanks at a break are dropped. Unless `line` is empty, it always gets shorter.
std::string_view take_row(std::string_view& line, int width);

}  // namespace tw::terminal_ui
