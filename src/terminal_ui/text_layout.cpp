#include "terminal_ui/text_layout.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tw::terminal_ui {
namespace {

constexpr int kTabColumns = 4;

Glyph glyph_of(const utf8::Character& character) {
    const char32_t code = character.code_point;
    if (code == '\t') return {U" ", kTabColumns, character.size};
    if (utf8::is_white_space(code)) return {U" ", utf8::columns(code), character.size};
    if (utf8::is_printable_alone(code)) return {{code}, utf8::columns(code), character.size};
    if (utf8::columns(code) == 0) return {U"", 0, character.size};
    return {{utf8::kReplacement}, 1, character.size};
}

}  // namespace

Glyph first_glyph(std::string_view text) {
    auto glyph = glyph_of(utf8::decode(text));
    while (glyph.size < text.size()) {
        const auto next = utf8::decode(text.substr(glyph.size));
        if (!utf8::is_combining_mark(next.code_point)) break;
        glyph.characters += next.code_point;
        glyph.size += next.size;
    }
    return glyph;
}

int columns_of(std::string_view text) {
    int columns = 0;
    while (!text.empty()) {
        const auto glyph = first_glyph(text);
        columns += glyph.columns;
        text.remove_prefix(glyph.size);
    }
    return columns;
}

std::string_view first_columns(std::string_view text, int width) {
    std::size_t end = 0;
    while (end < text.size()) {
        const auto glyph = first_glyph(text.substr(end));
        width -= glyph.columns;
        if (width < 0) break;
        end += glyph.size;
    }
    return text.substr(0, end);
}

std::string_view last_columns(std::string_view text, int width) {
    for (int excess = columns_of(text) - width; excess > 0 && !text.empty();) {
        const auto glyph = first_glyph(text);
        excess -= glyph.columns;
        text.remove_prefix(glyph.size);
    }
    return text;
}

std::string_view take_row(std::string_view& line, int width) {
    auto row = first_columns(line, width);
    if (row.size() < line.size()) {
        const auto blank = line.rfind(' ', row.size());
        if (blank != std::string_view::npos && !is_blank(line.substr(0, blank))) row = line.substr(0, blank);
        if (row.empty()) row = line.substr(0, first_glyph(line).size);
    }
    line = trim_start(line.substr(row.size()));
    return row;
}

}  // namespace tw::terminal_ui
