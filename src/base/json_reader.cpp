/*
 * Turns the few virtual calls of a `Reader` into typed reads with checked ranges and worded
 * errors, the same for text and for parsed values. The scalar reads pass through
 * `scalar_expecting`, which turns away arrays and objects, and then pick the alternative of the
 * `Scalar` that they want. Records and variants hand callbacks to `members` or `elements` and keep
 * their progress in captured locals. A failure ends in `refuse`, which throws, so code after a
 * refusal can count on its check having passed.
 */
#include "base/json_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "base/record.h"
#include "base/text.h"

namespace tw::json {
namespace {

// Words a found value for an error, as in "invalid type: integer `5`, expected a string". Text and
// floating values pass through `compact`, so they appear as JSON would spell them.
struct Describe {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool value) const { return fmt::format("boolean `{}`", value); }
    std::string operator()(std::uint64_t value) const { return fmt::format("integer `{}`", value); }
    std::string operator()(std::int64_t value) const { return fmt::format("integer `{}`", value); }
    std::string operator()(double value) const { return fmt::format("floating point `{}`", compact(value)); }
    std::string operator()(const std::string& value) const { return "string " + compact(value); }
};

// The separators carry the inner backticks and the ends are added once: "`a`", "`a` or `b`", "one
// of `a`, `b`, `c`".
std::string describe_choices(std::span<const std::string_view> names) {
    const auto list = "`" + join(names, names.size() == 2 ? "` or `" : "`, `") + "`";
    return names.size() > 2 ? "one of " + list : list;
}

// Takes 1 to 64 bits; 0 would shift by the full width, which is undefined. For 8 bits the shift is
// 56 and the result 255.
std::uint64_t largest_of(int bits) {
    return std::numeric_limits<std::uint64_t>::max() >> (64 - bits);
}

}  // namespace

// Consumes nothing when the kind is right, so the caller can go on to read the value. Otherwise
// `scalar_expecting` itself refuses an array or object, and hands back anything else to be named
// in the error.
void Reader::expect(Kind kind, std::string_view expected) {
    if (peek() != kind) refuse_type(scalar_expecting(expected), expected);
}

bool Reader::boolean() {
    const auto found = scalar_expecting("a boolean");
    if (const auto* value = std::get_if<bool>(&found)) return *value;
    refuse_type(found, "a boolean");
}

std::string Reader::text(std::string_view expected) {
    auto found = scalar_expecting(expected);
    if (auto* value = std::get_if<std::string>(&found)) return std::move(*value);
    refuse_type(found, expected);
}

// A number written with a fraction or exponent arrives as a double and is refused, as is an
// integer too long for 64 bits.
std::string Reader::text_or_integer(std::string_view expected) {
    auto found = scalar_expecting(expected);
    if (auto* value = std::get_if<std::string>(&found)) return std::move(*value);
    if (const auto* value = std::get_if<std::uint64_t>(&found)) return std::to_string(*value);
    if (const auto* value = std::get_if<std::int64_t>(&found)) return std::to_string(*value);
    refuse_type(found, expected);
}

// Integers are taken too, and beyond 2^53 they may round: 9007199254740993 becomes
// 9007199254740992.
double Reader::floating() {
    const auto found = scalar_expecting("f64");
    if (const auto* value = std::get_if<double>(&found)) return *value;
    if (const auto* value = std::get_if<std::uint64_t>(&found)) return static_cast<double>(*value);
    if (const auto* value = std::get_if<std::int64_t>(&found)) return static_cast<double>(*value);
    refuse_type(found, "f64");
}

std::int64_t Reader::signed_integer(int bits) {
    const auto expected = "i" + std::to_string(bits);
    const auto found = scalar_expecting(expected);
    // For 8 bits this is 127 and `smallest` below is -128. A 200 arrives unsigned, fails the first
    // test, is no `std::int64_t` for the second, and ends as an invalid value.
    const auto largest = largest_of(bits - 1);
    if (const auto* value = std::get_if<std::uint64_t>(&found); value != nullptr && *value <= largest) {
        return static_cast<std::int64_t>(*value);
    }
    // Negated before the 1 is taken off, because 2^63 itself does not fit when `bits` is 64.
    const auto smallest = -static_cast<std::int64_t>(largest) - 1;
    if (const auto* value = std::get_if<std::int64_t>(&found); value != nullptr && *value >= smallest) return *value;
    refuse_integer(found, expected);
}

std::uint64_t Reader::unsigned_integer(int bits) {
    const auto expected = "u" + std::to_string(bits);
    const auto found = scalar_expecting(expected);
    const auto* value = std::get_if<std::uint64_t>(&found);
    // A negative number arrives as `std::int64_t`, so it leaves `value` null and is refused here
    // without a comparison of signs.
    if (value == nullptr || *value > largest_of(bits)) refuse_integer(found, expected);
    return *value;
}

