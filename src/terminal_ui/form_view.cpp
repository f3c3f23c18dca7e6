#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "terminal_ui/text_layout.h"
#include "terminal_ui/views.h"
#include "terminal_ui/widgets.h"

namespace tw::terminal_ui {
namespace {

constexpr int kMarkColumns = 4;
constexpr int kTitleColumns = 24;

/// What a long title or a narrow box must leave to the focused value.
constexpr int kLeastValueColumns = 12;

std::string checkbox(const FormField& field, std::string_view text) {
    return is_checked(field, text) ? "☑" : "☐";
}

std::string resting_value(const FormField& field, std::string_view text) {
    if (field.is_checkbox()) return checkbox(field, text);
    if (std::holds_alternative<kind::Select>(field.kind)) return std::string(text);
    if (!text.empty()) return fmt::format("[{}]", text);
    return fmt::format("[{}]", field.default_value ? json::compact(*field.default_value) : "—");
}

/// The options joined by " | ", the cursor and the text: of the options only as many as can be seen in `room`, taken
/// from the last, since a select may offer a great many.
std::string select_and_text(const kind::Select& select, std::string_view text, int room) {
    auto visible = fmt::format("▏{}", text);
    for (auto option = select.options.rbegin(); option != select.options.rend() && columns_of(visible) <= room;
         ++option) {
        const auto* separator = option == select.options.rbegin() ? "" : " | ";
        visible = fmt::format("{}{}{}", last_columns(*option, room), separator, visible);
    }
    return visible;
}

/// The start of a long value gives way, so that the place where the user types stays within `width`.
std::string focused_value(const FormField& field, std::string_view text, std::size_t cursor, int width) {
    if (field.is_checkbox()) return checkbox(field, text);

    std::string visible;
    std::string_view rest;
    const int between_brackets = width - 2;
    if (const auto* select = std::get_if<kind::Select>(&field.kind)) {
        visible = select_and_text(*select, text, between_brackets);
    } else {
        const auto before_cursor = utf8::first_characters(text, cursor);
        visible = fmt::format("{}▏", before_cursor);
        rest = text.substr(before_cursor.size());
    }
    if (columns_of(visible) > between_brackets)
        visible = fmt::format("…{}", last_columns(visible, between_brackets - 1));
    return fmt::format("[{}{}]", visible, rest);
}

Line form_row(const Form& form, std::size_t index, int width) {
    const auto& field = form.fields()[index];
    const bool focused = index == form.focus();
    auto title = field.title + std::string(std::max(kTitleColumns - columns_of(field.title), 0), ' ');

    std::string value;
    if (focused) {
        const int room = width - kMarkColumns - 1;
        title.resize(first_columns(title, room - kLeastValueColumns).size());
        value = focused_value(field, form.text(index), form.cursor(), room - columns_of(title));
    } else {
        value = resting_value(field, form.text(index));
    }
    return {{fmt::format("{} {} ", focused ? "▶" : " ", field.required ? "*" : " "), focused ? kCyan : kGray},
            {title, kWhite},
            {fmt::format(" {}  ", value), focused ? kYellow : kGreen},
            {fmt::format("({})", kind_label(field.kind)), kGray}};
}

}  // namespace

void draw_form(Canvas& canvas, Rect area, const ToolPair& pair, const Form& form) {
    const auto box = draw_block(canvas, area, {fmt::format(" {} · {} ", pair.module_name, pair.tool.name), kCyan});
    auto index = first_visible_row(form.focus(), box.height);
    for (int y = 0; y < box.height && index < form.fields().size(); ++y, ++index) {
        draw_line(canvas, box.rows(y, 1), form_row(form, index, box.width));
    }
}

}  // namespace tw::terminal_ui
