#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"

/// The subset of JSON Schema in which a tool describes its inputs: one object of scalar properties.
namespace tw::terminal_ui {

namespace kind {

/// Lengths count characters. All bounds are inclusive.
struct Text {
    std::optional<std::uint64_t> min_length;
    std::optional<std::uint64_t> max_length;
};

struct Textarea : Text {};

struct Number {
    std::optional<double> minimum;
    std::optional<double> maximum;
    bool integer = false;
};

struct Select {
    std::vector<std::string> options;
};

struct Boolean {};

}  // namespace kind

using FieldKind = std::variant<kind::Text, kind::Textarea, kind::Number, kind::Select, kind::Boolean>;

struct FormField {
    std::string key;
    std::string title;
    FieldKind kind;
    bool required = false;
    std::optional<json::Value> default_value;  ///< Of any kind, null included.

    [[nodiscard]] bool is_checkbox() const { return std::holds_alternative<kind::Boolean>(kind); }
};

std::string_view kind_label(const FieldKind& kind);

/// One field for each property, in the byte order of their names.
Result<std::vector<FormField>> parse_form_schema(const json::Value& schema);

/// Fails with what is wrong with the first field that is. Members of `inputs` that are no field are ignored.
Result<void> validate_inputs(const std::vector<FormField>& fields, const json::Value& inputs);

}  // namespace tw::terminal_ui