std::size_t Reader::variant(std::span<const std::string_view> names) {
    const auto kind = peek();
    if (kind == Kind::Object) return variant_from_object(names);
    if (kind != Kind::Plain) {
        point_at_next();
        refuse("expected value");
    }
    const auto found = scalar();
    const auto* name = std::get_if<std::string>(&found);
    if (name == nullptr) refuse("expected value");
    return index_of_variant(*name, names);
}

// Takes {"A":null} as the variant A. A second key is refused as soon as it is met, and an empty
// object once `members` returns with no index set.
std::size_t Reader::variant_from_object(std::span<const std::string_view> names) {
    std::optional<std::size_t> index;
    const auto on_key = [&](const std::string& key) {
        if (index) refuse("expected value");
        index = index_of_variant(key, names);
    };
    members(on_key, [&] {
        if (peek() != Kind::Null) refuse_type(scalar_expecting("unit"), "unit");
        skip();
    });
    if (!index) refuse("expected value");
    return *index;
}

std::size_t Reader::index_of_variant(const std::string& name, std::span<const std::string_view> names) const {
    const auto match = std::ranges::find(names, name);
    if (match == names.end()) refuse(fmt::format("unknown variant `{}`, expected {}", name, describe_choices(names)));
    return static_cast<std::size_t>(match - names.begin());
}

void Reader::record(std::string_view name,
                    std::span<const FieldRule> fields,
                    FunctionRef<void(std::size_t)> read_field) {
    if (peek() == Kind::Array) return record_from_array(name, fields, read_field);
    // Tested here first so that the text of the error is formatted only when it is needed;
    // `expect` then throws.
    if (peek() != Kind::Object) expect(Kind::Object, fmt::format("struct {}", name));

    // On the stack for the usual record: a list of thousands would otherwise allocate once for each.
    constexpr std::size_t kUsualFields = 32;
    std::array<bool, kUsualFields> usual{};
    // Left empty up to 32 fields, and that emptiness is what tells `seen` and `on_key` to use
    // `usual`.
    std::vector<bool> many(fields.size() > kUsualFields ? fields.size() : 0);
    const auto seen = [&](std::size_t field) { return many.empty() ? usual[field] : many[field]; };
    std::size_t index = 0;
    std::size_t expected = 0;
    const auto on_key = [&](const std::string& key) {
        // Fields mostly come in the order of their list, so the one after the last is tried first.
        if (expected < fields.size() && fields[expected].key == key) {
            index = expected;
        } else {
            // Gives `fields.size()` for an unknown key. The next guess is then out of range too,
            // so the key after an unknown one is searched for from the start.
            index = static_cast<std::size_t>(std::ranges::find(fields, key, &FieldRule::key) - fields.begin());
        }
        expected = index + 1;
        // An unknown key is no error: the value callback below sees the same index and skips its
        // value.
        if (index == fields.size()) return;
        if (seen(index)) refuse(fmt::format("duplicate field `{}`", key));
        if (many.empty()) {
            usual[index] = true;
        } else {
            many[index] = true;
        }
    };
    members(on_key, [&] { index < fields.size() ? read_field(index) : skip(); });

    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].required && !seen(i)) refuse(fmt::format("missing field `{}`", fields[i].key));
    }
}

void Reader::record_from_array(std::string_view name,
                               std::span<const FieldRule> fields,
                               FunctionRef<void(std::size_t)> read_field) {
    std::size_t count = 0;
    elements([&] {
        if (count == fields.size()) {
            point_at_next();
            refuse(extra_element_reason());
        }
        read_field(count++);
    });
    // Fields that an array may leave out are passed over, and the error counts up to the first
    // that it may not. With three fields, one element and only the second omissible, it says
    // "invalid length 2".
    for (std::size_t missing = count; missing < fields.size(); ++missing) {
        if (!fields[missing].required_in_array) continue;
        refuse(fmt::format("invalid length {}, expected struct {} with {} element{}",
                           missing,
                           name,
                           fields.size(),
                           fields.size() == 1 ? "" : "s"));
    }
}

Scalar Reader::scalar_expecting(std::string_view expected) {
    const auto kind = peek();
    if (kind != Kind::Array && kind != Kind::Object) return scalar();
    // Nothing has been consumed yet, so the opening bracket is counted in first. Text that starts
    // with [ where a boolean is due is refused at column 1, not 0.
    point_at_next();
    refuse(fmt::format("invalid type: {}, expected {}", kind == Kind::Array ? "sequence" : "map", expected));
}

void Reader::refuse_type(const Scalar& found, std::string_view expected) {
    refuse(fmt::format("invalid type: {}, expected {}", std::visit(Describe{}, found), expected));
}

void Reader::refuse_integer(const Scalar& found, std::string_view expected) {
    // An integer here is of the right type but out of range, hence "invalid value"; anything else
    // is a wrong type.
    if (std::holds_alternative<std::uint64_t>(found) || std::holds_alternative<std::int64_t>(found)) {
        refuse(fmt::format("invalid value: {}, expected {}", std::visit(Describe{}, found), expected));
    }
    refuse_type(found, expected);
}

}  // namespace tw::json
