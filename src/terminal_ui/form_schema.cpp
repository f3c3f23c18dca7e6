#include "terminal_ui/form_schema.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tw::terminal_ui {
namespace {

// Parsing

/// A bound that is no `T` counts as none.
template <class T>
std::optional<T> bound_at(const json::Value& property, std::string_view key) {
    const auto* value = json::find(property, {key});
    if (!value) return std::nullopt;
    return json::from_value<std::optional<T>>(*value).value_or(std::nullopt);
}

FieldKind string_kind(const json::Value& property) {
    if (const auto* options = json::find(property, {"enum"}); options && options->is_array()) {
        return kind::Select{json::texts_at(*options, {})};
    }

    const kind::Text text{bound_at<std::uint64_t>(property, "minLength"),
                          bound_at<std::uint64_t>(property, "maxLength")};
    const auto format = json::text_at(property, {"format"});
    if (format == "textarea" || format == "long-text") return kind::Textarea{text};
    return text;
}

Result<FieldKind> parse_kind(const std::string& key, const json::Value& property) {
    if (!property.is_object()) return fail("property `{}` must be a JSON object", key);
    const auto type = json::text_at(property, {"type"});
    if (!type) return fail("property `{}` is missing `type`", key);

    if (type == "string") return string_kind(property);
    if (type == "boolean") return kind::Boolean{};
    if (type == "integer" || type == "number") {
        return kind::Number{.minimum = bound_at<double>(property, "minimum"),
                            .maximum = bound_at<double>(property, "maximum"),
                            .integer = type == "integer"};
    }
    return fail(
        R"(property `{}` has unsupported type "{}" (form_schema parser supports string, integer, number, boolean))",
        key,
        *type);
}

Result<const json::Value*> properties_of(const json::Value& schema) {
    if (!schema.is_object()) return fail("form_schema root must be a JSON object");
    const auto type = json::text_at(schema, {"type"});
    if (!type) return fail("form_schema is missing required `type` field");
    if (type != "object") return fail(R"(form_schema `type` must be "object", got "{}")", *type);

    const auto* properties = json::find(schema, {"properties"});
    if (!properties) return fail("form_schema is missing `properties`");
    if (!properties->is_object()) return fail("form_schema `properties` must be an object");
    return properties;
}

// Validation. Each error continues a sentence that starts with the field's title.

/// As short as possible, but never with an exponent.
std::string plain_decimal(double number) {
    std::array<char, 400> digits{};  // The longest, near the smallest double, takes some 330.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number, std::chars_format::fixed);
    return {digits.data(), written.ptr};
}

Result<void> check(const kind::Text& text, const json::Value& value) {
    if (!value.is_string()) return fail("must be a string");
    const auto length = utf8::length(value.get_ref<const std::string&>());
    if (text.min_length && length < *text.min_length) return fail("must be at least {} characters", *text.min_length);
    if (text.max_length && length > *text.max_length) return fail("must be at most {} characters", *text.max_length);
    return {};
}

Result<void> check(const kind::Number& number, const json::Value& value) {
    if (!value.is_number()) return fail("must be a number");
    const auto given = value.get<double>();
    if (number.integer && std::trunc(given) != given) return fail("must be an integer");
    if (number.minimum && given < *number.minimum) return fail("must be ≥ {}", plain_decimal(*number.minimum));
    if (number.maximum && given > *number.maximum) return fail("must be ≤ {}", plain_decimal(*number.maximum));
    return {};
}

Result<void> check(const kind::Select& select, const json::Value& value) {
    if (!value.is_string()) return fail("must be a string");
    if (std::ranges::count(select.options, value.get<std::string>()) > 0) return {};
    return fail("must be one of: {}", join(select.options, ", "));
}

Result<void> check(const kind::Boolean& /*boolean*/, const json::Value& value) {
    if (!value.is_boolean()) return fail("must be true or false");
    return {};
}

Result<void> check_field(const FormField& field, const json::Value* value) {
    if (value) return std::visit([&](const auto& rules) { return check(rules, *value); }, field.kind);
    if (field.required) return fail("is required");
    return {};
}

}  // namespace

std::string_view kind_label(const FieldKind& kind) {
    constexpr std::array kLabels = {"text", "textarea", "number", "select", "boolean"};
    static_assert(kLabels.size() == std::variant_size_v<FieldKind>);
    return kLabels.at(kind.index());
}

Result<std::vector<FormField>> parse_form_schema(const json::Value& schema) {
    TW_TRY(const auto* properties, properties_of(schema));
    const auto required = json::texts_at(schema, {"required"});

    std::vector<FormField> fields;
    for (const auto& [key, property] : properties->items()) {
        TW_TRY(auto field_kind, parse_kind(key, property));
        const auto* default_value = json::find(property, {"default"});
        fields.push_back({.key = key,
                          .title = json::text_at(property, {"title"}).value_or(key),
                          .kind = std::move(field_kind),
                          .required = std::ranges::count(required, key) > 0,
                          .default_value = default_value ? std::optional(*default_value) : std::nullopt});
    }
    return fields;
}

Result<void> validate_inputs(const std::vector<FormField>& fields, const json::Value& inputs) {
    if (!inputs.is_object()) return fail("inputs must be a JSON object");
    for (const auto& field : fields) {
        const auto checked = check_field(field, json::find(inputs, {field.key}));
        if (!checked) return fail("`{}` {}", field.title, checked.error());
    }
    return {};
}

}  // namespace tw::terminal_ui
