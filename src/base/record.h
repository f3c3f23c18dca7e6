#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/json_reader.h"
#include "base/json_writer.h"
#include "base/result.h"
#include "base/uuid.h"

/// Typed JSON. A record lists its fields once; reading, writing, order and error texts follow from that list.
///
///     struct Task {
///         std::string name;                 // required
///         std::optional<std::string> note;  // may be left out or null; written as null
///         bool done = false;                // may be left out, and then keeps this value
///         std::optional<std::string> date;  // not written when absent
///         std::optional<std::string> tag;   // may be null, but an array must hold it
///
///         static constexpr auto kJson = json::record("Task",
///             json::field("name", &Task::name),
///             json::field("note", &Task::note),
///             json::field("done", &Task::done).or_default(),
///             json::field("date", &Task::date).omit_if_absent(),
///             json::field("tag", &Task::tag).in_every_array());
///     };
///
/// A record may also be read from an array of its fields in declaration order, which may end where no field that
/// follows is required.
///
/// An enumeration that counts from 0 names its values in a function beside it:
///
///     constexpr auto json_names(Priority) { return json::names("low", "medium", "high"); }
///
/// Any other type specialises `Codec`.
namespace tw::json {

template <class T>
struct Codec;

template <class T>
void write(Writer& writer, const T& value) {
    Codec<T>::write(writer, value);
}

/// Reads text, which need not be valid UTF-8. Errors end in " at line L column C".
template <class T>
Result<T> parse(std::string_view text) {
    T out{};
    TW_CHECK(read_text(text, [&](Reader& reader) { Codec<T>::read(reader, out); }));
    return Result<T>(tl::in_place, std::move(out));
}

/// Reads a value that is already parsed. Errors carry no position.
template <class T>
Result<T> from_value(const Value& value) {
    T out{};
    TW_CHECK(read_parsed(value, [&](Reader& reader) { Codec<T>::read(reader, out); }));
    return Result<T>(tl::in_place, std::move(out));
}

/// On one line: for command results, requests and answers.
template <class T>
std::string compact(const T& value) {
    Writer writer(Layout::Compact);
    json::write(writer, value);
    return std::move(writer).finish();
}

/// Indented by two spaces, with no final line end: for state files.
template <class T>
std::string pretty(const T& value) {
    Writer writer(Layout::Pretty);
    json::write(writer, value);
    return std::move(writer).finish();
}

// Declaring records and enumerations

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class Owner, class T>
struct Field {
    std::string_view key;
    T Owner::* member;
    bool required = !kIsOptional<T>;
    bool omitted_if_absent = false;
    bool required_in_array = !kIsOptional<T>;

    [[nodiscard]] constexpr Field or_default() const {
        auto copy = *this;
        copy.required = copy.required_in_array = false;
        return copy;
    }

    [[nodiscard]] constexpr Field omit_if_absent() const
        requires kIsOptional<T>
    {
        auto copy = *this;
        copy.omitted_if_absent = true;
        return copy;
    }

    /// Optional in an object, but an array that ends before it is too short.
    [[nodiscard]] constexpr Field in_every_array() const
        requires kIsOptional<T>
    {
        auto copy = *this;
        copy.required_in_array = true;
        return copy;
    }

    void read(Reader& reader, Owner& owner) const { Codec<T>::read(reader, owner.*member); }

    void write(Writer& writer, const Owner& owner) const {
        if constexpr (kIsOptional<T>) {
            if (omitted_if_absent && !(owner.*member).has_value()) return;
        }
        writer.key(key);
        json::write(writer, owner.*member);
    }
};

template <class... Fields>
struct Record {
    std::string_view name;
    std::tuple<Fields...> fields;
    std::array<Reader::FieldRule, sizeof...(Fields)> rules;
};

template <class Owner, class T>
constexpr Field<Owner, T> field(std::string_view key, T Owner::* member) {
    return {key, member};
}

template <class... Fields>
constexpr Record<Fields...> record(std::string_view name, Fields... fields) {
    return {name, {fields...}, {Reader::FieldRule{fields.key, fields.required, fields.required_in_array}...}};
}

template <class... Names>
constexpr std::array<std::string_view, sizeof...(Names)> names(const Names&... texts) {
    return {texts...};
}

/// The text that stands for `value` in JSON.
template <class Enum>
constexpr std::string_view name_of(Enum value) {
    return json_names(value).at(static_cast<std::size_t>(value));
}

// The codecs

template <class T>
    requires requires { T::kJson; }
struct Codec<T> {
    static void read(Reader& reader, T& out) {
        reader.record(T::kJson.name, T::kJson.rules, [&](std::size_t wanted) {
            std::size_t index = 0;
            const auto read_one = [&](const auto&... fields) {
                ((index++ == wanted ? fields.read(reader, out) : void()), ...);
            };
            std::apply(read_one, T::kJson.fields);
        });
    }

