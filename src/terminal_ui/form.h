#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_ui/form_schema.h"
#include "terminal_ui/key.h"

namespace tw::terminal_ui {

/// What a field with this text contributes to the inputs: the text as the field's kind, or the default when the text
/// is empty. Empty when there is neither; null for a number that does not read.
std::optional<json::Value> field_input_value(const FormField& field, std::string_view text);

/// Whether a checkbox with this text would be sent as true.
bool is_checked(const FormField& field, std::string_view text);

/// A form that is being filled in. A field is given the text of its default when it first gets the focus.
class Form {
public:
    explicit Form(std::vector<FormField> fields);

    [[nodiscard]] const std::vector<FormField>& fields() const { return fields_; }
    [[nodiscard]] std::size_t focus() const { return focus_; }

    /// In characters, within the focused field's text.
    [[nodiscard]] std::size_t cursor() const { return cursor_; }

    /// Empty for a field that never had the focus.
    [[nodiscard]] std::string_view text(std::size_t index) const;

    /// Types, deletes, toggles, or moves the cursor or the focus. Other keys do nothing.
    void edit(Key key);

    /// The object to send, if it passes validation.
    [[nodiscard]] Result<json::Value> inputs() const;

private:
    void load_field(std::size_t index);
    void edit_text(std::string& text, Key key);

    std::vector<FormField> fields_;
    std::vector<std::optional<std::string>> values_;  ///< One for each field.
    std::size_t focus_ = 0;
    std::size_t cursor_ = 0;
};

}  // namespace tw::terminal_ui
