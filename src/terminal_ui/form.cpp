#include "terminal_ui/form.h"

#include <charconv>
#include <cmath>

#include "base/text.h"
#include "base/utf8.h"
#include "terminal_ui/records.h"

namespace tw::terminal_ui {
namespace {

json::Value number_from(std::string_view text, bool integer) {
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    if (integer) {
        const auto whole = parse_integer<std::int64_t>(text);
        return whole ? json::Value(*whole) : json::Value();
    }

    double number = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [stop, error] = std::from_chars(first, last, number);
    return error == std::errc{} && stop == last && std::isfinite(number) ? json::Value(number) : json::Value();
}

json::Value convert(const FormField& field, std::string_view text) {
    if (const auto* number = std::get_if<kind::Number>(&field.kind)) return number_from(text, number->integer);
    if (field.is_checkbox()) return text == "true" || text == "1" || text == "yes" || text == "on";
    return text;
}

}  // namespace

std::optional<json::Value> field_input_value(const FormField& field, std::string_view text) {
    if (!text.empty()) return convert(field, text);
    const auto& default_value = field.default_value;
    if (!default_value) return std::nullopt;
    if (default_value->is_string()) return convert(field, default_value->get<std::string>());
    return default_value;
}

bool is_checked(const FormField& field, std::string_view text) {
    const auto value = field_input_value(field, text);
    return value.has_value() && *value == true;
}

Form::Form(std::vector<FormField> fields) : fields_(std::move(fields)), values_(fields_.size()) {
    if (!fields_.empty()) load_field(0);
}

std::string_view Form::text(std::size_t index) const {
    const auto& value = values_.at(index);
    return value ? std::string_view(*value) : std::string_view();
}

void Form::edit(Key key) {
    const auto count = fields_.size();
    if (count == 0) return;

    auto& value = *values_[focus_];
    if (key.code == Key::Code::Tab) {
        load_field((focus_ + 1) % count);
    } else if (key.code == Key::Code::BackTab) {
        load_field((focus_ + count - 1) % count);
    } else if (!fields_[focus_].is_checkbox()) {
        edit_text(value, key);
    } else if (key.character == ' ') {
        value = is_checked(fields_[focus_], value) ? "false" : "true";
    }
}

Result<json::Value> Form::inputs() const {
    auto object = json::Value::object();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (auto value = field_input_value(fields_[i], text(i))) object[fields_[i].key] = std::move(*value);
    }
    TW_CHECK(validate_inputs(fields_, object));
    return Result<json::Value>(tl::in_place, std::move(object));
}

void Form::load_field(std::size_t index) {
    // A text default starts as the text itself. Its JSON less the quotes at either end would keep the escapes inside.
    const auto& default_value = fields_[index].default_value;
    if (!values_[index]) values_[index] = default_value ? plain_text(*default_value) : "";
    focus_ = index;
    cursor_ = utf8::length(text(index));
}

void Form::edit_text(std::string& text, Key key) {
    const auto offset = utf8::first_characters(text, cursor_).size();
    if (key.code == Key::Code::Character) {
        std::string typed;
        utf8::append(typed, key.character);
        text.insert(offset, typed);
        ++cursor_;
    } else if (key.code == Key::Code::Backspace && cursor_ > 0) {
        const auto start = utf8::first_characters(text, --cursor_).size();
        text.erase(start, offset - start);
    } else if (key.code == Key::Code::Left && cursor_ > 0) {
        --cursor_;
    } else if (key.code == Key::Code::Right && offset < text.size()) {
        ++cursor_;
    }
}

}  // namespace tw::terminal_ui