    static void write(Writer& writer, const T& value) {
        writer.open('{');
        std::apply([&](const auto&... fields) { (fields.write(writer, value), ...); }, T::kJson.fields);
        writer.close('}');
    }
};

template <class T>
    requires std::is_enum_v<T>
struct Codec<T> {
    static void read(Reader& reader, T& out) { out = static_cast<T>(reader.variant(json_names(T{}))); }
    static void write(Writer& writer, T value) { writer.text(name_of(value)); }
};

template <std::integral T>
struct Codec<T> {
    static void read(Reader& reader, T& out) {
        if constexpr (std::is_signed_v<T>) {
            out = static_cast<T>(reader.signed_integer(8 * sizeof(T)));
        } else {
            out = static_cast<T>(reader.unsigned_integer(8 * sizeof(T)));
        }
    }

    static void write(Writer& writer, T value) { writer.raw(std::to_string(value)); }
};

template <>
struct Codec<bool> {
    static void read(Reader& reader, bool& out) { out = reader.boolean(); }
    static void write(Writer& writer, bool value) { writer.raw(value ? "true" : "false"); }
};

template <>
struct Codec<double> {
    static void read(Reader& reader, double& out) { out = reader.floating(); }
    static void write(Writer& writer, double value) { writer.floating(value); }
};

template <>
struct Codec<std::string> {
    static void read(Reader& reader, std::string& out) { out = reader.text(); }
    static void write(Writer& writer, const std::string& value) { writer.text(value); }
};

template <>
struct Codec<std::string_view> {
    static void write(Writer& writer, std::string_view value) { writer.text(value); }
};

/// JSON text written beforehand, and written again as it stands: for a value that an answer holds more than once.
struct Written {
    std::string text;

    template <class T>
    static Written of(const T& value) {
        return {compact(value)};
    }
};

template <>
struct Codec<Written> {
    static void write(Writer& writer, const Written& value) { writer.raw(value.text); }
};

/// Written as the value that it refers to, for a record that lists one value in two places.
template <class T>
struct Codec<std::reference_wrapper<T>> {
    static void write(Writer& writer, std::reference_wrapper<T> value) { json::write(writer, value.get()); }
};

/// Written as the value that it holds, for an answer of more than one form.
template <class... T>
struct Codec<std::variant<T...>> {
    static void write(Writer& writer, const std::variant<T...>& value) {
        std::visit([&](const auto& held) { json::write(writer, held); }, value);
    }
};

template <>
struct Codec<std::nullptr_t> {
    static void write(Writer& writer, std::nullptr_t) { writer.raw("null"); }
};

template <>
struct Codec<Uuid> {
    static void read(Reader& reader, Uuid& out) {
        constexpr std::string_view kExpected = "a formatted UUID string";
        const auto text = reader.text(kExpected);
        const auto uuid = Uuid::parse(text);
        if (!uuid) reader.refuse(fmt::format("invalid value: string {}, expected {}", compact(text), kExpected));
        out = *uuid;
    }

    static void write(Writer& writer, const Uuid& value) { writer.text(value.text()); }
};

template <>
struct Codec<Value> {
    static void read(Reader& reader, Value& out);
    static void write(Writer& writer, const Value& value);
};

template <class T>
struct Codec<std::optional<T>> {
    static void read(Reader& reader, std::optional<T>& out) {
        if (reader.peek() != Reader::Kind::Null) return Codec<T>::read(reader, out.emplace());
        reader.skip();
        out.reset();
    }

    static void write(Writer& writer, const std::optional<T>& value) {
        value.has_value() ? json::write(writer, *value) : writer.raw("null");
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void read(Reader& reader, std::vector<T>& out) {
        reader.expect(Reader::Kind::Array, "a sequence");
        // Read where they stay, then moved into place once: a growing vector of thousands of records would move them
        // all about again and again, each time into memory that is new.
        std::deque<T> read;
        reader.elements([&] { Codec<T>::read(reader, read.emplace_back()); });
        out.clear();
        out.reserve(read.size());
        std::move(read.begin(), read.end(), std::back_inserter(out));
    }

    static void write(Writer& writer, const std::vector<T>& values) {
        writer.open('[');
        for (const auto& value : values) {
            writer.element();
            json::write(writer, value);
        }
        writer.close(']');
    }
};

template <class T, class Order>
struct Codec<std::map<std::string, T, Order>> {
    using Map = std::map<std::string, T, Order>;

    static void read(Reader& reader, Map& out) {
        reader.expect(Reader::Kind::Object, "a map");
        out.clear();
        T* slot = nullptr;
        reader.members([&](const std::string& key) { slot = &(out[key] = T{}); },
                       [&] { Codec<T>::read(reader, *slot); });
    }

    static void write(Writer& writer, const Map& values) {
        writer.open('{');
        for (const auto& [key, value] : values) {
            writer.key(key);
            json::write(writer, value);
        }
        writer.close('}');
    }
};

}  // namespace tw::json
