#include "terminal_ui/canvas.h"

#include <algorithm>

#include "terminal_ui/text_layout.h"

namespace tw::terminal_ui {

Rect Rect::rows(int first, int count) const {
    first = std::clamp(first, 0, height);
    return {x, y + first, width, std::clamp(count, 0, height - first)};
}

Rect Rect::indented(int count) const {
    count = std::clamp(count, 0, width);
    return {x + count, y, width - count, height};
}

Rect Rect::inner() const {
    return {x + 1, y + 1, std::max(width - 2, 0), std::max(height - 2, 0)};
}

Canvas::Canvas(int width, int height) : width_(width), height_(height), cells_(width * height) {}

Rect Canvas::write(Rect area, std::string_view text, Style style) {
    while (!text.empty() && area.height > 0) {
        const auto glyph = first_glyph(text);
        if (glyph.columns > area.width) return area.indented(area.width);

        const bool blank = glyph.characters.starts_with(U' ');
        for (int i = 0; i < glyph.columns; ++i) {
            put(area.x + i, area.y, {i == 0 || blank ? glyph.characters : U"", style});
        }
        area = area.indented(glyph.columns);
        text.remove_prefix(glyph.size);
    }
    return area;
}

void Canvas::fill(Rect area, char32_t character, Style style) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            put(x, y, {{character}, style});
        }
    }
}

void Canvas::put(int x, int y, Cell cell) {
    const auto index = y * width_ + x;
    // Half of a wide character cannot be shown, so its other half goes too.
    if (cells_.at(index).characters.empty()) cells_[index - 1].characters = U" ";
    if (x + 1 < width_ && cells_[index + 1].characters.empty()) cells_[index + 1].characters = U" ";
    cells_[index] = std::move(cell);
}

}  // namespace tw::terminal_ui
