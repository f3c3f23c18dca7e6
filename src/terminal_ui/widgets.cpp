#include "terminal_ui/widgets.h"

#include <algorithm>

#include "terminal_ui/text_layout.h"

namespace tw::terminal_ui {
namespace {

std::string text_of(const Line& line) {
    std::string text;
    for (const auto& span : line) {
        text += span.text;
    }
    return text;
}

/// `size` bytes of the line's text from byte `start` on, in their styles.
Line slice(const Line& line, std::size_t start, std::size_t size) {
    Line part;
    for (const auto& span : line) {
        const auto skipped = std::min(start, span.text.size());
        part.push_back({span.text.substr(skipped, size), span.style});
        start -= skipped;
        size -= part.back().text.size();
    }
    return part;
}

void draw_edge(Canvas& canvas, Rect row, std::string_view left, std::string_view right, Style style) {
    canvas.fill(row, U'─', style);
    canvas.write(row, left, style);
    canvas.write(row.indented(row.width - 1), right, style);
}

}  // namespace

Rect draw_block(Canvas& canvas, Rect area, const Span& title, Style border) {
    const auto inner = area.inner();
    canvas.fill(area, U'│', border);
    canvas.fill(inner, U' ', kPlain);
    draw_edge(canvas, area.rows(area.height - 1, 1), "└", "┘", border);
    draw_edge(canvas, area.rows(0, 1), "┌", "┐", border);
    canvas.write({inner.x, area.y, inner.width, area.height}, title.text, title.style);
    return inner;
}

void draw_line(Canvas& canvas, Rect area, const Line& line) {
    for (const auto& span : line) {
        area = canvas.write(area, span.text, span.style);
    }
}

void draw_lines(Canvas& canvas, Rect area, const std::vector<Line>& lines) {
    int row = 0;
    for (const auto& line : lines) {
        draw_line(canvas, area.rows(row++, 1), line);
    }
}

std::vector<Line> wrap(const std::vector<Line>& lines, int width) {
    std::vector<Line> rows;
    for (const auto& line : lines) {
        const auto text = text_of(line);
        std::string_view rest = text;
        do {
            const auto start = text.size() - rest.size();
            rows.push_back(slice(line, start, take_row(rest, width).size()));
        } while (!rest.empty());
    }
    return rows;
}

int columns_of(const Line& line) {
    return columns_of(text_of(line));
}

std::size_t first_visible_row(std::size_t wanted, int height) {
    const auto above = static_cast<std::size_t>(std::max(height - 1, 0));
    return wanted - std::min(wanted, above);
}

}  // namespace tw::terminal_ui
